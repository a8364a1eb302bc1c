#include "TestSupport.h"

#include <QFile>

namespace testsupport {

QString fixturePath(const QString& name)
{
    return QStringLiteral(TS_FIXTURES_DIR) + QLatin1Char('/') + name;
}

QByteArray readFixture(const QString& name)
{
    QFile f(fixturePath(name));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

QString resourcePath(const QString& name)
{
    return QStringLiteral(TS_FIXTURES_DIR "/../../resources/") + name;
}

} // namespace testsupport
