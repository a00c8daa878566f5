// How the window presents itself to the desktop: its title and its icon.
#pragma once

// Call after SDL_Init and before the window opens (SDL takes the icon then).
// A missing or broken icon file leaves the window without one.
void SetWindowIdentity();
