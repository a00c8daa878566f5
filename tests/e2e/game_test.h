// The real game with its content under the test X server, started in a fresh
// copy of the game folder: the fixture the whole-game tests share.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/game_process.h"

class GameTest : public ::testing::Test {
protected:
    std::unique_ptr<GameProcess> Start(bool withContent = true, const std::vector<std::string>& env = {}) {
        dir_ = MakeGameDir(withContent);
        return Prepare(env);
    }
    std::unique_ptr<GameProcess> Prepare(const std::vector<std::string>& env = {}) {
        auto game = std::make_unique<GameProcess>(dir_, env);
        window_ = game->WaitForWindow(std::chrono::seconds(30));
        EXPECT_NE(window_, "") << game->Output();
        return game;
    }
    void OwnData(const std::function<bool(const std::string&)>& keep) { OwnGameData(dir_, keep); }
    std::string dir_;
    std::string window_;
};
