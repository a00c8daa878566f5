/*
 * Keeps one mark and one caption for the whole program and draws them over the frame. With no mark
 * set, the splash screen gets its two labels instead; a watched replay gets its timeline as well.
 */
#include "replay/watch_mark.h"

#include <GL/glew.h>

#include "game/world.h"
#include "render/draw.h"
#include "render/glyph_text.h"
#include "render/texture.h"
#include "replay/watch_timeline.h"

namespace {
eWatchMark gMark = eWatchMark::kNone;
std::string gCaption;
}  // namespace

void SetWatchMark(eWatchMark mark) {
    gMark = mark;
    // The other marks leave the caption alone, so it may be set before or after them, but not
    // before a kNone.
    if (mark == eWatchMark::kNone) gCaption.clear();
}

void SetWatchCaption(const std::string& caption) { gCaption = caption; }

void DrawRecordsMarks() {
    const eWatchMark mark = gMark;
    if (mark == eWatchMark::kNone && !gWorld.showSplash) return;
    QuadEnableBlend();
    // Additive: black parts of a label leave the picture under them unchanged.
    QuadBlendFunc(GL_SRC_ALPHA, GL_ONE);
    QuadColor(1, 1, 1, 1);
    if (mark == eWatchMark::kNone) {
        GetTexture("Label records.png")->Bind(0);
        DrawQuad(kRecordsLabelAt, kRecordsLabelSize);
        GetTexture("Label settings.png")->Bind(0);
        DrawQuad(kSettingsLabelAt, kRecordsLabelSize);
        // The splash screen is drawn without blending.
        QuadDisableBlend();
        return;
    }
    // Clear of the display and the volume.
    GetTexture(mark == eWatchMark::kDemo ? "Label demo.png" : "Label replay.png")->Bind(0);
    DrawQuad(kRecordsLabelAt, kRecordsLabelSize);
    // The label is centred on its place, so the text starts at 120 + 96 + 8 = 224, 8 past its
    // right edge.
    if (!gCaption.empty()) DrawGlyphText(gCaption, kRecordsLabelAt.x + kRecordsLabelSize.x / 2 + 8, kRecordsLabelAt.y, 24);
    if (mark == eWatchMark::kReplay) DrawWatchTimeline();
}
