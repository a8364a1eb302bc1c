#pragma once
// The pieces of the scan reader (TableLoader::readScaledImage) that Qt's image readers lack: a
// PNG decoder that scales every colour type, depth and interlacing down while it reads, box
// scaling of rows as they arrive, and walks through a file's structure that tell, before any
// pixel is decoded, whether its picture data is all there and what decoding it will hold.
#include <QIODevice>
#include <QImage>
#include <QSize>
#include <QString>

namespace mapgen::model::scan {

// A picture decoded whole and scaled down to `target` by averaging the pixels each target pixel
// covers (premultiplied), a band of rows at a time: no more than a few rows of the picture are
// ever converted at once. Grey pictures stay grey and opaque ones opaque.
QImage boxScaled(const QImage& picture, QSize target);

// The PNG at the device's current position, decoded row by row and scaled down to `target` while
// it is read (no larger than the picture, nor smaller than a fourteenth of it a side, or it is
// taken within those bounds): what is held is the picture at that size, one
// byte a pixel for an opaque grey picture and four otherwise, besides a few rows, and for an
// interlaced picture one byte a pixel of counts. Every colour type, depth and interlacing, with
// transparency from a tRNS chunk. Null, with the reason in why, when the file is not a PNG, is
// broken, ends before its last row, or its pixel data, decompressed, would be more than
// maxDataBytes (the reason then says the largest size of its proportions that can be read).
QImage readPng(QIODevice& device, QSize target, qint64 maxDataBytes, QString* why);

// What a JPEG's markers say, read up to the end of its picture data without decoding it.
struct JpegLayout {
    bool isJpeg = false;
    // The file ends before the end marker, or its picture data is too short to hold a code for
    // each block (Huffman codes take a bit at least; arithmetic coding is not judged).
    bool dataMissing = false;
    QSize size;
    int components = 0;
    bool progressive = false;
    bool wholeCoefficients = false; // progressive, or stored in several scans: decoded held whole
    qint64 coefficientBytes = 0;     // what the decoder then holds besides the picture
};
JpegLayout jpegLayout(QIODevice& device);

// The bytes of a GIF's first picture are all there and code at least its pixels; screen gets
// the size of the canvas the decoder fills.
bool gifComplete(QIODevice& device, QSize* screen);

// An uncompressed BMP's file holds all the pixel rows its header claims; a compressed one, which
// cannot tell without decoding, is taken as complete.
bool bmpComplete(QIODevice& device);

} // namespace mapgen::model::scan
