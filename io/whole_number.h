// Whole numbers in text that may come from anywhere: a file, a request, an
// environment variable.
#pragma once

#include <string>

// Decimal digits only, with a leading '-' where least is below zero: no
// spaces, no '+', no exponent. False, with value untouched, for anything else
// or a number outside least..most.
bool ParseWholeNumber(const std::string& text, long long least, long long most, long long& value);
