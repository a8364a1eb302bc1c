// libFuzzer target: the drawing back-fill on any bytes. It must give what the pattern-based
// transform on text gives (on the bytes read as Latin-1, where both see the same characters),
// and stay linear (the fuzzer's time limit catches a blow-up).
#include <cstdlib>

#include "FuzzMain.h"
#include "SvgBackFillOracle.h"
#include "devtools/SVGBackFill.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = fuzzmain::bytes(data, size);
    if (devtools::SVGBackFill::backFill(bytes) != oracle::backFillOnText(bytes))
        std::abort(); // the byte transform differs from the text transform
    return 0;
}
