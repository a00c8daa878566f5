// The label-and-value text convention of the game's small data files:
// "label:value" entries read strictly in order. Labels are skipped unread;
// a failed read leaves the target untouched and stops the rest of the file.
#pragma once

#include <cerrno>
#include <cstdlib>
#include <istream>
#include <limits>
#include <string>
#include <type_traits>

// Skips everything up to and including the next ':'.
inline void SkipLabel(std::istream& in) {
    in.ignore(std::numeric_limits<std::streamsize>::max(), ':');
}

// Reads the text up to the next ':' (consumed). White space belongs to the value.
inline void ReadText(std::istream& in, std::string& out) { std::getline(in, out, ':'); }

// The characters of a decimal number (sign, digits, and for a real number a
// point and an exponent), as the desktop's C++ library takes them; false (and
// the stream failed) when they make no number. Scanned here, since the web
// build's library takes more (hex digits, say) and would read another value.
inline bool ScanNumber(std::istream& in, bool real, std::string& text) {
    const std::istream::sentry ready(in);  // skips white space
    if (!ready) return false;
    auto take = [&](bool (*wanted)(int)) {
        if (!in.good()) return false;  // a peek past the end would fail the stream
        const int c = in.peek();
        if (c == std::char_traits<char>::eof() || !wanted(c)) return false;
        text += static_cast<char>(in.get());
        return true;
    };
    auto digit = [](int c) { return c >= '0' && c <= '9'; };
    auto sign = [](int c) { return c == '+' || c == '-'; };
    take(sign);
    bool number = false;
    while (take(digit)) number = true;
    if (real && take([](int c) { return c == '.'; })) {
        while (take(digit)) number = true;
    }
    if (real && number && take([](int c) { return c == 'e' || c == 'E'; })) {
        take(sign);
        number = false;
        while (take(digit)) number = true;
    }
    if (!number) in.setstate(std::ios::failbit);
    return number;
}

// Reads a number as the desktop's stream does, with the same value on every
// platform; the target only changes on success. Out of range fails.
template <typename T>
inline void ReadNumber(std::istream& in, T& out) {
    std::string text;
    if (!ScanNumber(in, std::is_floating_point<T>::value, text)) return;
    errno = 0;
    if constexpr (std::is_floating_point<T>::value) {
        // Decimal to binary is correctly rounded in glibc and in the web's musl alike.
        const T value = std::is_same<T, float>::value ? static_cast<T>(std::strtof(text.c_str(), nullptr))
                                                      : static_cast<T>(std::strtod(text.c_str(), nullptr));
        if (value - value != 0) {
            in.setstate(std::ios::failbit);
            return;
        }
        out = value;
    } else {
        const long long value = std::strtoll(text.c_str(), nullptr, 10);
        if (errno == ERANGE || value < static_cast<long long>(std::numeric_limits<T>::min()) ||
            value > static_cast<long long>(std::numeric_limits<T>::max())) {
            in.setstate(std::ios::failbit);
            return;
        }
        out = static_cast<T>(value);
    }
}

// The common "label, then number" and "label, then text" entries.
template <typename T>
inline void ReadEntry(std::istream& in, T& out) {
    SkipLabel(in);
    ReadNumber(in, out);
}

inline void ReadEntry(std::istream& in, std::string& out) {
    SkipLabel(in);
    ReadText(in, out);
}
