/*
 * Hashes text under a 128-bit key drawn once per process from the system random generator. The
 * text's UTF-16 code units are read as 8-byte words, and each word is absorbed with one round. The
 * length and any leftover bytes make one last word, and three more rounds mix the state. Every
 * call in the process shares the key, so equal texts hash equal within a run but differ between
 * runs.
 */
#include "TextHash.h"

#include <QRandomGenerator>
#include <cstring>

namespace compat {

namespace {

struct Key {
    std::uint64_t k0;
    std::uint64_t k1;
};

const Key& processKey()
{
    // A function-local static is initialised once, safely across threads, on its first use.
    static const Key key{QRandomGenerator::system()->generate64(), QRandomGenerator::system()->generate64()};
    return key;
}

constexpr std::uint64_t rotl(std::uint64_t x, int b)
{
    // Every call here passes b as 13, 16, 17, 21 or 32, so neither shift is by 64.
    return (x << b) | (x >> (64 - b));
}

struct State {
    std::uint64_t v0, v1, v2, v3;

    void round()
    {
        v0 += v1;
        v1 = rotl(v1, 13);
        v1 ^= v0;
        v0 = rotl(v0, 32);
        v2 += v3;
        v3 = rotl(v3, 16);
        v3 ^= v2;
        v0 += v3;
        v3 = rotl(v3, 21);
        v3 ^= v0;
        v2 += v1;
        v1 = rotl(v1, 17);
        v1 ^= v2;
        v2 = rotl(v2, 32);
    }

    void absorb(std::uint64_t m)
    {
        v3 ^= m;
        round();
        v0 ^= m;
    }
};

} // namespace

// SipHash-1-3 over the UTF-16 code units.
std::uint64_t textHash(QStringView text) noexcept
{
    const Key& key = processKey();
    State s{key.k0 ^ 0x736f6d6570736575ULL, key.k1 ^ 0x646f72616e646f6dULL, key.k0 ^ 0x6c7967656e657261ULL,
        key.k1 ^ 0x7465646279746573ULL};
    // The bytes are read in memory order. memcpy reads each word without relying on alignment,
    // since UTF-16 data is only 2-byte aligned.
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.utf16());
    const size_t length = static_cast<size_t>(text.size()) * 2;
    // This rounds down to a multiple of 8. For "abc", length is 6 and whole is 0, so all six bytes
    // go into the last word.
    const size_t whole = length & ~size_t(7);
    for (size_t i = 0; i < whole; i += 8) {
        std::uint64_t m;
        std::memcpy(&m, bytes + i, 8);
        s.absorb(m);
    }
    // The top byte holds the byte length modulo 256, and the leftover bytes fill the low bytes.
    // For "abc", the last word is 6 << 56 with the six bytes below it.
    std::uint64_t last = std::uint64_t(length) << 56;
    for (size_t i = whole; i < length; ++i)
        last |= std::uint64_t(bytes[i]) << (8 * (i - whole));
    s.absorb(last);
    s.v2 ^= 0xff;
    s.round();
    s.round();
    s.round();
    return s.v0 ^ s.v1 ^ s.v2 ^ s.v3;
}

} // namespace compat
