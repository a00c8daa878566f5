// A run's curve drawn as SVG for the board's pages: plain text, no style or
// script, so that it sits inline in a page under the board's policy.
#pragma once

#include <cstdint>
#include <string>

#include "board/run_curve.h"

// The curves as inline SVG on one pair of axes: 0 to 306 s (a game's last
// frame, a little past it, is drawn beyond the edge) and 0 to the highest
// total either reaches, each level advance marked. other may be nullptr; its
// label is HTML text (escaped).
std::string CurveSvg(const sRunCurve& run, const sRunCurve* other, const std::string& otherLabel);

// Seconds as the picture and the pages write them: "41", "300.517".
std::string SecondsText(std::int32_t ms);
