/*
 * Builds paths from the fixtures directory fixed at build time, reads fixtures whole, and empties
 * the process-wide tables that tests load.
 */
#include "TestSupport.h"

#include <QFile>

#include "model/GeneratorData.h"
#include "model/LineSetting.h"
#include "model/MapItem.h"
#include "model/MapItemSetting.h"
#include "model/TextSetting.h"
#include "model/TextureSetting.h"

namespace testsupport {

QString fixturePath(const QString& name)
{
    return QStringLiteral(TS_FIXTURES_DIR) + QLatin1Char('/') + name;
}

QByteArray readFixture(const QString& name)
{
    QFile f(fixturePath(name));
    // A missing or unreadable fixture gives an empty array, the same as an empty file.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

QString resourcePath(const QString& name)
{
    // The literals join at compile time; the resources lie two directories above the fixtures.
    return QStringLiteral(TS_FIXTURES_DIR "/../../resources/") + name;
}

void resetTables()
{
    mapgen::model::TextureSetting::resetForTests();
    mapgen::model::LineSetting::resetForTests();
    mapgen::model::TextSetting::resetForTests();
    mapgen::model::MapItemSetting::resetForTests();
    mapgen::model::GeneratorData::reset();
    mapgen::MapItem::resetStatics();
}

} // namespace testsupport
