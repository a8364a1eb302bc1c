#pragma once
// What the generator data's reader and its queries share: the table in force and the names of
// a building's attributes. Only GeneratorData.cpp and GeneratorDataReader.cpp include it.
#include "model/GeneratorData.h"

#include <QStringList>

#include <memory>
#include <mutex>
#include <optional>

namespace mapgen::model::generatordata {

// ---------------------------------------------------------------------------------------------
// Process-wide state. The table is replaced as a whole, so a reader never sees half a reading.

struct State {
    std::mutex mutex;
    std::shared_ptr<const GeneratorData::Table> table = std::make_shared<GeneratorData::Table>();
    std::optional<QString> filename;
    GeneratorData::CatalogueNameLookup catalogue;
};

State& state();
std::shared_ptr<const GeneratorData::Table> snapshot();

inline const QStringList kBuildingAttributes = {
    QStringLiteral("sv"),        QStringLiteral("size"),      QStringLiteral("onroad"),
    QStringLiteral("isfarm"),    QStringLiteral("placement"), QStringLiteral("distance"),
    QStringLiteral("densepack"),
};

} // namespace mapgen::model::generatordata
