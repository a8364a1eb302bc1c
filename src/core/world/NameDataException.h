#pragma once
// Raised when the world book's name data is missing, unreadable or names what it does not hold.
#include <stdexcept>

namespace worldbook {

class NameDataException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace worldbook
