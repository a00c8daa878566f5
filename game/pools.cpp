// The fixed pools: the first in-use count elements of each array are in play.
// Their diagnostic lines are the game's fixed output; keep them word for word.
#include <iostream>
#include <vector>

#include "game/world.h"

int TakeSlot(int& inUse, int poolSize, const char* exhaustedLine) {
    if (inUse < poolSize) return inUse++;
    if (exhaustedLine != nullptr) std::cout << exhaustedLine << std::endl;
    return -1;
}

// An element that moved from slot last to slot i carries a link into the other
// pool; the linked element's back link must name the new slot.
template <typename Other>
static void FollowMove(int link, std::vector<Other>& other, int Other::*backLink, int newIndex) {
    if (link == -1) return;
    if (link >= 0 && link < static_cast<int>(other.size())) {
        other[link].*backLink = newIndex;
    } else {
        std::cout << "swapping of homing missile failed index test" << std::endl;
    }
}

// Takes element i out of play: the last element in play fills its slot and the
// freed one goes just past the elements in play.
template <typename T, typename Relink>
static void FreeSlot(std::vector<T>& pool, int& inUse, int i, bool reportEmpty, Relink relink) {
    int last = inUse - 1;
    if (last < 0 || last >= static_cast<int>(pool.size())) {
        if (reportEmpty) std::cout << "lol. We ran out of bullets!" << std::endl;
        return;
    }
    // An element not in play is out already; exchanging it would drop a live one.
    if (i < 0 || i > last) return;
    relink(last, i);
    if (i != last) {
        // One record kept aside per kind, so freeing in play allocates nothing
        // once its strings have grown.
        static T aside(pool[i]);
        aside = pool[i];
        pool[i] = pool[last];
        pool[last] = aside;
    }
    --inUse;
}

void sGameWorld::FreeEnemy(int i) {
    FreeSlot(enemies, enemiesInUse, i, false, [this](int last, int moved) {
        FollowMove(enemies[last].missileIndex, projectiles, &sPlayerProjectiles::targetIndex, moved);
    });
}

void sGameWorld::FreeProjectile(int i) {
    FreeSlot(projectiles, projectilesInUse, i, false, [this](int last, int moved) {
        FollowMove(projectiles[last].targetIndex, enemies, &sEnemy::missileIndex, moved);
    });
}

void sGameWorld::FreeDangerDot(int i) {
    // Marked out of play as it leaves the slots in play: the dots' update walks only those.
    FreeSlot(dangerDots, dangerDotsInUse, i, true, [this](int, int freed) { dangerDots[freed].inUse = false; });
}

void sGameWorld::FreeAttachedDot(int i) {
    // Marked out of play as it leaves the slots in play: the dots' update walks only those.
    FreeSlot(attachedDots, attachedDotsInUse, i, true, [this](int, int freed) { attachedDots[freed].inUse = false; });
}

void sGameWorld::ClearEnemiesAndDangerDots() {
    for (sEnemy& enemy : enemies) enemy.inUse = false;
    enemiesInUse = 0;
    for (sDangerDot& dot : dangerDots) dot.inUse = false;
    dangerDotsInUse = 0;
}
