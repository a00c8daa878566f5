// The dots that ring and shield the ship.
#include <GL/glew.h>

#include <algorithm>

#include "base/constants.h"
#include "core/clock.h"
#include "game/world.h"
#include "render/draw.h"

static const int kRingSize = 40;

void sGameWorld::AddAttachedDots(int count) {
    for (int k = 0; k < count; ++k) {
        int j = TakeSlot(attachedDotsInUse, static_cast<int>(attachedDots.size()), nullptr);
        if (j < 0) return;  // a full pool drops the rest of the batch
        sAttachedDot& dot = attachedDots[j];
        dot.growth = 0.0f;
        // Staggers the batch: the first dot grows at once, the third after two steps.
        dot.growDelay = dot.growDelayStep * k;
        dot.color = player.color;
        dot.inUse = true;
        // The place on the rings follows the slot, not the batch.
        float angle = kTwoPi * static_cast<float>(j % kRingSize) / static_cast<float>(kRingSize);
        // Slot 85, for example, is place 5 of 40 on layer 2: an eighth of a turn round, at half of
        // (two dot sizes plus the ship's size).
        int layer = j / kRingSize;
        float radius = (dot.size * static_cast<float>(layer) + player.size) * 0.5f;
        // Stored as an offset from the ship; UpdateAttachedDots adds the ship's position for each
        // drawing.
        dot.pos = Vec2f(FCos(angle), FSin(angle)) * radius;
    }
}

// Borrows each dot's pos and size for drawing: both are changed in place, then put back at the end
// of the loop body.
void sGameWorld::UpdateAttachedDots() {
    const float t = static_cast<float>(gElapsedMs);
    // Only the slots in play can hold a dot in use (a freed dot is marked out
    // as it leaves them), so the rest of the pool need not be looked at.
    const int reach = std::min(attachedDotsInUse, static_cast<int>(attachedDots.size()));
    for (int i = 0; i < reach; ++i) {
        sAttachedDot& dot = attachedDots[i];
        if (!dot.inUse) continue;
        const Vec2f offset = dot.pos;
        const float storedSize = dot.size;
        const float fi = static_cast<float>(i);

        if (!levelTransition) {
            dot.pos += player.pos;
            switch (levelIndex) {
            case 1: {
                // The sway grows with the square of the distance: 1 unit at an offset of 50, 4
                // units at 100, so outer rings swing wider.
                float a = offset.LengthSquared() * 0.0004f;
                dot.pos.x += FSin(t * 0.0023f + fi * 0.311f) * a;
                dot.pos.y += FCos(t * 0.00230314f + fi * 0.421f + 0.453f) * a;
                break;
            }
            case 2: {
                float a = offset.LengthSquared() * 0.0017f;
                dot.pos.x += FSin(t * 0.0023f + fi * 0.311f + player.pos.y * 0.01f) * a;
                dot.pos.y += FCos(t * 0.00230314f + fi * 0.421f + 0.453f - player.pos.x * 0.0134f) * a;
                break;
            }
            case 3: {
                float a = offset.LengthSquared() * 0.0017f;
                dot.pos.x += FSin(t * 0.0023f + fi * 0.311f + player.pos.y * 0.01f) * a;
                dot.pos.y += FCos(t * 0.00230314f + fi * 0.421f + 0.453f) * a * 1.4f;
                // The bracket stays between 0.3 and 5.3 and a is not negative, so the size before
                // growth is at least 5.
                dot.size = (FSin(t * 0.00230314f + fi * 0.421f) * 2.5f + 2.8f) * a * 0.05f + 5.0f;
                QuadColor(1, 1, 1, 0.3f);
                break;
            }
            case 4: {
                // Spreads the dots' phases over one full wave: with 80 in play, slot 20 is a
                // quarter wave ahead of slot 0. The divisor is above 0 whenever the loop runs.
                float f = static_cast<float>(static_cast<double>(i) / attachedDotsInUse);
                dot.pos.x += FSin(t * 0.0023f + kTwoPi * f + player.velocity.x * 0.004f) * offset.x * 0.5f;
                dot.pos.y += FCos(t * 0.0023f + kTwoPi * f - player.velocity.y * 0.004f) * offset.y * 0.5f;
                break;
            }
            default:
                break;
            }
        }

        dot.growDelay -= gFrameDelta;
        if (dot.growDelay <= 0) {
            dot.growDelay = 0;
            dot.growth += dot.growStep;
            // Written as a negated less-than so that a NaN also ends up as 1.
            if (!(dot.growth < 1.0f)) dot.growth = 1.0f;
        }

        dot.size *= dot.growth;
        DrawObject(dot);
        QuadColor(1, 1, 1, 1);

        // Without this the growth factor would compound: two passes at 0.5 would leave a quarter
        // of the size.
        dot.size = storedSize;
        dot.pos = offset;
    }
}
