// A world at full load that stands still from frame to frame, for timing.
#pragma once

// Fills every pool of gWorld: 40 enemies (10 of them in a held chain), 1000 danger
// dots, 3000 grown attached dots, 50 projectiles waiting on the ship, the button held.
void FillWorldToFullLoad();
