#pragma once
// The drawing back-fill as first written, on text: the oracle that the byte version must match on
// the bytes read as Latin-1 (the fuzz target and the devtools suite both check against it).
#include <QByteArray>
#include <QRegularExpression>
#include <QString>

namespace oracle {

inline QByteArray backFillOnText(const QByteArray& bytes)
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

} // namespace oracle
