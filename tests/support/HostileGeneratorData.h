#pragma once
// Generator data documents from an untrusted source, made on the fly (never stored big): shared
// by the reader's tests and its benchmark.
#include <QByteArray>

namespace hostiledata {

// A buildings list of `rows` short rows, each with its own type.
inline QByteArray buildingRows(int rows)
{
    QByteArray xml("<datagen>\n<buildings>\n");
    xml.reserve(rows * 48 + 64);
    for (int i = 0; i < rows; ++i)
        xml += "<building type=\"B" + QByteArray::number(i) + "\" sv=\"" + QByteArray::number(100 + i % 900)
               + "\"/>\n";
    xml += "</buildings>\n</datagen>\n";
    return xml;
}

// A buildings list of `rows` rows with every attribute a building has, each with its own type
// (about 120 bytes a row).
inline QByteArray fullBuildingRows(int rows)
{
    QByteArray xml("<datagen>\n<buildings>\n");
    xml.reserve(rows * 128 + 64);
    for (int i = 0; i < rows; ++i)
        xml += "<building type=\"Building-" + QByteArray::number(i).rightJustified(6, '0') + "\" sv=\""
               + QByteArray::number(1000 + i % 9000)
               + "\" size=\"100\" onroad=\"true\" isfarm=\"false\" placement=\"any\" distance=\"12\" "
                 "densepack=\"false\"/>\n";
    xml += "</buildings>\n</datagen>\n";
    return xml;
}

// One option list whose single attribute is `bytes` long.
inline QByteArray oneLargeAttribute(qsizetype bytes)
{
    return QByteArray("<datagen><quirks options=\"") + QByteArray(bytes, 'q') + QByteArray("\"/></datagen>");
}

// One building type of `chars` characters: the reader copies a type into seven keys.
inline QByteArray oneLargeType(qsizetype chars)
{
    return QByteArray("<datagen><buildings><building type=\"") + QByteArray(chars, 'T')
           + QByteArray("\" sv=\"10\"/></buildings></datagen>");
}

// Races nested `depth` deep around `cultures` cultures: every race lists the cultures below it.
inline QByteArray nestedRaces(int depth, int cultures)
{
    QByteArray xml("<datagen><races>");
    for (int i = 0; i < depth; ++i)
        xml += "<race name=\"r" + QByteArray::number(i) + "\" chance=\"1\">";
    for (int i = 0; i < cultures; ++i)
        xml += "<culture name=\"c" + QByteArray::number(i) + "\" chance=\"1\"/>";
    for (int i = 0; i < depth; ++i)
        xml += "</race>";
    xml += "</races></datagen>";
    return xml;
}

} // namespace hostiledata
