/*
 * Passes written bytes through a Base64 encoder or decoder to the device. write() gathers three
 * bytes (encoding) or four characters (decoding) and hands each full group to put(), which throws
 * when the device takes fewer bytes than given. A partial group reaches the device only through
 * flushBase64(), called by close() or suspendEncoding().
 */
#include "compat/Base64OutputStream.h"

namespace util {

namespace {
constexpr char kEquals = '=';
constexpr char kNewLine = '\n';

// Encodes one to three bytes as four characters; missing bytes count as zero bits. One byte gives
// two characters and "==", two bytes give three characters and "=".
void encodeGroup(const unsigned char* in, int count, const char* alphabet, char out[4])
{
    const uint32_t v = (uint32_t(in[0]) << 16) | (count > 1 ? uint32_t(in[1]) << 8 : 0u)
        | (count > 2 ? uint32_t(in[2]) : 0u);
    out[0] = alphabet[(v >> 18) & 0x3f];
    out[1] = alphabet[(v >> 12) & 0x3f];
    out[2] = count > 1 ? alphabet[(v >> 6) & 0x3f] : kEquals;
    out[3] = count > 2 ? alphabet[v & 0x3f] : kEquals;
}
} // namespace

Base64::OutputStream::OutputStream(QIODevice& out, int options)
    : out(out), options(options), encode((options & ENCODE) != 0), breakLines((options & DONT_BREAK_LINES) == 0),
      bufferLength(encode ? 3 : 4)
{
}

void Base64::OutputStream::put(const char* data, qsizetype length)
{
    if (out.write(data, length) != length)
        throw Error("Base64: writing failed: " + out.errorString().toStdString());
}

void Base64::OutputStream::write(char byte)
{
    if (suspended) {
        putByte(byte);
        return;
    }
    const auto b = static_cast<unsigned char>(byte);
    if (encode) {
        buffer[position++] = b;
        if (position < bufferLength)
            return;
        char group[4];
        encodeGroup(buffer, 3, alphabet(options), group);
        put(group, 4);
        lineLength += 4;
        // With 76 characters per line, a line feed follows every 19th full group, that is every 57
        // input bytes.
        if (breakLines && lineLength >= MAX_LINE_LENGTH) {
            putByte(kNewLine);
            lineLength = 0;
        }
        position = 0;
        return;
    }
    const int value = decodingValue(b, options);
    if (value == WHITE_SPACE)
        return;
    // The alphabet check comes before the ended test, so a character outside the alphabet throws
    // even after the padded group.
    if (value == INVALID)
        throw Error("Invalid character in Base64 data.");
    // What follows a padded group is not data.
    if (ended)
        return;
    buffer[position++] = b;
    if (position < bufferLength)
        return;
    position = 0;
    unsigned char bytes[3];
    const int n = decodeGroup(buffer, options, bytes);
    if (n < 0)
        throw Error("Invalid character in Base64 data.");
    put(reinterpret_cast<const char*>(bytes), n);
    ended = buffer[3] == static_cast<unsigned char>(kEquals);
}

void Base64::OutputStream::write(const QByteArray& bytes)
{
    for (char b : bytes)
        write(b);
}

void Base64::OutputStream::flushBase64()
{
    if (position == 0)
        return;
    if (!encode)
        throw Error("Base64 input not properly padded.");
    char group[4];
    encodeGroup(buffer, position, alphabet(options), group);
    put(group, 4);
    position = 0;
}

void Base64::OutputStream::close()
{
    if (closed)
        return;
    // closed is set before flushing, so a second close does nothing even when the first one threw.
    closed = true;
    flushBase64();
}

void Base64::OutputStream::suspendEncoding()
{
    // The partial group is written first, so it reaches the device before any passed-through
    // bytes.
    flushBase64();
    suspended = true;
}

} // namespace util
