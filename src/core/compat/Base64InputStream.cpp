/*
 * Gives the device's bytes Base64-encoded or decoded one byte at a time. read() drains a group
 * buffer of up to four bytes, fill() refills it from one group of input, and next() feeds fill()
 * from 4096-byte blocks of the device. Once ended is set, by a short final group when encoding or
 * a padded group when decoding, no further input is used.
 */
#include "compat/Base64InputStream.h"

#include <algorithm>

namespace util {

namespace {
constexpr qsizetype kBlockSize = 4096;
constexpr unsigned char kEquals = '=';
} // namespace

Base64::InputStream::InputStream(QIODevice& in, int options)
    : in(in), options(options), encode((options & ENCODE) != 0), breakLines((options & DONT_BREAK_LINES) == 0)
{
}

int Base64::InputStream::next()
{
    if (blockPos >= block.size()) {
        block.resize(kBlockSize);
        // A read that gives no bytes is taken as the end of the device.
        const qint64 n = in.read(block.data(), kBlockSize);
        if (n < 0)
            throw Error("Base64: reading failed: " + in.errorString().toStdString());
        block.resize(n);
        blockPos = 0;
        if (n == 0)
            return -1;
    }
    return static_cast<unsigned char>(block[blockPos++]);
}

bool Base64::InputStream::fill()
{
    if (ended)
        return false;
    position = 0;
    available = 0;
    if (encode) {
        unsigned char raw[3];
        int count = 0;
        for (; count < 3; ++count) {
            const int b = next();
            if (b < 0)
                break;
            raw[count] = static_cast<unsigned char>(b);
        }
        if (count == 0) {
            ended = true;
            return false;
        }
        const char* a = alphabet(options);
        // Missing bytes count as zero bits, and their characters become padding. The two bytes 4D
        // 61 give the indices 19, 22 and 4, which in the standard alphabet make the group TWE=.
        const uint32_t v = (uint32_t(raw[0]) << 16) | (count > 1 ? uint32_t(raw[1]) << 8 : 0u)
            | (count > 2 ? uint32_t(raw[2]) : 0u);
        buffer[0] = a[(v >> 18) & 0x3f];
        buffer[1] = a[(v >> 12) & 0x3f];
        buffer[2] = count > 1 ? a[(v >> 6) & 0x3f] : kEquals;
        buffer[3] = count > 2 ? a[v & 0x3f] : kEquals;
        available = 4;
        lineLength += 4;
        if (count < 3)
            ended = true;
        // The line feed follows the group that completes a line, as in one-shot encoding.
        else if (breakLines && lineLength >= MAX_LINE_LENGTH)
            lineFeedDue = true;
        return true;
    }
    unsigned char chars[4];
    int count = 0;
    // White space anywhere, even inside a group, is skipped; only the four significant characters
    // are kept.
    while (count < 4) {
        const int b = next();
        if (b < 0)
            break;
        const int value = decodingValue(static_cast<unsigned char>(b), options);
        if (value == WHITE_SPACE)
            continue;
        if (value == INVALID)
            throw Error("Invalid character in Base64 data.");
        chars[count++] = static_cast<unsigned char>(b);
    }
    if (count == 0) {
        ended = true;
        return false;
    }
    // Input that ends after one to three significant characters cannot form a group.
    if (count < 4)
        throw Error("Improperly padded Base64 input.");
    const int n = decodeGroup(chars, options, buffer);
    if (n < 0)
        throw Error("Improperly padded Base64 input.");
    available = n;
    // A group ending with padding ends the data; whatever follows it in the device is ignored.
    if (chars[3] == kEquals)
        ended = true;
    return true;
}

int Base64::InputStream::read()
{
    if (position >= available) {
        // The line feed comes after the buffered group has been fully read and before the next
        // group is built. Zeroing position and available keeps the spent buffer from being read
        // again.
        if (lineFeedDue) {
            lineFeedDue = false;
            lineLength = 0;
            position = available = 0;
            return '\n';
        }
        if (!fill())
            return -1;
    }
    return buffer[position++];
}

qsizetype Base64::InputStream::read(char* out, qsizetype length)
{
    qsizetype count = 0;
    while (count < length) {
        const int b = read();
        if (b < 0)
            break;
        out[count++] = static_cast<char>(b);
    }
    // A length of zero gives 0, not the end marker.
    return count == 0 && length > 0 ? -1 : count;
}

} // namespace util
