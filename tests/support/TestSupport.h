#pragma once
// Helpers shared by every suite: fixtures, packaged resources and a random source guard.
#include <QByteArray>
#include <QString>
#include <memory>

#include "compat/Random.h"

namespace testsupport {

QString fixturePath(const QString& name);
QByteArray readFixture(const QString& name);
// A file of the packaged resources, as it stands in the source tree.
QString resourcePath(const QString& name);

// Empties the process-wide tables a test may have loaded: the four style tables, the generator
// data and the map items' ids.
void resetTables();

// Installs a random source for the lifetime of the guard and restores the previous one.
class RandomGuard {
public:
    explicit RandomGuard(std::shared_ptr<compat::RandomSource> source)
        : previous_(compat::randomSource())
    {
        compat::setRandomSource(std::move(source));
    }
    ~RandomGuard() { compat::setRandomSource(previous_); }
    RandomGuard(const RandomGuard&) = delete;
    RandomGuard& operator=(const RandomGuard&) = delete;

private:
    std::shared_ptr<compat::RandomSource> previous_;
};

} // namespace testsupport
