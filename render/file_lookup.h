// Image and description files named as the game's data names them: folders
// parted by "\\" or "/", letters in any case.
#pragma once

#include <string>

// Finds a file as it is named on disk: "\\" and "/" both separate folders and
// every part of the path matches regardless of letter case. Parts that cannot
// be found are kept as given, so opening the result fails as usual.
std::string FindFileIgnoringCase(const std::string& path);

// The text after the last dot, in capitals; empty without a dot.
std::string GetExtension(const std::string& path);

void UpperInPlace(std::string& text);
