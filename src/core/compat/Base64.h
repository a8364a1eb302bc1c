#pragma once
// Base64 text of bytes and of the serialised-string blobs that map files store.
//
// Three alphabets: standard, URL-safe ("-" and "_" for "+" and "/") and ordered (encoded texts
// sort like their bytes). Encoded text carries a line feed after every 76 characters unless
// DONT_BREAK_LINES is given. Decoded data that starts with the gzip magic bytes is
// decompressed, whatever the options say, so compressed blobs read back transparently.
#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <optional>
#include <stdexcept>

namespace util {

class Base64 {
public:
    // Option bits, combined with OR.
    static constexpr int NO_OPTIONS = 0;
    static constexpr int ENCODE = 1;
    static constexpr int DECODE = 0;
    static constexpr int GZIP = 2;
    static constexpr int DONT_BREAK_LINES = 8;
    static constexpr int URL_SAFE = 16; // takes precedence over ORDERED
    static constexpr int ORDERED = 32;

    static constexpr qsizetype MAX_LINE_LENGTH = 76;
    // Upper bound for decompressed data: a tiny blob must not be able to exhaust memory.
    static constexpr qsizetype MAX_GUNZIPPED_SIZE = qsizetype(256) * 1024 * 1024;

    // Every refusal: bad character, bad padding, malformed or oversized blob.
    class Error : public std::runtime_error {
    public:
        using std::runtime_error::runtime_error;
    };
    // A device that failed while streaming, not the data: what() is the device's or the system's
    // cause ("No space left on device").
    class DeviceError : public Error {
    public:
        DeviceError(bool writing, const std::string& cause) : Error(cause), writing(writing) {}
        bool writing; // the output failed (else the input)
    };

    // Stream filters over a device (Base64OutputStream.h, Base64InputStream.h).
    class OutputStream;
    class InputStream;

    Base64() = delete;

    // Base64 text of the bytes (with GZIP: of their gzip compression).
    static QString encodeBytes(const QByteArray& bytes, int options = NO_OPTIONS);
    static QString encodeBytes(const QByteArray& bytes, qsizetype offset, qsizetype length,
                               int options = NO_OPTIONS);

    // One-shot decoding never throws to its caller. What it refuses gives nothing, and one line on
    // the error stream says why ("Bad Base64 input character at 2: 42(decimal)"); given `why`, the
    // reason goes there instead.
    //
    // Decoded bytes, gunzipped when they are gzip data. Refused: a character outside the alphabet
    // (bytes from 127 up included), misplaced padding, and decompressed data larger than maxSize
    // (a caller with a budget of its own passes what is left). An incomplete trailing group is
    // dropped.
    static std::optional<QByteArray> decode(const QString& text, int options = NO_OPTIONS,
                                            qsizetype maxSize = MAX_GUNZIPPED_SIZE);
    static std::optional<QByteArray> decode(const QString& text, int options, qsizetype maxSize, QString& why);
    // Plain decoding of part of an encoded byte array (no decompression); a part outside the array
    // is refused too.
    static std::optional<QByteArray> decode(const QByteArray& source, qsizetype offset, qsizetype length, int options);
    static std::optional<QByteArray> decode(const QByteArray& source, qsizetype offset, qsizetype length, int options,
                                            QString& why);

    // The settings blob of a string: Base64 text of its object-serialisation stream.
    static QString encodeObject(const QString& object, int options = NO_OPTIONS);
    // The string held by a settings blob; nothing, refused as decode refuses, when the text does not
    // decode to a serialised string.
    static std::optional<QString> decodeToObject(const QString& text);
    static std::optional<QString> decodeToObject(const QString& text, QString& why);

    // The object-serialisation stream of one string: AC ED 00 05, then 74 + 16-bit byte count,
    // or 7C + 64-bit byte count when the modified UTF-8 form exceeds 65535 bytes, then the bytes.
    static QByteArray serialiseString(const QString& text);
    // Reads one string from such a stream; throws Error on anything else.
    static QString deserialiseString(const QByteArray& stream);

    // ---- streaming in blocks ----
    // Both read `in` to its end and write to `out` a block at a time, so memory does not grow with
    // the data. Both throw DeviceError when reading or writing fails and Error on bad data; what was
    // converted before a failure has been written by then.
    // Encoding gives exactly the text encodeBytes gives for the same bytes and options (GZIP is
    // not applied).
    static void encodeStream(QIODevice& in, QIODevice& out, int options = NO_OPTIONS);
    // Decoding skips white space. Unlike decode(), a group ending with padding does not end the
    // data: concatenated texts decode whole. A character outside the alphabet, padding in the first
    // two characters of a group, or a text ending inside a group is refused with its byte offset.
    static void decodeStream(QIODevice& in, QIODevice& out, int options = NO_OPTIONS);

    // ---- file helpers ----
    // Each reads or writes a whole file, streaming in blocks; a failure gives false or nothing and,
    // when `error` is given, the reason. Decoding works as decodeStream does. Regular files are
    // written through an atomic save: a failed write leaves the old file as it was, never a partly
    // written one. A FIFO or device at the output path is written into, and its failures reported
    // (OutputFile.h).
    static bool encodeToFile(const QByteArray& bytes, const QString& path, QString* error = nullptr);
    static bool decodeToFile(const QString& text, const QString& path, QString* error = nullptr);
    static std::optional<QString> encodeFromFile(const QString& path, QString* error = nullptr);
    static std::optional<QByteArray> decodeFromFile(const QString& path, QString* error = nullptr);
    static bool encodeFileToFile(const QString& inPath, const QString& outPath, QString* error = nullptr);
    static bool decodeFileToFile(const QString& inPath, const QString& outPath, QString* error = nullptr);

    // The decoding value of one character: 0..63, or one of the markers below.
    static constexpr int WHITE_SPACE = -5;
    static constexpr int EQUALS_SIGN = -1;
    static constexpr int INVALID = -9;
    static int decodingValue(unsigned char code, int options) noexcept;
    // One group of four characters (alphabet or "=") decoded into out: the byte count (1 to 3), or
    // -1 when one of the first two characters is "=".
    static int decodeGroup(const unsigned char chars[4], int options, unsigned char out[3]) noexcept;
    // The alphabet of the options (64 characters).
    static const char* alphabet(int options) noexcept;

    // gzip compression (default level) and decompression. gunzip gives nothing when the data is
    // not a complete, well-formed gzip stream, and throws Error when the output would exceed maxSize.
    static QByteArray gzip(const QByteArray& data);
    static std::optional<QByteArray> gunzip(const QByteArray& data, qsizetype maxSize = MAX_GUNZIPPED_SIZE);
};

} // namespace util
