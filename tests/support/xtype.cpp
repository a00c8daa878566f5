// Types UTF-8 text through XTest as a keyboard whose layout holds each
// character on a key: each character of the text is put on a key of its own
// that the toolkits know (the 102nd key beside the left Shift, F13 to F24),
// all before the first press, so that no press is read with another's symbol;
// the keys keep them a while after the last press, then get their own back.
// (xdotool puts a character its layout lacks on a key no keyboard has, whose
// press SDL sees as text alone, without a key.)
// Usage: xtype TEXT [DELAY_MS]   (at most 13 different characters)
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

extern "C" {
int XTestQueryExtension(Display*, int*, int*, int*, int*);
int XTestFakeKeyEvent(Display*, unsigned int, int, unsigned long);
}

namespace {

constexpr unsigned kKeys[] = {94, 191, 192, 193, 194, 195, 196, 197, 198, 199, 200, 201, 202};

std::vector<unsigned long> CodePoints(const std::string& text) {
    std::vector<unsigned long> out;
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char b = static_cast<unsigned char>(text[i]);
        int more = b < 0x80 ? 0 : b < 0xe0 ? 1 : b < 0xf0 ? 2 : 3;
        unsigned long c = more == 0 ? b : b & (0x3f >> more);
        for (int k = 1; k <= more && i + k < text.size(); ++k) c = (c << 6) | (text[i + k] & 0x3f);
        out.push_back(c);
        i += static_cast<std::size_t>(more) + 1;
    }
    return out;
}

void Sleep(long ms) {
    timespec t{ms / 1000, (ms % 1000) * 1000000};
    nanosleep(&t, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: xtype TEXT [DELAY_MS]\n");
        return 2;
    }
    const long delay = argc == 3 ? std::strtol(argv[2], nullptr, 10) : 60;
    Display* display = XOpenDisplay(nullptr);
    int event = 0, error = 0, major = 0, minor = 0;
    if (display == nullptr || !XTestQueryExtension(display, &event, &error, &major, &minor)) {
        std::fprintf(stderr, "xtype: no X server with XTest\n");
        return 1;
    }
    const std::vector<unsigned long> text = CodePoints(argv[1]);
    std::vector<unsigned long> distinct;
    std::vector<unsigned> keys;
    for (unsigned long c : text) {
        std::size_t k = 0;
        while (k < distinct.size() && distinct[k] != c) ++k;
        if (k == distinct.size()) {
            if (k == sizeof kKeys / sizeof kKeys[0]) {
                std::fprintf(stderr, "xtype: too many different characters\n");
                return 2;
            }
            distinct.push_back(c);
        }
        keys.push_back(kKeys[k]);
    }
    int per = 0;
    std::vector<std::vector<KeySym>> saved;
    for (std::size_t k = 0; k < distinct.size(); ++k) {
        KeySym* own = XGetKeyboardMapping(display, kKeys[k], 1, &per);
        saved.emplace_back(own, own + per);
        XFree(own);
        // Latin-1's keysyms are its code points, the rest of Unicode's offset;
        // on both levels, since a lone symbol is taken as the small letter of a pair.
        std::vector<KeySym> syms(static_cast<std::size_t>(per), NoSymbol);
        syms[0] = syms[1] = distinct[k] < 0x100 ? distinct[k] : 0x1000000 + distinct[k];
        XChangeKeyboardMapping(display, kKeys[k], per, syms.data(), 1);
    }
    XSync(display, False);
    Sleep(delay);
    for (unsigned key : keys) {
        XTestFakeKeyEvent(display, key, True, CurrentTime);
        XTestFakeKeyEvent(display, key, False, CurrentTime);
        XSync(display, False);
        Sleep(delay);
    }
    Sleep(1000);
    for (std::size_t k = 0; k < distinct.size(); ++k)
        XChangeKeyboardMapping(display, kKeys[k], per, saved[k].data(), 1);
    XSync(display, False);
    XCloseDisplay(display);
    return 0;
}
