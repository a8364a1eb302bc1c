#pragma once
// Text of numbers: the shortest text that reads back, and strict parsing; stored files depend on it.
#include <QString>
#include <cstdint>
#include <stdexcept>

namespace compat {

// Raised when a text is not a number in the strict sense of the parsers below.
class NumberFormatException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Shortest text that reads back to the same 64-bit real: "120.0", "1.0E7", "1.0E-4", "NaN", "-Infinity".
QString doubleToString(double v);
// The same for a 32-bit real (shortest digits that read back to the same float).
QString floatToString(float v);

// Strict 32-bit integer text: optional sign, decimal digits only, no blanks, 32-bit range.
int32_t parseInt(const QString& text);
// Strict 64-bit integer text: as parseInt with the 64-bit range.
int64_t parseLong(const QString& text);
// A real number text: blanks around the number are allowed, as are "NaN", "Infinity",
// a trailing d/D/f/F, and hexadecimal reals are not supported.
double parseDouble(const QString& text);
// A 32-bit real number text: the text parsed as a real and rounded to a float.
float parseFloat(const QString& text);

} // namespace compat
