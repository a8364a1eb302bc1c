#pragma once
// What every city-generator suite needs: a reporter that records what the generator tells its
// caller, random sources that count their draws, and loaders of the packaged tables.
#include <QFile>
#include <QImage>
#include <QString>
#include <QStringList>
#include <atomic>
#include <cstdint>
#include <memory>
#include <stdexcept>

#include "city/CityGenReporter.h"
#include "compat/Properties.h"
#include "compat/Random.h"
#include "model/GeneratorData.h"
#include "model/LineSetting.h"
#include "model/MapItemSetting.h"
#include "TestSupport.h"

namespace cityfixture {

// Records every call; message titles and texts stand at the same index.
class RecordingReporter : public mapgen::CityGenReporter {
public:
    QStringList titles;
    QStringList texts;
    QStringList reopened; // the lines the highway dialog was re-opened with
    int progressStarts = 0;
    int progressEnds = 0;
    int lastProgress = -1;
    int repaints = 0;

    // Each message as "title|text".
    QStringList messages() const
    {
        QStringList out;
        for (qsizetype i = 0; i < titles.size(); ++i)
            out << titles[i] + QLatin1Char('|') + texts[i];
        return out;
    }

    void message(const QString& title, const QString& text) override
    {
        titles.append(title);
        texts.append(text);
    }
    void reopenMainRoadsDialog(const QString& line) override { reopened.append(line); }
    void progressStart(int, const QString&) override { ++progressStarts; }
    void progressUpdate(int value, const QString&) override { lastProgress = value; }
    void progressEnd() override { ++progressEnds; }
    void repaint() override { ++repaints; }
};

// The same value for every draw. Counted atomically: a phase may draw from a worker.
class ConstantRandom : public compat::RandomSource {
public:
    explicit ConstantRandom(double v) : v_(v) {}
    double nextDouble() override
    {
        ++draws;
        return v_;
    }
    std::atomic<long> draws{0};

private:
    double v_;
};

// A seeded source that counts its draws.
class CountingRandom : public compat::RandomSource {
public:
    explicit CountingRandom(uint64_t seed) : inner_(seed) {}
    double nextDouble() override
    {
        ++draws;
        return inner_.nextDouble();
    }
    std::atomic<long> draws{0};

private:
    compat::SeededRandom inner_;
};

inline QByteArray readResource(const QString& name)
{
    QFile file(testsupport::resourcePath(name));
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("packaged resource missing: " + name.toStdString());
    return file.readAll();
}

inline void loadPackagedLineTypes()
{
    mapgen::model::LineSetting::parseSettings(
        compat::Properties::fromLatin1(readResource(QStringLiteral("city-linesettings.properties"))), true);
}

// The packaged catalogue, its images drawn at build time and embedded.
inline void loadPackagedCatalogue()
{
    QFile file(QStringLiteral(":/mapgen/city-mapitems.properties"));
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("the map-item catalogue is not packaged");
    mapgen::model::MapItemSetting::parseSettings(compat::Properties::fromLatin1(file.readAll()), QString(), true);
}

inline void loadPackagedGeneratorData()
{
    mapgen::model::GeneratorData::reset();
    mapgen::model::GeneratorData::parseFile(
        testsupport::resourcePath(QStringLiteral("city-medieval-gensettings.properties")));
}

// Everything the one-step city reads: line types, catalogue and generator data.
inline void loadPackagedTables()
{
    loadPackagedLineTypes();
    loadPackagedCatalogue();
    loadPackagedGeneratorData();
}

// One hand-made catalogue entry with the given image.
inline void putCatalogueEntry(const QString& key, const QString& tags, const QImage& image)
{
    using mapgen::model::MapItemSetting;
    MapItemSetting::mapItems().put(key, std::make_shared<MapItemSetting>(key, key, tags, QString(), QString(),
                                                                         QString(), QString(), image, QImage(),
                                                                         QImage()));
}

} // namespace cityfixture
