// The map-item catalogue's settings text with many entries, shared by the large-catalogue
// benchmark and the hostile map-file test.
#pragma once

#include <QString>
#include <QStringList>

namespace benchfixture {

// n entries whose keys come in a scattered order, so that a sorted table has to move entries around.
inline QString catalogue(int n)
{
    QStringList names;
    QString body;
    for (int i = 0; i < n; ++i) {
        const QString key = QStringLiteral("Item-%1").arg((i * 7919) % n, 6, 10, QLatin1Char('0'));
        names << key;
        body += key + QStringLiteral(".name=") + key + QStringLiteral("\n") + key + QStringLiteral(".tags=building\n") + key
            + QStringLiteral(".file=resources/buildings/none.png\n") + key + QStringLiteral(".attribution=\n");
    }
    return QStringLiteral("mapitems=") + names.join(QLatin1Char('\t')) + QStringLiteral("\n") + body;
}

} // namespace benchfixture
