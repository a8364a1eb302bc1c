#pragma once
// A keyed hash of text for the indexes that files from other people fill with many short keys.
// Keyed with a random key per process, so that no file can be made to collide on purpose; it reads
// plain 8-byte words, where the library's hash of short or freshly written text is slow on some
// processors (hundreds of nanoseconds a key).
#include <QString>
#include <QStringView>
#include <cstddef>
#include <cstdint>

namespace compat {

std::uint64_t textHash(QStringView text) noexcept;

// Text as a QHash or QSet key hashed with textHash.
struct TextKey {
    QString text;
    friend bool operator==(const TextKey& a, const TextKey& b) noexcept { return a.text == b.text; }
    friend size_t qHash(const TextKey& k, size_t seed) noexcept { return size_t(textHash(k.text)) ^ seed; }
};

// The same over a view; the text viewed must outlive the key.
struct TextViewKey {
    QStringView text;
    friend bool operator==(const TextViewKey& a, const TextViewKey& b) noexcept { return a.text == b.text; }
    friend size_t qHash(const TextViewKey& k, size_t seed) noexcept { return size_t(textHash(k.text)) ^ seed; }
};

} // namespace compat
