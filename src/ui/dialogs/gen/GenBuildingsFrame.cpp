/*
 * Builds the "Generate Buildings" table and turns it into the building phase's settings. The
 * constructor makes the table and its header with the "Mark All" box. It then adds one row per
 * generator-data building type whose "sv" is a usable number, and rows that share the leftover
 * population among the remaining building names. Each row's eight widgets are appended in the same
 * order to eight parallel lists, so index i in every list is the same table row. settings() walks
 * those lists by index, and generate() hands the resulting map to BuildingGenerator through
 * runPhase.
 */
#include "dialogs/gen/GenBuildingsFrame.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <optional>

#include "canvas/CityMapPanel.h"
#include "city/BuildingGenerator.h"
#include "city/CityGenContext.h"
#include "compat/IntMath.h"
#include "compat/NumberText.h"
#include "compat/Random.h"
#include "model/GeneratorData.h"
#include "model/MapItemSetting.h"

namespace mapgen {

namespace {

// Looks the name up as a Latin-1 key; a missing key gives no value rather than a default string.
std::optional<QString> param(const std::map<QString, QString>& params, const char* name)
{
    const auto it = params.find(QString::fromLatin1(name));
    if (it == params.end())
        return std::nullopt;
    return it->second;
}

// Case-insensitive, so "True" and "TRUE" count as true; a missing value or any other text, such as
// "yes" or "1", counts as false.
bool isTrue(const std::optional<QString>& text)
{
    return text && text->compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0;
}

// A decimal integer of the generator data; none when missing or unreadable.
std::optional<int> wholeNumber(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    try {
        return compat::parseInt(*text);
    } catch (const compat::NumberFormatException&) {
        return std::nullopt;
    }
}

// The box has no parent yet; it gets one when the row is added to the table's layout.
QCheckBox* makeCheck(bool on)
{
    auto* box = new QCheckBox;
    box->setChecked(on);
    return box;
}

} // namespace

// Spelt out: the generator's constants live in another file, whose statics may not be set yet.
const QStringList GenBuildingsFrame::PLACEMENTS = {QStringLiteral("No Restrictions"), QStringLiteral("Near Center"),
                                                   QStringLiteral("Away From Center")};

QList<GenBuildingsFrame::MapItemComboBoxItem> GenBuildingsFrame::catalogueItems()
{
    QList<MapItemComboBoxItem> items;
    // The display text falls back to the key when the catalogue entry is null.
    for (const auto& [key, entry] : model::MapItemSetting::mapItems())
        items.append({key, entry ? entry->getName() : key});
    return items;
}

QComboBox* GenBuildingsFrame::makeCatalogueChoice()
{
    auto* box = new QComboBox;
    // Each item keeps its key as item data, which createRow looks up with findData and settings
    // reads back with currentData.
    for (const auto& item : catalogueItems())
        box->addItem(item.display, item.key);
    return box;
}

GenBuildingsFrame::GenBuildingsFrame(CityMapPanel* panel)
    : GenFrame(panel, QStringLiteral("Generate Buildings"), QStringLiteral("<html>Pick the buildings.</html>"))
{
    // makeTable sets addRowButton and createHeaderRow sets allDenseCB, so both calls must come
    // before the connects below.
    table = makeTable(&addRowButton);
    createHeaderRow(table);

    connect(addRowButton, &QPushButton::clicked, this, &GenBuildingsFrame::addRow);
    connect(allDenseCB, &QCheckBox::toggled, this, &GenBuildingsFrame::markAll);

    // Rows from the generator data: a type without "sv" gets no row but still counts towards
    // the six people per building type that the remaining houses leave out.
    const int P = mapPanel ? mapPanel->getPopulation() : 10000;
    int used = 0;
    if (const auto buildings = model::GeneratorData::getBuildings()) {
        for (const auto& building : *buildings) {
            const auto& params = building.params;
            if (params.find(QStringLiteral("sv")) == params.end()) {
                used += 6;
                continue;
            }
            // An "sv" of 0 or one that is no number would ask for billions of buildings: the
            // type is treated as having none.
            const auto sv = wholeNumber(param(params, "sv"));
            if (!sv || *sv == 0) {
                used += 6;
                continue;
            }
            // Adding 0.4 before truncating rounds up from .6: with P = 10000 and sv = 500, 20.4
            // gives 20; with sv = 600, 16.67 + 0.4 gives 17.
            int count = compat::jtrunc(static_cast<double>(P) / *sv + 0.4);
            // Above 15 the count moves up or down by at most a tenth of itself, using integer
            // division. With count 20, d = trunc(2 * r1) is 0 or 1, so the row gets 19, 20 or 21.
            if (count > 15) {
                const double r1 = compat::mathRandom();
                const double r2 = compat::mathRandom();
                const int d = compat::jtrunc((count / 10) * r1);
                count = r2 > 0.5 ? compat::wrapAdd(count, d) : compat::wrapAdd(count, -d);
            }
            createRow(building.type, count, &params);
            used += 6;
        }
    }
    // Each type costs six people whether or not it got a row. With P = 10000 and ten types, (10000
    // - 60) / 6 gives 1656 buildings left; the result is clamped at zero when the types use more
    // than the population.
    const int remaining = std::max(0, compat::wrapAdd(P, -used) / 6);
    const QStringList names = model::GeneratorData::getRemainingBuildings();
    // Each remaining name gets an equal share, rounded down: 1656 over four names gives 414 each.
    // With no names, no row is added and the division never runs.
    for (const QString& name : names)
        createRow(name, remaining / static_cast<int>(names.size()), nullptr);
    // The column widths are fitted once, after all the initial rows exist.
    fitTable();
}

void GenBuildingsFrame::createHeaderRow(QGridLayout* panel)
{
    const QStringList titles = {QStringLiteral("Building Type"), QStringLiteral("Size (% of image)"),
                                QStringLiteral("On Road"),       QStringLiteral("Farm?"),
                                QStringLiteral("Placement"),     QStringLiteral("Allowed Distance")};
    // The six plain headers take columns 0 to 5, and the dense-packed and count headers follow.
    // This matches the eight cells that createRow appends.
    int column = addHeaderLabels(panel, titles);
    auto* dense = new QWidget;
    auto* denseLayout = new QVBoxLayout(dense);
    denseLayout->setContentsMargins(0, 0, 0, 0);
    denseLayout->addWidget(new QLabel(QStringLiteral("Dense Packed?")));
    allDenseCB = new QCheckBox(QStringLiteral("Mark All"));
    denseLayout->addWidget(allDenseCB);
    panel->addWidget(dense, 0, column++);
    panel->addWidget(new QLabel(QStringLiteral("# Buildings")), 0, column);
}

void GenBuildingsFrame::createRow(const QString& type, int count, const std::map<QString, QString>* params)
{
    auto* box = makeCatalogueChoice();
    // A type that is not a catalogue key makes findData return -1, and the row then shows the
    // first item.
    const int found = box->findData(type);
    box->setCurrentIndex(found >= 0 ? found : 0);

    // These defaults apply in full only to rows without parameters. With parameters, a missing
    // "onroad" gives an unchecked box instead of the default checked one, while a missing or
    // unreadable "size" or "distance" keeps 100 or 12.
    int size = 100;
    bool onRoad = true;
    bool isFarm = false;
    QString placement = PLACEMENTS.first();
    int distance = 12;
    bool dense = false;
    if (params) {
        size = wholeNumber(param(*params, "size")).value_or(size);
        onRoad = isTrue(param(*params, "onroad"));
        isFarm = isTrue(param(*params, "isfarm"));
        const auto where = param(*params, "placement");
        // A missing placement, or any text other than "near" or "away", keeps "No Restrictions".
        if (where == QStringLiteral("near"))
            placement = PLACEMENTS[1];
        else if (where == QStringLiteral("away"))
            placement = PLACEMENTS[2];
        distance = wholeNumber(param(*params, "distance")).value_or(distance);
        dense = isTrue(param(*params, "densepack"));
    }

    // The spinner ranges clamp the data: a size of 20000 shows as 10000, and a count above 100000
    // shows as 100000.
    auto* sizeSpinner = makeSpinner(size, 0, 10000);
    auto* onRoadBox = makeCheck(onRoad);
    auto* farmBox = makeCheck(isFarm);
    auto* placementChoice = makeChoice(PLACEMENTS, placement);
    auto* distanceSpinner = makeSpinner(distance, 0, 1000);
    auto* denseBox = makeCheck(dense);
    auto* countSpinner = makeSpinner(count, 0, 100000);

    // All eight lists grow together; settings and the per-row accessors rely on each list holding
    // exactly one entry per row.
    buildingboxes.append(box);
    sizeSpinners.append(sizeSpinner);
    isOnRoadBoxes.append(onRoadBox);
    isFarmBoxes.append(farmBox);
    placementBoxes.append(placementChoice);
    distanceSpinners.append(distanceSpinner);
    isDenseBoxes.append(denseBox);
    numBuildingSpinners.append(countSpinner);

    appendTableRow({box, sizeSpinner, onRoadBox, farmBox, placementChoice, distanceSpinner, denseBox, countSpinner});
}

void GenBuildingsFrame::addRow()
{
    createRow(QString(), 0, nullptr);
    // numrows counts rows added with "Add Row" on top of its start value of 6; it is separate from
    // rowCount.
    ++numrows;
    refitAfterAddedRow();
}

void GenBuildingsFrame::markAll()
{
    const bool on = allDenseCB->isChecked();
    // Checking the row boxes triggers no further markAll, because only the header box is
    // connected.
    for (QCheckBox* box : isDenseBoxes)
        box->setChecked(on);
}

BuildingSettingsMap GenBuildingsFrame::settings() const
{
    BuildingSettingsMap map;
    for (int i = 0; i < rowCount(); ++i) {
        // The row's catalogue key comes from the item data, not from the shown name.
        const QString key = buildingboxes[i]->currentData().toString();
        const int count = numBuildingSpinners[i]->value();
        // Rows with the same count and key produce the same map key, so the later row overwrites
        // the earlier one.
        map[buildingSettingKey(count, key)] =
            BuildingSetting(key, count, sizeSpinners[i]->value(), isFarmBoxes[i]->isChecked(),
                            isOnRoadBoxes[i]->isChecked(), isDenseBoxes[i]->isChecked(),
                            placementBoxes[i]->currentText(), distanceSpinners[i]->value());
    }
    return map;
}

void GenBuildingsFrame::generate()
{
    // The settings are read now, while the widgets still exist, and copied into the phase, because
    // runPhase closes and then deletes this window.
    const BuildingSettingsMap rows = settings();
    runPhase(QStringLiteral("Generating the buildings..."),
             [rows](CityGenContext& ctx) { BuildingGenerator(ctx).generateBuildings(rows); });
}

} // namespace mapgen
