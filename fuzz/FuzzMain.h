#pragma once
// What every fuzz program shares besides its entry function.
#include <QByteArray>
#include <cstddef>
#include <cstdint>

namespace fuzzmain {

// The input without a copy, so that a read past its end is caught by the address sanitizer.
inline QByteArray bytes(const uint8_t* data, size_t size)
{
    return QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
}

} // namespace fuzzmain
