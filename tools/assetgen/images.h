// The images of the game by kind: the sprites, the screens and the captions
// (with the HUD's words and digits). tools/assetgen/images.cpp lists the files.
#pragma once

#include <string>
#include <vector>

#include "tools/assetgen/paint.h"

namespace paint {

// Sprites (tools/assetgen/sprites.cpp).
CanvasPtr MakeEnemy(const ColourKind& kind);
CanvasPtr MakeDangerDot(const ColourKind& kind);
CanvasPtr MakeSpawn(const Rgb& colour, Shape shape, double strength);
CanvasPtr MakeShip();
CanvasPtr MakeAim();
CanvasPtr MakeMarker();
CanvasPtr MakeMissile();
CanvasPtr MakeShieldDot(const Rgb& tint, double strength);
CanvasPtr MakeAimCircle();
// Paints a finished sprite centred at (cx, cy), size units wide.
void PaintSprite(cairo_t* cr, const Canvas& sprite, double cx, double cy, double size,
                 double alpha = 1.0);

// The sprites the screens and captions show again.
struct Sprites {
    CanvasPtr ship, aim, marker, missile, shield;
    CanvasPtr enemies[3], dangers[3], spawns[3], plainSpawn;
};

// Screens (tools/assetgen/screens.cpp).
CanvasPtr MakeBackdrop();
// keysByGame: the lines that name keys left empty, for the game to draw the
// keys the player bound.
CanvasPtr MakeSplash(const Sprites& s, bool keysByGame = false);
CanvasPtr MakePausedPanel(const std::string& escape, bool keysByGame = false);
CanvasPtr MakeRecordsPanel();
CanvasPtr MakeRecordsRow();

// Captions, labels and digits (tools/assetgen/captions.cpp).
CanvasPtr MakeTutorialWasd(bool keysByGame = false);
CanvasPtr MakeTutorialDrag(const Sprites& s);
CanvasPtr MakeTutorialBullets(const Sprites& s);
CanvasPtr MakeLevelCaption(int level);
CanvasPtr MakeEndCaption();
enum class Align { Centre, Right };
CanvasPtr MakeLabel(const std::string& text, int width, Align align, const Rgb& glow);
// size: the font's, 124 for the digits; the cap height stays centred.
CanvasPtr MakeGlyph(const std::string& text, double xScale, double size = 124);
// The game's own letters (render/glyph_text.h): one size for all, the caps
// centred in a square cell; each letter's squeeze and advance (in cells).
constexpr int kLetterCell = 64;
constexpr double kLetterMargin = 6;
struct LetterFit {
    double size = 0, baseline = 0, space = 0;
    std::vector<double> scales, advances;
};
LetterFit FitLetters(const std::vector<std::string>& texts);
CanvasPtr MakeLetter(const std::string& text, const LetterFit& fit, double xScale);
// Horizontal squeeze that fits the text's ink, at the digits' size, into the given width.
double FitScale(const std::string& text, double width);

}  // namespace paint
