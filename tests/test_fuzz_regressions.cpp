// Replays the fuzz inputs through the entry functions the fuzz programs use: every seed must be
// read as valid, and every input that once crashed, hung or broke an invariant must now be either
// read or refused with the reader's own error.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <iostream>

#include "FuzzEntries.h"
#include "TestSupport.h"

namespace fuzzentry {
void PrintTo(const Target& target, std::ostream* out)
{
    *out << target.name;
}
} // namespace fuzzentry

namespace {

constexpr qint64 kHangMilliseconds = 10000;

QStringList inputFiles(const QString& folder)
{
    QStringList out;
    const QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name))
        out << dir.filePath(name);
    return out;
}

QByteArray readAll(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        ADD_FAILURE() << "cannot open " << path.toStdString();
    return file.readAll();
}

class FuzzInputs : public ::testing::TestWithParam<fuzzentry::Target> {};

TEST_P(FuzzInputs, SeedsAreReadAsValid)
{
    const auto& target = GetParam();
    const QStringList files = inputFiles(QStringLiteral(TS_FUZZ_CORPUS_DIR "/") + QLatin1String(target.name));
    ASSERT_FALSE(files.isEmpty()) << "no seed corpus for " << target.name;
    for (const QString& file : files) {
        SCOPED_TRACE(file.toStdString());
        fuzzentry::Outcome outcome = fuzzentry::Outcome::Refused;
        EXPECT_NO_THROW(outcome = target.entry(readAll(file)));
        EXPECT_EQ(outcome, fuzzentry::Outcome::Accepted) << fuzzentry::lastRefusal();
    }
}

TEST_P(FuzzInputs, FoundInputsAreReadOrRefused)
{
    const auto& target = GetParam();
    const QString folder = testsupport::fixturePath(QStringLiteral("fuzz-regressions/") + QLatin1String(target.name));
    ASSERT_TRUE(QDir(folder).exists()) << folder.toStdString();
    for (const QString& file : inputFiles(folder)) {
        SCOPED_TRACE(file.toStdString());
        const QByteArray bytes = readAll(file);
        QElapsedTimer clock;
        clock.start();
        fuzzentry::Outcome outcome = fuzzentry::Outcome::Refused;
        EXPECT_NO_THROW(outcome = target.entry(bytes));
        std::cout << QFileInfo(file).fileName().toStdString() << ": "
                  << (outcome == fuzzentry::Outcome::Accepted ? "read" : "refused: " + fuzzentry::lastRefusal())
                  << std::endl;
        // The fuzz programs count an input that takes longer as a hang.
        EXPECT_LT(clock.elapsed(), kHangMilliseconds);
    }
}

INSTANTIATE_TEST_SUITE_P(Readers, FuzzInputs, ::testing::ValuesIn(fuzzentry::targets()),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
