// Bytes as lowercase hexadecimal digits, two a byte: keys, digests, ids.
#pragma once

#include <cstddef>
#include <string>

std::string Hex(const void* bytes, std::size_t size);
