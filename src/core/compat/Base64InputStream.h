#pragma once
// A filter over a device: reading from it gives the device's bytes Base64-decoded (DECODE, the
// default) or encoded (ENCODE).
//
// Encoding gives four characters per three bytes and a line feed after every 76 characters unless
// DONT_BREAK_LINES is given, exactly as Base64::encodeBytes does. Decoding skips white space and
// ends at the end of a group that ends with padding.
#include <QIODevice>

#include "compat/Base64.h"

namespace util {

class Base64::InputStream {
public:
    explicit InputStream(QIODevice& in, int options = DECODE);
    InputStream(const InputStream&) = delete;
    InputStream& operator=(const InputStream&) = delete;

    // The next byte (0..255), or -1 at the end. Throws Base64::Error: "Improperly padded Base64
    // input." when the device ends inside a group, "Invalid character in Base64 data." on a
    // character outside the alphabet, and the device's reason when reading fails.
    int read();
    // Up to `length` bytes into `buffer`: the count, or -1 at the end.
    qsizetype read(char* buffer, qsizetype length);

private:
    // Fills the group buffer; false at the end.
    bool fill();
    // The next raw byte of the device, or -1 at its end.
    int next();

    QIODevice& in;
    int options;
    bool encode;
    bool breakLines;
    bool ended = false;
    bool lineFeedDue = false;
    int position = 0;
    int available = 0;
    int lineLength = 0;
    unsigned char buffer[4] = {};
    // The device is read in blocks: byte-sized reads of a file are slow.
    QByteArray block;
    qsizetype blockPos = 0;
};

} // namespace util
