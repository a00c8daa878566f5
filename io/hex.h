// Bytes as lowercase hexadecimal digits, two a byte: keys, digests, ids.
#pragma once

#include <cstddef>
#include <string>

std::string Hex(const void* bytes, std::size_t size);

// Text as one value of a URL's query: letters, digits, '-', '_' and '.' as
// they are, every other byte as %XX.
std::string QueryValue(const std::string& text);
