#pragma once
// The pieces of the scan reader (TableLoader::readScaledImage) that Qt's image readers lack: a
// PNG decoder that scales every colour type, depth and interlacing down while it reads, a GIF
// decoder that holds its picture scaled down and never the screen it claims, box scaling of
// rows as they arrive (BoxScaler.h), and walks through a file's structure that tell, before any
// pixel is decoded, whether its picture data is all there and what decoding it will hold.
#include <QIODevice>
#include <QImage>
#include <QRect>
#include <QRgb>
#include <QSize>
#include <QString>

#include <vector>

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

// What a GIF says up to its first frame's picture data, and how many pixels that data codes,
// read without decoding it.
struct GifLayout {
    bool isGif = false;
    // The file ends before the first frame's codes do, or they code fewer pixels than the frame has.
    bool dataMissing = false;
    bool broken = false; // a byte no GIF holds where a block should begin
    QSize screen;        // as the header gives it
    bool framed = false; // its first frame's descriptor and colour table are all there
    QRect frame;         // the first frame's place and size, as its descriptor gives them
    bool interlaced = false;
    int transparent = -1;   // the transparent index of the frame's graphic control block
    int background = -1;    // the background index, when there is a global colour table
    int globalCount = 0;    // the global table's size as the header gives it, also without a table
    int localCount = 0;     // the frame's own table's size; 0 without one
    std::vector<QRgb> globalColours, localColours;
    qint64 dataStart = 0;   // where the frame's picture data (its code size byte) begins
    qint64 codedPixels = 0; // at least the frame's pixels when the data is all there
};
GifLayout gifLayout(QIODevice& device);

// The picture Qt's reader makes of a GIF's first frame, a canvas of the screen's size (or of the
// frame's extent where the screen claims no pixels), without ever holding it: what is held is the
// picture at `target`, its pixels the mean of those each covers, besides a row of the frame. The
// screen around the frame costs nothing but the picture it is held at, and the frame its data.
// Grey when every colour it may show is grey and none is transparent; with alpha when an index is
// transparent. Null, with the reason in why, when its data is broken.
QSize gifCanvas(const GifLayout& layout);
QImage readGif(QIODevice& device, const GifLayout& layout, QSize target, QString* why);

// A reader's refusal: no picture, with `reason` in why when it is given.
QImage failed(QString* why, const QString& reason);
// The reasons given for a picture whose data ends before it does, or breaks with `detail`.
QString incompleteText();
QString corruptText(const QString& detail);

// An uncompressed BMP's file holds all the pixel rows its header claims; a compressed one, which
// cannot tell without decoding, is taken as complete.
bool bmpComplete(QIODevice& device);

} // namespace mapgen::model::scan
