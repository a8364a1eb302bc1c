#pragma once
// XML that costs a reader far more than its size: many attributes on one element, elements
// nested deep, and the documents of each reader that carry them. Made on the fly (never stored
// big); shared by the readers' tests and the benchmark.
#include <QByteArray>

namespace hostilexml {

// `count` attributes ` a0="0" a1="0" ...`, each name its own.
inline QByteArray attributes(qsizetype count)
{
    QByteArray out;
    out.reserve(count * 13);
    for (qsizetype i = 0; i < count; ++i)
        out += " a" + QByteArray::number(i) + "=\"0\"";
    return out;
}

// `depth` elements nested in each other, then closed again.
inline QByteArray nested(qsizetype depth, const QByteArray& name = "x")
{
    return ("<" + name + ">").repeated(depth) + ("</" + name + ">").repeated(depth);
}

// A city map of 4 x 3 cells holding `body`.
inline QByteArray mapFile(const QByteArray& body)
{
    return "<townsketcher-map title=\"t\" hex-width=\"40\" hex-height=\"36\" num-hexes-wide=\"4\" "
           "num-hexes-high=\"3\">\n"
        + body + "\n</townsketcher-map>\n";
}

// A city map whose one line carries `extra` attributes besides its own.
inline QByteArray mapFileLineWithAttributes(qsizetype extra)
{
    return mapFile("<line id-type=\"Road\" tags=\"\" texture=\"\" color=\"-16777216\" width=\"1.0\" "
                   "creation-style=\"BASIC\" style=\"SOLID\" snap-to-vertex=\"false\" hash-inverted=\"false\""
        + attributes(extra) + ">\n<point x=\"1\" y=\"2\"/>\n</line>");
}

// Generator data whose one building carries `extra` attributes besides its own.
inline QByteArray generatorDataBuildingWithAttributes(qsizetype extra)
{
    return "<datagen>\n<buildings>\n<building type=\"Inn\" sv=\"2000\"" + attributes(extra)
        + "/>\n</buildings>\n</datagen>\n";
}

// A world design of 2 x 1 cells whose "hexdata" carries `extra` attributes besides its own.
inline QByteArray designHexdataWithAttributes(qsizetype extra)
{
    return "<worldmap version=\"0.3\">\n  <hexdata width=\"2\" height=\"1\"" + attributes(extra)
        + ">\n    <hex type=\"Ocean\" x=\"0\" y=\"0\"/>\n    <hex type=\"Hills\" x=\"1\" y=\"0\"/>\n"
          "  </hexdata>\n</worldmap>\n";
}

// A world design of 2 x 1 cells whose "hexdata" holds `content` before its cells.
inline QByteArray designWith(const QByteArray& content)
{
    return "<worldmap version=\"0.3\">\n  <hexdata width=\"2\" height=\"1\">\n" + content
        + "\n    <hex type=\"Ocean\" x=\"0\" y=\"0\"/>\n    <hex type=\"Hills\" x=\"1\" y=\"0\"/>\n"
          "  </hexdata>\n</worldmap>\n";
}

// The same with `depth` nested elements before its cells.
inline QByteArray designWithNesting(qsizetype depth)
{
    return designWith(nested(depth));
}

} // namespace hostilexml
