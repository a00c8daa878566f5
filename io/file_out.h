// Writing to an open file.
#pragma once

#include <string>

// Every byte of bytes to fd, however the writes are cut short; false on an
// error or a write that takes nothing.
bool WriteAll(int fd, const std::string& bytes);
