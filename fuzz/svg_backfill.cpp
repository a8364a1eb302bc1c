// libFuzzer target: the drawing back-fill on any bytes. It must give what the pattern-based
// transform on text gives (on the bytes read as Latin-1, where both see the same characters),
// give the same when fed in pieces cut anywhere, as the tool reads files in blocks, and stay
// linear (the fuzzer's time limit catches a blow-up).
#include <algorithm>
#include <cstdlib>

#include "FuzzMain.h"
#include "SvgBackFillOracle.h"
#include "devtools/SVGBackFill.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = fuzzmain::bytes(data, size);
    const QByteArray expected = oracle::backFillOnText(bytes);
    if (devtools::SVGBackFill::backFill(bytes) != expected)
        std::abort(); // the byte transform differs from the text transform
    // Pieces of 1 to 16 bytes, their lengths drawn from the input itself.
    devtools::SVGBackFill::Stream stream;
    QByteArray pieces;
    for (qsizetype at = 0; at < bytes.size();) {
        const qsizetype length =
            std::min<qsizetype>(bytes.size() - at, 1 + (uint8_t(bytes[at]) + at * 7) % 16);
        stream.feed(bytes.constData() + at, length, pieces);
        at += length;
    }
    stream.finish(pieces);
    if (pieces != expected)
        std::abort(); // a seam between pieces changed the result
    return 0;
}
