// libFuzzer target: the drawing back-fill on any bytes. It must give what the pattern-based
// transform on text gives (on the bytes read as Latin-1, where both see the same characters),
// and stay linear (the fuzzer's time limit catches a blow-up).
#include <QRegularExpression>
#include <QString>
#include <cstdlib>

#include "FuzzMain.h"
#include "devtools/SVGBackFill.h"

namespace {

QByteArray backFillOnText(const QByteArray& bytes)
{
    QString s = QString::fromLatin1(bytes);
    static const QRegularExpression layer(QStringLiteral(R"(<[^<>]*\bid\s*=\s*"layer1"[^<>]*>)"));
    const QRegularExpressionMatch m = layer.match(s);
    if (m.hasMatch())
        s.insert(m.capturedEnd(), QStringLiteral("\n<rect style=\"fill:#000000;stroke:none;fill-opacity:1\" "
                                                 "id=\"rect2992\" width=\"2000\" height=\"2000\" x=\"0\" y=\"0\" />"));
    s.replace(QStringLiteral("stroke-width:2;"), QStringLiteral("stroke-width:10;"));
    s.replace(QStringLiteral("stroke-width:4;"), QStringLiteral("stroke-width:16;"));
    s.replace(QStringLiteral("#000000"), QStringLiteral("#4069b2;"));
    return s.toLatin1();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = fuzzmain::bytes(data, size);
    if (devtools::SVGBackFill::backFill(bytes) != backFillOnText(bytes))
        std::abort(); // the byte transform differs from the text transform
    return 0;
}
