#pragma once
// A filter over a device: bytes written to it reach the device Base64-encoded (ENCODE, the
// default) or decoded (DECODE).
//
// Encoding writes four characters per three bytes and a line feed after every 76 characters
// unless DONT_BREAK_LINES is given, exactly as Base64::encodeBytes does. Decoding skips white
// space and stops at the end of a group that ends with padding.
#include <QIODevice>

#include "compat/Base64.h"

namespace util {

class Base64::OutputStream {
public:
    explicit OutputStream(QIODevice& out, int options = ENCODE);
    OutputStream(const OutputStream&) = delete;
    OutputStream& operator=(const OutputStream&) = delete;

    // Throws Base64::Error: "Invalid character in Base64 data." while decoding, or when the device
    // takes fewer bytes than given.
    void write(char byte);
    void write(const QByteArray& bytes);
    // Encoding: writes the partial group with padding. Decoding: an incomplete group throws
    // "Base64 input not properly padded.".
    void flushBase64();
    // flushBase64, once; the device stays open (its owner closes it).
    void close();
    // Writes the partial group, then passes bytes through unchanged until resumeEncoding.
    void suspendEncoding();
    void resumeEncoding() { suspended = false; }

private:
    void put(const char* data, qsizetype length);
    void putByte(char byte) { put(&byte, 1); }

    QIODevice& out;
    int options;
    bool encode;
    bool breakLines;
    bool suspended = false;
    bool closed = false;
    bool ended = false; // decoding: a padded group ended the data
    int position = 0;
    int bufferLength;
    int lineLength = 0;
    unsigned char buffer[4] = {};
};

} // namespace util
