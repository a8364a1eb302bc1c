// The seven generation windows of the city canvas: their texts, defaults (partly drawn at random
// when they open) and ranges, the building and vegetation tables, and a city built phase by phase
// through them on the worker, every phase leaving the undo entries it leaves in a city made in
// one step, and failures leaving no trace.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTest>
#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

#include "app/EditorWindow.h"
#include "app/Townsketcher.h"
#include "canvas/CityMapPanel.h"
#include "city/CityGenContext.h"
#include "city/CityGenReporter.h"
#include "city/CityGeneration.h"
#include "compat/Random.h"
#include "dialogs/gen/GenBuildingsFrame.h"
#include "dialogs/gen/GenHarborFrame.h"
#include "dialogs/gen/GenMainRoadsFrame.h"
#include "dialogs/gen/GenRiverFrame.h"
#include "dialogs/gen/GenStreetsFrame.h"
#include "dialogs/gen/GenVegetationFrame.h"
#include "dialogs/gen/GenWallFrame.h"
#include "dialogs/gen/PhaseJob.h"
#include "dialogs/ProgressWindow.h"
#include "model/GeneratorData.h"
#include "model/LineSetting.h"
#include "model/MapData.h"
#include "model/MapItemSetting.h"
#include "model/UndoActionGroup.h"
#include "util/ColorChooser.h"
#include "util/ScrollWheelGuard.h"
#include "util/TableScrollArea.h"
#include "util/TableSizer.h"
#include "CityTestSupport.h"
#include "TestSupport.h"
#include "test_city_invariants_check.h"
#include "test_ui_real_fields.h"
#include "test_ui_shell_support.h"

using namespace mapgen;
using shelltest::ShellGuard;
using shelltest::startApp;
using shelltest::waitFor;
using shelltest::wheelDown;

namespace {

// Looks up the frame's widget by its label text and downcasts it. A missing label or a wrong
// widget type records a non-fatal failure and returns null, so callers assert on the pointer
// before using it.
template <typename T>
T* field(const GenFrame& frame, const char* label)
{
    auto* w = dynamic_cast<T*>(frame.fieldFor(QString::fromUtf8(label)));
    if (!w)
        ADD_FAILURE() << "no field " << label;
    return w;
}

// A blank city opened in the editor window the way "Create a New Blank City" opens it.
CityMapPanel* openBlankCity(int wide, int high, int population)
{
    Townsketcher* app = startApp();
    NewCityOptions options;
    // With complete false, only the blank map is made and no phases run. The 10 is the hex size.
    options.complete = false;
    options.width = wide;
    options.height = high;
    options.hexSize = 10;
    NewCityJob* job = app->startNewCity(options);
    // Returns null if the new-city job does not finish within waitFor's wait. Callers assert on
    // the canvas.
    if (!waitFor([&] { return job->isFinished(); }))
        return nullptr;
    CityMapPanel* canvas = app->getCanvas();
    // The population is set after the city opens. The generation windows read it for their
    // defaults; for example, 10000 gives 10000 / 100 = 100 buildings in the building table test.
    if (canvas)
        canvas->setPopulation(population);
    return canvas;
}

// Presses Generate and waits for the phase to end; true when it left an undo step.
bool generate(GenFrame* frame)
{
    CityMapPanel* canvas = frame->getMapPanel();
    bool committed = false;
    frame->getGenerateButton()->click();
    // If no job is running right after the click, the phase was refused or never started, and the
    // result is false.
    PhaseJob* job = PhaseJob::running(canvas);
    if (!job)
        return false;
    // The finished signal's flag says whether the phase left an undo step. It is captured by
    // reference while the job is waited on below.
    QObject::connect(job, &PhaseJob::finished, [&](bool c) { committed = c; });
    // This is an EXPECT rather than an ASSERT, so a timeout still returns and the caller sees the
    // flag's last value.
    EXPECT_TRUE(waitFor([&] { return !PhaseJob::running(canvas); }));
    return committed;
}

// What undo must bring back: the content lists (by identity), the centre and the history mark.
struct DocumentState {
    // The lists hold shared pointers, so comparing them compares record identity, not
    // equal-looking copies.
    QList<LinePtr> lines;
    QList<ContourPtr> contours;
    QList<MapItemPtr> items;
    QList<TextPtr> texts;
    OptionalPoint centre;
    // The undo stack's current mark and the number of notes are captured too. sameContent ignores
    // them, so tests check both separately where they matter.
    int mark = 0;
    size_t notes = 0;

    static DocumentState of(MapData& d)
    {
        return {d.getLinesx(), d.getContoursx(), d.getMapItemsx(), d.getTextsx(), d.getIntersectionPt(),
                d.getUndoStack().getCurrentMark(), d.getNotesMap().size()};
    }
    bool sameContent(const DocumentState& o) const
    {
        return lines == o.lines && contours == o.contours && items == o.items && texts == o.texts
               && centre == o.centre;
    }
};

// Places in one of the document's lists, as "3" or "3-5" for a run.
QString placesIn(const QList<qsizetype>& places)
{
    QStringList runs;
    // This collapses consecutive positions into runs. For example, 3, 4, 5, 8 gives "3-5,8". A
    // record missing from the document is shown at position -1, because indexOf returns -1.
    for (qsizetype i = 0; i < places.size();) {
        qsizetype j = i;
        while (j + 1 < places.size() && places[j + 1] == places[j] + 1)
            ++j;
        runs << (j == i ? QString::number(places[i]) : QStringLiteral("%1-%2").arg(places[i]).arg(places[j]));
        i = j + 1;
    }
    return runs.join(QLatin1Char(','));
}

// An entry's object in words, naming a record by its place in the document.
QString nameOf(const model::UndoValue& value, MapData& d)
{
    const auto place = [](const auto& list, const auto& record) { return list.indexOf(record); };
    const auto places = [&](const auto& list, const auto& records) {
        QList<qsizetype> out;
        for (const auto& r : records)
            out << list.indexOf(r);
        return placesIn(out);
    };
    // An empty point prints as "no point". Any other point prints its coordinates.
    if (const auto* p = std::get_if<Point>(&value))
        return *p ? QStringLiteral("(%1, %2)").arg((*p)->x()).arg((*p)->y()) : QStringLiteral("no point");
    if (const auto* l = std::get_if<LinePtr>(&value))
        return QStringLiteral("line ") + QString::number(place(d.getLinesx(), *l));
    if (const auto* c = std::get_if<ContourPtr>(&value))
        return QStringLiteral("shape ") + QString::number(place(d.getContoursx(), *c));
    if (const auto* m = std::get_if<MapItemPtr>(&value))
        return QStringLiteral("item ") + QString::number(place(d.getMapItemsx(), *m));
    if (const auto* ls = std::get_if<QList<LinePtr>>(&value))
        return QStringLiteral("lines ") + places(d.getLinesx(), *ls);
    if (const auto* ms = std::get_if<QList<MapItemPtr>>(&value))
        return QStringLiteral("items ") + places(d.getMapItemsx(), *ms);
    // An absent value gives an empty string. Any other kind prints only as "a value", so two
    // entries that differ only in such values describe alike.
    return model::isAbsent(value) ? QString() : QStringLiteral("a value");
}

// History entries in words, one line each ("ADD CONTOUR_PT (3, 4) of shape 2").
QStringList describe(const QList<model::UndoActionPtr>& entries, MapData& d)
{
    QStringList out;
    for (const auto& e : entries) {
        // A group is summarized by its size alone, so the entries inside it are not compared.
        if (!e) {
            out << QStringLiteral("an empty step");
        } else if (const auto* group = dynamic_cast<const model::UndoActionGroup*>(e.get())) {
            out << QStringLiteral("a group of %1").arg(group->getActions().size());
        } else {
            // Entries are compared through these words because the expected entries are built
            // fresh. Comparing the entry pointers themselves would always differ.
            QString line = model::UndoAction::actionName(e->getAction()) + QLatin1Char(' ')
                           + model::UndoAction::thingName(e->getThing()) + QLatin1Char(' ')
                           + nameOf(e->getObject(), d);
            if (!model::isAbsent(e->getParent()))
                line += QStringLiteral(" of ") + nameOf(e->getParent(), d);
            out << line;
        }
    }
    return out;
}

// The entries a phase records for what it added (the records that `after` holds beyond `before`
// in the document's lists): a rollup or a list added at once is one entry, every other addition
// its own.
QList<model::UndoActionPtr> entriesOfPhase(const std::string& phase, const DocumentState& before,
                                           const DocumentState& after)
{
    using Thing = model::UndoAction::Thing;
    QList<model::UndoActionPtr> out;
    // Builds an ADD entry with empty middle values and an optional parent, matching how the phases
    // record an addition.
    const auto add = [&](Thing thing, model::UndoValue object, model::UndoValue parent = {}) {
        out << std::make_shared<model::UndoAction>(model::UndoAction::Action::ADD, thing, std::move(object),
                                                   model::UndoValue{}, model::UndoValue{}, std::move(parent));
    };
    // New records are those past the old length, which assumes a phase only appends. For example,
    // 5 lines before and 8 after gives the last 3.
    const QList<LinePtr> lines = after.lines.mid(before.lines.size());
    const QList<ContourPtr> shapes = after.contours.mid(before.contours.size());
    const QList<MapItemPtr> items = after.items.mid(before.items.size());
    if (phase == "land") {
        // Its corners go straight into the shape.
        for (const auto& shape : shapes)
            add(Thing::CONTOUR, shape);
    } else if (phase == "coast" || phase == "river") {
        // Each outline point is added to the shape through the document, then the shape.
        for (const auto& shape : shapes) {
            // Each point is one CONTOUR_PT entry with the shape as its parent. The shape's own
            // CONTOUR entry follows them.
            for (const Point& p : shape->getPoints())
                add(Thing::CONTOUR_PT, p, shape);
            add(Thing::CONTOUR, shape);
        }
    } else if (phase == "highways" || phase == "streets") {
        // All new lines of the phase go into a single LINE_GROUP entry, however many there are.
        add(Thing::LINE_GROUP, lines);
    } else if (phase == "wall") {
        // Towers and gates in one rollup, then the wall line.
        add(Thing::MAPITEM_GROUP, items);
        // Each new wall line gets its own entry after the rollup, so the wall step's first undo
        // removes a line and keeps the towers.
        for (const auto& line : lines)
            add(Thing::LINE, line);
    } else if (phase == "buildings") {
        add(Thing::MAPITEM_GROUP, items);
    } else if (phase == "vegetation") {
        // One entry per plant, so a single undo takes back only the last plant placed.
        for (const auto& item : items)
            add(Thing::MAPITEM, item);
    } else {
        // An unknown phase name fails the test and yields no expected entries.
        ADD_FAILURE() << "no phase " << phase;
    }
    return out;
}

// The menu asks for the city centre before it opens the wall and street windows, which may
// store the highway crossing.
void lookUpCentre(CityMapPanel* canvas)
{
    // Builds a generation context over the canvas data and asks it for the intersection point, as
    // the menu does before opening the wall and street windows.
    TraceReporter reporter;
    CityGenContext ctx(canvas->getData(), reporter);
    ctx.getIntersectionPoint();
}

class GenDialogs : public ::testing::Test {
protected:
    // The packaged tables are loaded fresh for each test. TearDown clears the map items, the
    // generator data and MapItem's statics so that tables altered in one test do not leak into the
    // next.
    void SetUp() override { cityfixture::loadPackagedTables(); }
    void TearDown() override
    {
        model::MapItemSetting::mapItems().clear();
        model::GeneratorData::reset();
        MapItem::resetStatics();
    }
    // The shell guard provides the prompter whose asked list records every box shown.
    ShellGuard guard;
};

} // namespace

TEST_F(GenDialogs, FormWindowsShowTheirTextsChoicesAndFixedDefaults)
{
    CityMapPanel* canvas = openBlankCity(30, 20, 10000);
    ASSERT_NE(canvas, nullptr);

    GenHarborFrame coast(canvas);
    EXPECT_EQ(coast.windowTitle(), "Generate Harbor/Coast");
    EXPECT_TRUE(coast.getTextLabel()->text().startsWith("<html>The program will randomly generate a harbor/coast<br>"));
    auto* from = field<QComboBox>(coast, "From:");
    auto* to = field<QComboBox>(coast, "To:");
    ASSERT_TRUE(from && to);
    // Both directions default to "0". Equal From and To enclose no sea, as the empty-phase test
    // shows.
    EXPECT_EQ(from->currentText(), "0");
    EXPECT_EQ(to->currentText(), "0");
    EXPECT_EQ(from->count(), 9);
    EXPECT_EQ(from->itemText(8), "359");
    auto* concavity = field<QComboBox>(coast, "Concavity:");
    ASSERT_TRUE(concavity);
    EXPECT_EQ(concavity->currentText(), "All Random");
    EXPECT_EQ(concavity->count(), 5);
    auto* beach = field<QSpinBox>(coast, "Border/Beach Width:");
    ASSERT_TRUE(beach);
    EXPECT_EQ(beach->value(), 0);
    EXPECT_EQ(beach->maximum(), 200);
    EXPECT_EQ(beach->singleStep(), 5);
    auto* sea = field<util::ColorChooser>(coast, "Sea Color:");
    auto* sand = field<util::ColorChooser>(coast, "Beach Color:");
    ASSERT_TRUE(sea && sand);
    EXPECT_EQ(sea->getSelectedColor(), QColor(153, 204, 255));
    EXPECT_EQ(sea->getTitle(), "Sea Color");
    EXPECT_EQ(sand->getSelectedColor(), QColor(255, 248, 153));

    // The river window's second argument is put in front of its instructions, followed by a break.
    // The roads window below, given an empty string, starts its label with "<html><br>".
    GenRiverFrame river(canvas, "The ends were bad.");
    EXPECT_EQ(river.windowTitle(), "Generate River");
    EXPECT_EQ(river.getTextLabel()->text(),
              "<html>The ends were bad.<br>Pick the clock positions where the river should lead on/off the map.</html>");
    GenMainRoadsFrame roads(canvas, "");
    EXPECT_EQ(roads.windowTitle(), "Generate Main Roads");
    EXPECT_EQ(roads.getTextLabel()->text(),
              "<html><br>Pick the clock positions of the map where the main roads lead on/off the map.</html>");
    for (const char* label : {"River starts at:", "River ends at:"}) {
        auto* box = field<QComboBox>(river, label);
        ASSERT_TRUE(box);
        EXPECT_EQ(box->currentText(), "Random");
        // There are thirteen choices: "Random" first, then the twelve clock positions from 12:00
        // round to 11:00.
        ASSERT_EQ(box->count(), 13);
        EXPECT_EQ(box->itemText(1), "12:00");
        EXPECT_EQ(box->itemText(12), "11:00");
    }
    for (const char* label : {"Road 1 starts at:", "Road 1 ends at:", "Road 2 starts at:", "Road 2 ends at:"}) {
        auto* box = field<QComboBox>(roads, label);
        ASSERT_TRUE(box);
        EXPECT_EQ(box->currentText(), "Random");
        EXPECT_EQ(box->count(), 13);
    }

    // Real spinners: default, minimum, maximum, step.
    struct Real {
        GenFrame* frame;
        const char* label;
        double value, min, max, step;
    };
    for (const Real& r : {Real{&river, "River Thickness (#Hexes):", 4.0, 0.2, 20.0, 0.2},
                          Real{&river, "Segment Length (#Hexes):", 4.0, 1.0, 10.0, 0.5},
                          Real{&roads, "Street Segment Length (#Hexes):", 4.0, 1.0, 10.0, 0.5}}) {
        auto* s = field<QDoubleSpinBox>(*r.frame, r.label);
        ASSERT_TRUE(s) << r.label;
        EXPECT_DOUBLE_EQ(s->value(), r.value) << r.label;
        EXPECT_DOUBLE_EQ(s->minimum(), r.min) << r.label;
        EXPECT_DOUBLE_EQ(s->maximum(), r.max) << r.label;
        EXPECT_DOUBLE_EQ(s->singleStep(), r.step) << r.label;
    }
    // The straightness field is an integer spinner in both windows, defaulting to 5 within 3 to
    // 100.
    for (GenFrame* f : {static_cast<GenFrame*>(&river), static_cast<GenFrame*>(&roads)}) {
        auto* s = field<QSpinBox>(*f, "Straightness:");
        ASSERT_TRUE(s);
        EXPECT_EQ(s->value(), 5);
        EXPECT_EQ(s->minimum(), 3);
        EXPECT_EQ(s->maximum(), 100);
    }
    EXPECT_EQ(coast.getCancelButton()->text(), "Cancel");
    EXPECT_EQ(coast.getGenerateButton()->text(), "Generate");
}

TEST_F(GenDialogs, RandomDefaultsAreDrawnWhenTheWindowOpens)
{
    CityMapPanel* canvas = openBlankCity(30, 20, 10000);
    ASSERT_NE(canvas, nullptr);
    // Each draw r gives: wall incomplete, irregular, distance; streets with P = 10000.
    struct Case {
        double r;
        int incomplete, irregular, distance;
        int longer, shorter, away, length, skip, variance;
    };
    // The three draws cover the bottom, the middle and the top of the random range, so each
    // defaulted field is checked at both ends and in between.
    for (const Case& c : {Case{0.0, 0, 0, 35, 10, 100, 10, 10, 0, 10},
                          Case{0.999, 99, 19, 44, 12, 149, 14, 14, 9, 19},
                          Case{0.5, 50, 10, 40, 11, 125, 12, 12, 5, 15}}) {
        SCOPED_TRACE(c.r);
        // Every draw from this source returns r. The guard installs it for this iteration only.
        auto source = std::make_shared<cityfixture::ConstantRandom>(c.r);
        testsupport::RandomGuard random(source);
        GenWallFrame wall(canvas);
        EXPECT_EQ(wall.windowTitle(), "Generate Wall");
        EXPECT_EQ(wall.getTextLabel()->text(), "<html>Select details about the wall.</html>");
        auto* incomplete = field<QDoubleSpinBox>(wall, "Incomplete Chance %:");
        auto* irregular = field<QDoubleSpinBox>(wall, "Irregular Chance %:");
        auto* distance = field<QSpinBox>(wall, "Distance from Intersection:");
        ASSERT_TRUE(incomplete && irregular && distance);
        EXPECT_DOUBLE_EQ(incomplete->value(), c.incomplete);
        EXPECT_DOUBLE_EQ(irregular->value(), c.irregular);
        EXPECT_EQ(distance->value(), c.distance);
        EXPECT_DOUBLE_EQ(irregular->singleStep(), 0.5);
        EXPECT_EQ(distance->minimum(), 3);

        GenStreetsFrame streets(canvas);
        EXPECT_EQ(streets.windowTitle(), "Generate Streets");
        const std::pair<const char*, int> expected[] = {{"#Longer Streets:", c.longer},
                                                        {"#Shorter Streets:", c.shorter},
                                                        {"#Streets Away From Intersection:", c.away},
                                                        {"Length of Streets:", c.length},
                                                        {"% Skip Road:", c.skip},
                                                        {"% Hex Randomness:", c.variance}};
        for (const auto& [label, value] : expected) {
            auto* s = field<QSpinBox>(streets, label);
            ASSERT_TRUE(s) << label;
            EXPECT_EQ(s->value(), value) << label;
        }
        EXPECT_EQ(field<QSpinBox>(streets, "#Shorter Streets:")->maximum(), 10000);
        EXPECT_EQ(field<QSpinBox>(streets, "Length of Streets:")->maximum(), 250);
        EXPECT_EQ(field<QComboBox>(streets, "Layout:")->currentText(), "Random");
        EXPECT_EQ(field<QComboBox>(streets, "Is Circular:")->currentText(), "Random");
        EXPECT_DOUBLE_EQ(field<QDoubleSpinBox>(streets, "Street Segment Length (#Hexes):")->value(), 6.0);
        // Nine draws so far: three for the wall, six for the streets.
        EXPECT_EQ(source->draws.load(), 9);
    }
}

TEST_F(GenDialogs, RealFieldsKeepTheValueTypedAndStepByTheirSteps)
{
    CityMapPanel* canvas = openBlankCity(30, 20, 10000);
    ASSERT_NE(canvas, nullptr);
    GenRiverFrame river(canvas, QString());
    GenMainRoadsFrame roads(canvas, QString());
    GenWallFrame wall(canvas);
    GenStreetsFrame streets(canvas);
    // The number of real fields each window exposes to the typed-value check: two for the river
    // and the wall, one for the main roads and the streets.
    EXPECT_EQ(realfields::expectTypedValuesKept(&river, "river"), 2);
    EXPECT_EQ(realfields::expectTypedValuesKept(&roads, "main roads"), 1);
    EXPECT_EQ(realfields::expectTypedValuesKept(&wall, "wall"), 2);
    EXPECT_EQ(realfields::expectTypedValuesKept(&streets, "streets"), 1);

    // Typed 4.25 and left with Tab: Generate reads 4.25; the arrows step by halves from there.
    auto* segment = field<QDoubleSpinBox>(roads, "Street Segment Length (#Hexes):");
    // The typed text is taken when focus leaves the field, so the value reads 4.25 at once. The
    // step of 0.5 then gives 4.75, not a point on the 0.5 grid.
    realfields::typeInto(segment, QStringLiteral("4.25"));
    EXPECT_EQ(segment->value(), 4.25);
    segment->stepBy(1);
    EXPECT_EQ(segment->value(), 4.75);
    // Steps of 0.2 add up in decimal: three from 4.0 give 4.6, not a neighbour of it.
    auto* thickness = field<QDoubleSpinBox>(river, "River Thickness (#Hexes):");
    // Stepping starts from an exact 4.0. Adding 0.2 three times in binary arithmetic could land on
    // a double next to 4.6 rather than on 4.6 itself.
    thickness->setValue(4.0);
    for (int i = 0; i < 3; ++i)
        thickness->stepBy(1);
    EXPECT_EQ(thickness->value(), 4.6);
    EXPECT_EQ(thickness->text(), QStringLiteral("4.6"));
}

TEST_F(GenDialogs, BuildingTableComesFromTheGeneratorDataAndThePopulation)
{
    CityMapPanel* canvas = openBlankCity(30, 20, 10000);
    ASSERT_NE(canvas, nullptr);
    // Only the four building items below are in the catalogue, sorted so that "Aaa-First" comes
    // first.
    model::MapItemSetting::mapItems().clear();
    for (const char* key : {"Aaa-First", "House-A", "House-B", "Inn"})
        cityfixture::putCatalogueEntry(QString::fromLatin1(key), "building", QImage(100, 100, QImage::Format_Mono));
    model::GeneratorData::reset();
    // Tower has no "sv" and Zero an unusable one: no rows, but both count towards the houses.
    model::GeneratorData::parseSettings(R"(<datagen><buildings>
        <building type="Inn" sv="2000" size="120" onroad="TRUE" isfarm="false" placement="near" distance="9" densepack="True"/>
        <building type="Tower" size="50"/>
        <building type="Unknown-Thing" sv="100" placement="away"/>
        <building type="Zero" sv="0"/>
        </buildings><remaining_buildings types="House-A,House-B"/></datagen>)");
    // Unknown-Thing: 10000 / 100 = 100 buildings, more than 15, so d = 10 x 0.5 and 0.9 adds it.
    auto script = std::make_shared<compat::ScriptedRandom>(QList<double>{0.5, 0.9});
    testsupport::RandomGuard random(script);
    GenBuildingsFrame frame(canvas);
    // Both scripted draws must be used up while the window is built.
    EXPECT_EQ(script->remaining(), 0);
    EXPECT_EQ(frame.windowTitle(), "Generate Buildings");
    EXPECT_EQ(frame.getAddRowButton()->text(), "Add Row");
    EXPECT_EQ(frame.getAllDenseCB()->text(), "Mark All");

    struct Row {
        const char* key;
        int count, size;
        bool onRoad, farm;
        const char* placement;
        int distance;
        bool dense;
    };
    // (10000 - 4 x 6) / 6 = 1662 houses, split over the two house types.
    const Row expected[] = {{"Inn", 5, 120, true, false, "Near Center", 9, true},
                            {"Aaa-First", 105, 100, false, false, "Away From Center", 12, false},
                            {"House-A", 831, 100, true, false, "No Restrictions", 12, false},
                            {"House-B", 831, 100, true, false, "No Restrictions", 12, false}};
    ASSERT_EQ(frame.rowCount(), 4);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const Row& e = expected[i];
        EXPECT_EQ(frame.buildingBox(i)->currentData().toString(), e.key);
        EXPECT_EQ(frame.numBuildingSpinner(i)->value(), e.count);
        EXPECT_EQ(frame.sizeSpinner(i)->value(), e.size);
        EXPECT_EQ(frame.isOnRoadBox(i)->isChecked(), e.onRoad);
        EXPECT_EQ(frame.isFarmBox(i)->isChecked(), e.farm);
        EXPECT_EQ(frame.placementBox(i)->currentText(), e.placement);
        EXPECT_EQ(frame.distanceSpinner(i)->value(), e.distance);
        EXPECT_EQ(frame.isDenseBox(i)->isChecked(), e.dense);
    }
    // The building choice lists all four catalogue items.
    EXPECT_EQ(frame.buildingBox(0)->count(), 4);

    // Mark All sets and clears the whole column.
    frame.getAllDenseCB()->setChecked(true);
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(frame.isDenseBox(i)->isChecked());
    frame.getAllDenseCB()->setChecked(false);
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(frame.isDenseBox(i)->isChecked());

    // Add Row: the first item, no buildings, below the last row.
    auto* grid = frame.findChild<QGridLayout*>();
    ASSERT_NE(grid, nullptr);
    // The grid's row count before the click is the row index the new row must take.
    const int lastRowBefore = grid->rowCount();
    frame.getAddRowButton()->click();
    ASSERT_EQ(frame.rowCount(), 5);
    EXPECT_EQ(frame.getNumRows(), 7);
    EXPECT_EQ(frame.buildingBox(4)->currentData().toString(), "Aaa-First");
    EXPECT_EQ(frame.numBuildingSpinner(4)->value(), 0);
    int row = -1, column = -1, rs = 0, cs = 0;
    grid->getItemPosition(grid->indexOf(frame.buildingBox(4)), &row, &column, &rs, &cs);
    EXPECT_EQ(row, lastRowBefore);

    // The settings map: keyed by padded count and item; the same count and item twice keep the
    // later row.
    frame.buildingBox(3)->setCurrentIndex(frame.buildingBox(3)->findData("House-A"));
    frame.sizeSpinner(3)->setValue(77);
    const BuildingSettingsMap settings = frame.settings();
    ASSERT_EQ(settings.size(), 4u);
    // Counts are zero-padded to six digits ahead of the item key. For example, 5 Inns give
    // "000005-Inn".
    EXPECT_TRUE(settings.count("000000-Aaa-First"));
    EXPECT_TRUE(settings.count("000005-Inn"));
    EXPECT_TRUE(settings.count("000105-Aaa-First"));
    ASSERT_TRUE(settings.count("000831-House-A"));
    EXPECT_EQ(settings.at("000831-House-A").size, 77);
    const BuildingSetting& inn = settings.at("000005-Inn");
    EXPECT_EQ(inn.type, "Inn");
    EXPECT_EQ(inn.restriction, "Near Center");
    EXPECT_EQ(inn.distance, 9);
    EXPECT_TRUE(inn.onRoad);
}

TEST_F(GenDialogs, VegetationRowsPickTreesByNameElseByPosition)
{
    CityMapPanel* canvas = openBlankCity(30, 20, 10000);
    ASSERT_NE(canvas, nullptr);
    model::MapItemSetting::mapItems().clear();
    // Sorted: A0 A1 A2 A3 A4 A5 A6 Tree-Cluster Tree-Mixed-Cluster. Three of the five default
    // plants are missing.
    for (const char* key : {"A0", "A1", "A2", "A3", "A4", "A5", "A6", "Tree-Cluster", "Tree-Mixed-Cluster"})
        cityfixture::putCatalogueEntry(QString::fromLatin1(key), "tree", QImage(100, 100, QImage::Format_Mono));
    GenVegetationFrame frame(canvas);
    EXPECT_EQ(frame.windowTitle(), "Generate Buildings");
    ASSERT_EQ(frame.rowCount(), 5);
    // Tree-Cluster and Tree-Mixed-Cluster are found by name for rows 1 and 2. The three missing
    // defaults take the item at their row's position in the sorted list: A0, A3 and A4.
    const char* expected[] = {"A0", "Tree-Cluster", "Tree-Mixed-Cluster", "A3", "A4"};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(frame.vegBox(i)->currentData().toString(), expected[i]) << i;
        EXPECT_EQ(frame.numVegSpinner(i)->value(), 10);
        EXPECT_EQ(frame.sizeSpinner(i)->value(), 100);
        EXPECT_EQ(frame.distanceSpinner(i)->value(), 7);
        EXPECT_EQ(frame.placementBox(i)->currentText(), "No Restrictions");
    }
    EXPECT_EQ(frame.numVegSpinner(0)->maximum(), 10000);
    // The first added row selects position 6, the next position 7.
    frame.getAddRowButton()->click();
    frame.getAddRowButton()->click();
    ASSERT_EQ(frame.rowCount(), 7);
    EXPECT_EQ(frame.vegBox(5)->currentData().toString(), "A6");
    EXPECT_EQ(frame.vegBox(6)->currentData().toString(), "Tree-Cluster");
    EXPECT_EQ(frame.numVegSpinner(5)->value(), 0);
    // Plants never stand on roads, are never farms and are always packed densely.
    const BuildingSettingsMap settings = frame.settings();
    // The default count of 10, zero-padded, gives the key for the Tree-Cluster row.
    ASSERT_TRUE(settings.count("000010-Tree-Cluster"));
    const BuildingSetting& row = settings.at("000010-Tree-Cluster");
    EXPECT_FALSE(row.onRoad);
    EXPECT_FALSE(row.isFarm);
    EXPECT_TRUE(row.isDense);
    EXPECT_EQ(row.distance, 7);
}

TEST_F(GenDialogs, CancelDisposesAndTheWindowFrameOnlyHides)
{
    CityMapPanel* canvas = openBlankCity(30, 20, 10000);
    ASSERT_NE(canvas, nullptr);
    const DocumentState before = DocumentState::of(*canvas->getData());

    QPointer<GenHarborFrame> closed = new GenHarborFrame(canvas);
    closed->show();
    // Closing by the window frame only hides the window. After pending deferred deletes are
    // processed, the QPointer below still holds it.
    closed->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(closed);
    EXPECT_FALSE(closed->isVisible());

    QPointer<GenRiverFrame> cancelled = new GenRiverFrame(canvas, "");
    cancelled->show();
    cancelled->getCancelButton()->click();
    EXPECT_FALSE(cancelled->isVisible());
    // Cancel schedules the window's deletion. Processing deferred deletes now makes it take
    // effect, so the QPointer must be null.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(cancelled);
    EXPECT_EQ(PhaseJob::running(canvas), nullptr);
    EXPECT_TRUE(DocumentState::of(*canvas->getData()).sameContent(before));
    // The window closed by its frame is still alive, so the test deletes it itself.
    delete closed.data();
}

TEST_F(GenDialogs, StepByStepCityKeepsTheInvariantsAndEveryPhaseLeavesItsOwnEntries)
{
    // A fixed seed makes every phase reproducible, so the counts checked below hold on each run.
    testsupport::RandomGuard random(std::make_shared<compat::SeededRandom>(424242));
    CityMapPanel* canvas = openBlankCity(100, 80, 4000);
    ASSERT_NE(canvas, nullptr);
    MapData& doc = *canvas->getData();
    auto* window = qobject_cast<EditorWindow*>(canvas->window());
    ASSERT_NE(window, nullptr);

    struct Step {
        const char* phase;
        std::function<GenFrame*()> open;
        std::function<void(MapData&, const DocumentState&)> check;
        // What one undo takes back, given the document before and after the phase.
        std::function<void(MapData&, const DocumentState&, const DocumentState&)> undoOnce = {};
    };
    const Step steps[] = {
        {"coast",
         [&] {
             auto* f = new GenHarborFrame(canvas);
             // With To at 90 and From left at 0, the coast has two different directions and so can
             // enclose a sea.
             field<QComboBox>(*f, "To:")->setCurrentText("90");
             return f;
         },
         [](MapData& d, const DocumentState& b) { EXPECT_EQ(d.getContoursx().size(), b.contours.size() + 1); }},
        {"river", [&] { return new GenRiverFrame(canvas, ""); },
         [](MapData& d, const DocumentState& b) { EXPECT_EQ(d.getContoursx().size(), b.contours.size() + 1); }},
        {"highways", [&] { return new GenMainRoadsFrame(canvas, ""); },
         [](MapData& d, const DocumentState& b) { EXPECT_EQ(d.getLinesx().size(), b.lines.size() + 2); }},
        {"wall",
         [&] {
             // The wall window and the first streets window look up the centre first, as the menu
             // does before opening them.
             lookUpCentre(canvas);
             return new GenWallFrame(canvas);
         },
         [](MapData& d, const DocumentState& b) {
             EXPECT_EQ(d.getLinesx().size(), b.lines.size() + 1);
             EXPECT_GT(d.getMapItemsx().size(), b.items.size());
         },
         // The wall line goes first; its towers and gates stay.
         [](MapData& d, const DocumentState& b, const DocumentState& a) {
             EXPECT_EQ(d.getLinesx(), b.lines);
             EXPECT_EQ(d.getMapItemsx(), a.items);
         }},
        {"streets",
         [&] {
             lookUpCentre(canvas);
             auto* f = new GenStreetsFrame(canvas);
             field<QComboBox>(*f, "Layout:")->setCurrentText("Haphazard");
             return f;
         },
         [](MapData& d, const DocumentState& b) { EXPECT_GT(d.getLinesx().size(), b.lines.size() + 5); }},
        {"streets",
         [&] {
             auto* f = new GenStreetsFrame(canvas);
             field<QComboBox>(*f, "Layout:")->setCurrentText("Planned");
             field<QSpinBox>(*f, "#Streets Away From Intersection:")->setValue(4);
             field<QSpinBox>(*f, "Length of Streets:")->setValue(8);
             field<QSpinBox>(*f, "% Skip Road:")->setValue(0);
             return f;
         },
         [](MapData& d, const DocumentState& b) { EXPECT_GT(d.getLinesx().size(), b.lines.size()); }},
        {"buildings", [&] { return new GenBuildingsFrame(canvas); },
         [](MapData& d, const DocumentState& b) {
             EXPECT_GT(d.getMapItemsx().size(), b.items.size() + 100);
             EXPECT_GT(d.getNotesMap().size(), b.notes);
         }},
        {"vegetation", [&] { return new GenVegetationFrame(canvas); },
         [](MapData& d, const DocumentState& b) { EXPECT_GT(d.getMapItemsx().size(), b.items.size()); },
         // One plant goes, the last one placed.
         [](MapData& d, const DocumentState&, const DocumentState& a) {
             EXPECT_EQ(d.getMapItemsx(), a.items.mid(0, a.items.size() - 1));
         }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.phase);
        GenFrame* frame = step.open();
        frame->show();
        const DocumentState before = DocumentState::of(doc);
        // Each phase must commit. A refused or empty phase would stop the run here, before its
        // checks.
        ASSERT_TRUE(generate(frame));
        EXPECT_FALSE(canvas->isJobRunning());
        EXPECT_FALSE(window->isEditingBlocked());
        const DocumentState after = DocumentState::of(doc);
        step.check(doc, before);
        // The history holds the entries the phase records, as in a city made in one step.
        const QList<model::UndoActionPtr> expected = entriesOfPhase(step.phase, before, after);
        // If earlier entries plus this phase's reached the history's limit, old entries would be
        // dropped. Then before.mark would no longer index where this phase's entries start.
        ASSERT_LE(before.mark + expected.size(), model::UndoStack::limit) << "the history's limit is tested apart";
        // The entries from the old mark onward are the ones this phase left. Both sides are
        // described against the document as it now is.
        EXPECT_EQ(describe(doc.getUndoStack().getActions().mid(before.mark), doc), describe(expected, doc));
        EXPECT_EQ(after.mark, before.mark + expected.size());
        // Undo takes back the phase entry by entry; redo puts it back.
        const bool coast = std::string(step.phase) == "coast";
        if (coast) {
            EXPECT_FALSE(PhaseJob::harborOf(canvas).isEmpty());
        }
        // One undo is taken apart from the rest so the step's own check can see exactly what a
        // single undo removes.
        doc.undo();
        if (step.undoOnce)
            step.undoOnce(doc, before, after);
        // The remaining undos bring the total to the number of expected entries, which must land
        // exactly on the old content and mark.
        for (qsizetype i = 1; i < expected.size(); ++i)
            doc.undo();
        EXPECT_TRUE(DocumentState::of(doc).sameContent(before));
        EXPECT_EQ(DocumentState::of(doc).mark, before.mark);
        // Later phases no longer avoid a sea that undo took away.
        if (coast) {
            EXPECT_TRUE(PhaseJob::harborOf(canvas).isEmpty());
        }
        // The same number of redos must bring back the very same records, by identity, and the
        // same mark.
        for (qsizetype i = 0; i < expected.size(); ++i)
            doc.redo();
        EXPECT_TRUE(DocumentState::of(doc).sameContent(after));
        if (coast) {
            EXPECT_FALSE(PhaseJob::harborOf(canvas).isEmpty());
        }
        EXPECT_EQ(DocumentState::of(doc).mark, after.mark);
    }
    // The phases reported nothing: every message box would be a failure.
    EXPECT_TRUE(guard.prompter->asked.empty()) << guard.prompter->asked.front().title.toStdString();

    cityfixture::RecordingReporter reporter;
    cityinvariants::Tally tally;
    // The filter accepts every check. The tally must show one centre, sea, river and wall and more
    // than 100 placed items.
    cityinvariants::checkCity(doc, [](const char*) { return true; }, reporter, tally);
    EXPECT_EQ(tally.centred, 1);
    EXPECT_EQ(tally.seas, 1);
    EXPECT_EQ(tally.rivers, 1);
    EXPECT_EQ(tally.walls, 1);
    EXPECT_GT(tally.placed, 100);
}

TEST_F(GenDialogs, OneStepCityLeavesTheSameEntriesPerPhase)
{
    // Notes where each phase of the city begins.
    struct PhaseStarts : cityfixture::RecordingReporter {
        MapData* doc = nullptr;
        QList<DocumentState> starts;
        void phaseStarted(int, int, const QString&) override { starts << DocumentState::of(*doc); }
    };
    CityGeneration::Parameters p;
    p.population = 3000;
    // Chances of 100 make the coast, river and wall phases happen for every seed.
    p.harborChance = 100;
    p.riverChance = 100;
    p.wallChance = 100;
    for (uint64_t seed : {3u, 8u}) {
        SCOPED_TRACE(seed);
        testsupport::RandomGuard random(std::make_shared<compat::SeededRandom>(seed));
        auto doc = std::make_shared<MapData>(40, 30, QString());
        PhaseStarts reporter;
        reporter.doc = doc.get();
        const auto runs = CityGeneration::generateCompleteCity(doc, p, reporter);
        // Staying below the limit means no entry was dropped, so the marks in the snapshots index
        // the history directly.
        ASSERT_LE(doc->getUndoStack().getActions().size(), model::UndoStack::limit - 1) << "nothing was dropped";
        reporter.starts << DocumentState::of(*doc);
        qsizetype phase = 0;
        // The snapshot index advances only for runs that ran, so there must be one phase start for
        // each such run.
        for (const auto& run : runs) {
            if (!run.ran)
                continue;
            SCOPED_TRACE(run.name.toStdString());
            ASSERT_LT(phase + 1, reporter.starts.size());
            const DocumentState& before = reporter.starts[phase];
            const DocumentState& after = reporter.starts[phase + 1];
            ++phase;
            const QList<model::UndoActionPtr> left =
                doc->getUndoStack().getActions().mid(before.mark, after.mark - before.mark);
            EXPECT_EQ(describe(left, *doc), describe(entriesOfPhase(run.name.toStdString(), before, after), *doc));
        }
        // Eight phases must have run for both seeds.
        EXPECT_EQ(phase, 8) << "every phase ran";
    }
}

TEST_F(GenDialogs, FailingOrCancelledPhaseLeavesTheDocumentAsItWas)
{
    testsupport::RandomGuard random(std::make_shared<compat::SeededRandom>(77));
    CityMapPanel* canvas = openBlankCity(60, 50, 3000);
    ASSERT_NE(canvas, nullptr);
    MapData& doc = *canvas->getData();

    // No highways: the wall window's phase reports the missing centre and records nothing.
    {
        const DocumentState before = DocumentState::of(doc);
        const int entries = static_cast<int>(doc.getUndoStack().getActions().size());
        // With no main roads there is no centre, so the wall phase records nothing and shows the
        // one box checked below.
        EXPECT_FALSE(generate(new GenWallFrame(canvas)));
        EXPECT_TRUE(DocumentState::of(doc).sameContent(before));
        EXPECT_EQ(static_cast<int>(doc.getUndoStack().getActions().size()), entries);
        ASSERT_EQ(guard.prompter->asked.size(), 1u);
        EXPECT_EQ(guard.prompter->asked[0].title, "No Major Roads Intersect");
        guard.prompter->asked.clear();
    }
    ASSERT_TRUE(generate(new GenMainRoadsFrame(canvas, "")));
    lookUpCentre(canvas);
    ASSERT_TRUE(generate(new GenStreetsFrame(canvas)));

    // A bad table: without the "road" line type the street phase throws half way. Nothing of
    // it stays, not even an empty undo step, and the box says why.
    {
        // The road setting is kept so it can be put back right after the failing phase, before
        // anything later needs it.
        auto road = model::LineSetting::LINE_SETTINGS().get("road");
        ASSERT_TRUE(road);
        model::LineSetting::LINE_SETTINGS().remove("road");
        doc.undo(); // the redo tail must survive the failed phase too
        const DocumentState before = DocumentState::of(doc);
        const auto history = doc.getUndoStack().getActions();
        auto* streets = new GenStreetsFrame(canvas);
        field<QComboBox>(*streets, "Layout:")->setCurrentText("Haphazard");
        EXPECT_FALSE(generate(streets));
        model::LineSetting::LINE_SETTINGS().put("road", road);
        EXPECT_TRUE(DocumentState::of(doc).sameContent(before));
        // The history, including its redo tail, must hold the same entries by identity, and the
        // mark must be unchanged.
        EXPECT_EQ(doc.getUndoStack().getActions(), history);
        EXPECT_EQ(doc.getUndoStack().getCurrentMark(), before.mark);
        ASSERT_EQ(guard.prompter->asked.size(), 1u);
        EXPECT_EQ(guard.prompter->asked[0].title, "Generate Streets");
        EXPECT_TRUE(guard.prompter->asked[0].text.contains("road")) << guard.prompter->asked[0].text.toStdString();
        guard.prompter->asked.clear();
        // This redoes the street entry undone above, so the later parts start from the full street
        // phase.
        doc.redo();
    }

    // Cancel while the buildings are placed: the phase is undone, the notes of the placed
    // buildings go with it and no box is shown. The progress window's close box and Escape
    // cancel as its button does; the window stays, saying so, until the phase has stopped.
    enum class Way { Cancel, CloseBox, Escape };
    for (const Way way : {Way::Cancel, Way::CloseBox, Way::Escape}) {
        SCOPED_TRACE(int(way));
        const DocumentState before = DocumentState::of(doc);
        auto* frame = new GenBuildingsFrame(canvas);
        // Generate starts the building phase. The job must still be running when one of the three
        // cancels is made.
        frame->getGenerateButton()->click();
        PhaseJob* job = PhaseJob::running(canvas);
        ASSERT_NE(job, nullptr);
        ASSERT_NE(job->cancelButton(), nullptr);
        QPointer<ProgressWindow> progress = job->progressWindow();
        ASSERT_FALSE(progress.isNull());
        // The flag starts true, so only a finished signal reporting no commit can make the later
        // check pass.
        bool committed = true;
        QObject::connect(job, &PhaseJob::finished, [&](bool c) { committed = c; });
        if (way == Way::Cancel)
            job->cancelButton()->click();
        else if (way == Way::CloseBox)
            progress->close();
        else
            QTest::keyClick(progress, Qt::Key_Escape);
        // Right after the request, the progress window is still shown, its button disabled and its
        // text changed. Once the job stops, the QPointer goes null because the window has been
        // deleted.
        EXPECT_TRUE(progress->isVisible());
        EXPECT_FALSE(job->cancelButton()->isEnabled());
        EXPECT_EQ(progress->text(), QStringLiteral("Cancelling..."));
        ASSERT_TRUE(waitFor([&] { return !PhaseJob::running(canvas); }));
        EXPECT_TRUE(progress.isNull());
        EXPECT_FALSE(committed);
        const DocumentState after = DocumentState::of(doc);
        EXPECT_TRUE(after.sameContent(before));
        EXPECT_EQ(after.mark, before.mark);
        // The note count must return too, showing the notes of buildings placed before the cancel
        // were removed with them.
        EXPECT_EQ(after.notes, before.notes);
        EXPECT_TRUE(guard.prompter->asked.empty());
        EXPECT_FALSE(canvas->isJobRunning());
    }

    // One phase at a time: a second Generate while one runs is refused and its window stays.
    {
        auto* first = new GenVegetationFrame(canvas);
        QPointer<GenWallFrame> second = new GenWallFrame(canvas);
        first->getGenerateButton()->click();
        ASSERT_NE(PhaseJob::running(canvas), nullptr);
        // The second window's Generate is refused while the first phase runs. The box carries that
        // window's title, and the window is not deleted.
        second->getGenerateButton()->click();
        ASSERT_EQ(guard.prompter->asked.size(), 1u);
        EXPECT_EQ(guard.prompter->asked[0].title, "Generate Wall");
        ASSERT_TRUE(waitFor([&] { return !PhaseJob::running(canvas); }));
        EXPECT_TRUE(second);
        delete second.data();
    }
}

TEST_F(GenDialogs, APhaseOfMoreEntriesThanTheHistoryHoldsIsTakenBackWhole)
{
    CityMapPanel* canvas = openBlankCity(30, 30, 1000);
    ASSERT_NE(canvas, nullptr);
    MapData& doc = *canvas->getData();
    // Each line is vertical at x = 300 × (i mod 30), from y 300 to 600. For example, i = 31 gives
    // x = 300.
    const auto newLine = [](int i) {
        auto line = std::make_shared<Line>(QStringLiteral("road"), QColor(Qt::black), 10.0, Line::Style::SOLID, false,
                                           Line::Creation_Style::BASIC);
        line->addPtx(makePoint(300 * (i % 30), 300));
        line->addPtx(makePoint(300 * (i % 30), 600));
        return line;
    };
    // The user's own history, its last entry undone: a redo tail.
    for (int i = 0; i < 6; ++i)
        doc.addLine(newLine(i));
    // Undoing the last of the six lines leaves a redo tail of one entry, which must outlive every
    // way the big phase ends.
    doc.undo();

    // 500 more entries than the history can hold.
    constexpr int kAdded = model::UndoStack::limit + 500;
    enum class End { Fails, Cancelled, Finishes };
    for (const End end : {End::Fails, End::Cancelled, End::Finishes}) {
        SCOPED_TRACE(int(end));
        const DocumentState before = DocumentState::of(doc);
        const QList<model::UndoActionPtr> history = doc.getUndoStack().getActions();
        const qint64 absoluteMark = doc.getUndoStack().getAbsoluteMark();
        std::atomic<bool> added{false};
        PhaseJob* job = PhaseJob::start(canvas, QStringLiteral("Many Lines"), QStringLiteral("Adding..."),
                                        [&, end](CityGenContext& ctx) {
                                            for (int i = 0; i < kAdded; ++i)
                                                ctx.data().addLine(newLine(i));
                                            if (end == End::Fails)
                                                throw std::runtime_error("no more lines");
                                            added = true;
                                            // Because the copied end never changes, this loop ends
                                            // only if the reporter's call throws. Cancelling must
                                            // therefore surface through that call.
                                            while (end == End::Cancelled) {
                                                ctx.reporter().repaint();
                                                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                                            }
                                        });
        ASSERT_NE(job, nullptr);
        // The flag is preset to the opposite of the expected outcome, so the finished signal must
        // set it.
        bool committed = end != End::Finishes;
        QObject::connect(job, &PhaseJob::finished, [&](bool c) { committed = c; });
        if (end == End::Cancelled) {
            // Cancelling only after every line is added makes the rollback remove a batch larger
            // than the history.
            ASSERT_TRUE(waitFor([&] { return added.load(); }));
            job->cancel();
        }
        ASSERT_TRUE(waitFor([&] { return !PhaseJob::running(canvas); }));
        const model::UndoStack& stack = doc.getUndoStack();
        if (end != End::Finishes) {
            // Every line goes, and the history is as it was, with its redo tail.
            EXPECT_FALSE(committed);
            EXPECT_TRUE(DocumentState::of(doc).sameContent(before));
            EXPECT_EQ(stack.getActions(), history);
            EXPECT_EQ(stack.getCurrentMark(), before.mark);
            EXPECT_EQ(stack.getAbsoluteMark(), absoluteMark);
            // A failure shows one box; a cancel shows none.
            EXPECT_EQ(guard.prompter->asked.size(), end == End::Fails ? 1u : 0u);
            guard.prompter->asked.clear();
            continue;
        }
        // Each line its own entry: the history keeps the newest of them up to its limit, as it
        // would for the same edits made one by one.
        EXPECT_TRUE(committed);
        EXPECT_TRUE(guard.prompter->asked.empty());
        const DocumentState after = DocumentState::of(doc);
        ASSERT_EQ(after.lines.size(), before.lines.size() + kAdded);
        // Only the newest limit entries are kept and the mark sits at the top, so the one-entry
        // redo tail is gone. The absolute mark still advances by all the lines added.
        ASSERT_EQ(stack.getActions().size(), model::UndoStack::limit);
        EXPECT_EQ(stack.getCurrentMark(), model::UndoStack::limit);
        EXPECT_EQ(stack.getAbsoluteMark(), absoluteMark + kAdded);
        // These are the lines the kept history no longer covers. For example, 5 lines before plus
        // limit + 500 added leaves 5 + 500 lines after undoing everything.
        const qsizetype kept = after.lines.size() - model::UndoStack::limit;
        for (int i = 0; i < model::UndoStack::limit; ++i) {
            const model::UndoActionPtr& entry = stack.getActions()[i];
            ASSERT_TRUE(entry && std::holds_alternative<LinePtr>(entry->getObject()));
            // Entry i holds line kept + i, so the oldest entries were dropped from the front.
            EXPECT_EQ(std::get<LinePtr>(entry->getObject()), after.lines[kept + i]);
        }
        while (doc.getUndoStack().canUndo())
            doc.undo();
        EXPECT_EQ(doc.getLinesx(), after.lines.mid(0, kept));
    }
}

TEST_F(GenDialogs, APhaseThatAddsNothingSaysSo)
{
    testsupport::RandomGuard random(std::make_shared<compat::SeededRandom>(77));
    CityMapPanel* canvas = openBlankCity(60, 50, 3000);
    ASSERT_NE(canvas, nullptr);
    MapData& doc = *canvas->getData();
    ASSERT_TRUE(generate(new GenMainRoadsFrame(canvas, "")));
    lookUpCentre(canvas);
    guard.prompter->asked.clear();

    // A planned layout that skips every walk places no street.
    const DocumentState before = DocumentState::of(doc);
    auto* streets = new GenStreetsFrame(canvas);
    field<QComboBox>(*streets, "Layout:")->setCurrentText("Planned");
    // A skip of 100% skips every walk, so the planned layout adds no street and the phase must
    // report that nothing was added.
    field<QSpinBox>(*streets, "% Skip Road:")->setValue(100);
    EXPECT_FALSE(generate(streets));
    EXPECT_TRUE(DocumentState::of(doc).sameContent(before));
    ASSERT_EQ(guard.prompter->asked.size(), 1u);
    EXPECT_EQ(guard.prompter->asked[0].title, "Generate Streets");
    EXPECT_EQ(guard.prompter->asked[0].type, Prompter::Kind::Information);
    EXPECT_TRUE(guard.prompter->asked[0].text.startsWith("Nothing was added to the map."))
        << guard.prompter->asked[0].text.toStdString();
    guard.prompter->asked.clear();

    // A coast between equal directions encloses no sea: the window's defaults (From 0, To 0) too.
    for (const char* direction : {"", "135", "359"}) {
        SCOPED_TRACE(direction);
        const DocumentState beforeCoast = DocumentState::of(doc);
        auto* coast = new GenHarborFrame(canvas);
        if (*direction) {
            field<QComboBox>(*coast, "From:")->setCurrentText(direction);
            field<QComboBox>(*coast, "To:")->setCurrentText(direction);
        }
        EXPECT_FALSE(generate(coast));
        EXPECT_TRUE(DocumentState::of(doc).sameContent(beforeCoast));
        EXPECT_EQ(doc.getUndoStack().getCurrentMark(), beforeCoast.mark);
        ASSERT_EQ(guard.prompter->asked.size(), 1u);
        EXPECT_EQ(guard.prompter->asked[0].title, "Generate Harbor/Coast");
        EXPECT_EQ(guard.prompter->asked[0].type, Prompter::Kind::Information);
        EXPECT_TRUE(guard.prompter->asked[0].text.startsWith("Nothing was added to the map."))
            << guard.prompter->asked[0].text.toStdString();
        guard.prompter->asked.clear();
    }

    // A phase that adds something says nothing.
    auto* haphazard = new GenStreetsFrame(canvas);
    field<QComboBox>(*haphazard, "Layout:")->setCurrentText("Haphazard");
    EXPECT_TRUE(generate(haphazard));
    EXPECT_TRUE(guard.prompter->asked.empty());
}

TEST_F(GenDialogs, HighwaysThatDoNotCrossBringTheirWindowBack)
{
    testsupport::RandomGuard random(std::make_shared<compat::SeededRandom>(5));
    CityMapPanel* canvas = openBlankCity(60, 50, 3000);
    ASSERT_NE(canvas, nullptr);
    const DocumentState before = DocumentState::of(*canvas->getData());
    auto* frame = new GenMainRoadsFrame(canvas, "");
    // Road 1 runs from 12:00 to 1:00 and road 2 from 6:00 to 7:00. The roads must not cross, so
    // the phase fails without a box and reopens its window.
    field<QComboBox>(*frame, "Road 1 starts at:")->setCurrentText("12:00");
    field<QComboBox>(*frame, "Road 1 ends at:")->setCurrentText("1:00");
    field<QComboBox>(*frame, "Road 2 starts at:")->setCurrentText("6:00");
    field<QComboBox>(*frame, "Road 2 ends at:")->setCurrentText("7:00");
    EXPECT_FALSE(generate(frame));
    EXPECT_TRUE(DocumentState::of(*canvas->getData()).sameContent(before));
    EXPECT_EQ(DocumentState::of(*canvas->getData()).mark, before.mark);
    // Pending deferred deletes are processed first, so only a window still alive is searched for;
    // the visible one found must be the reopened one.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    GenMainRoadsFrame* again = nullptr;
    for (auto* w : canvas->window()->findChildren<GenMainRoadsFrame*>())
        if (w->isVisible())
            again = w;
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->getTextLabel()->text(),
              "<html>The end points you selected didn't result in an intersection point.<br>The roads need to "
              "cross.<br>Pick the clock positions of the map where the main roads lead on/off the map.</html>");
    // Its positions start at "Random" again.
    EXPECT_EQ(field<QComboBox>(*again, "Road 1 starts at:")->currentText(), "Random");
    EXPECT_TRUE(guard.prompter->asked.empty());
    delete again;
}

TEST_F(GenDialogs, WheelOverTheBuildingTableScrollsItAndChangesNoNumber)
{
    // The guard is installed before the window opens, so every field in the table is covered by
    // it.
    util::ScrollWheelGuard::install();
    CityMapPanel* canvas = openBlankCity(30, 20, 5000);
    ASSERT_NE(canvas, nullptr);
    QPointer<GenBuildingsFrame> frame = new GenBuildingsFrame(canvas);
    // A 400-pixel-high window is too short for the rows, so the table must scroll.
    TableSizer::fitWindow(frame, QSize(780, 400));
    frame->show();
    QApplication::setActiveWindow(frame);
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame));
    ASSERT_GE(frame->rowCount(), 3);
    QScrollBar* bar = frame->findChild<TableScrollArea*>()->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0) << "the rows scroll in a window of 400 pixels";

    const auto values = [&] {
        QList<QVariant> out;
        for (int r = 0; r < frame->rowCount(); ++r)
            out << frame->buildingBox(r)->currentIndex() << frame->sizeSpinner(r)->value()
                << frame->placementBox(r)->currentIndex() << frame->distanceSpinner(r)->value()
                << frame->numBuildingSpinner(r)->value();
        return out;
    };
    const QList<QVariant> before = values();
    // Wheeling over fields that do not have focus must scroll the table and leave every count,
    // size, distance and choice as it was.
    wheelDown(frame->numBuildingSpinner(1), 3);
    wheelDown(frame->distanceSpinner(2), 3);
    wheelDown(frame->placementBox(0), 3);
    wheelDown(frame->buildingBox(1), 3);
    wheelDown(frame->sizeSpinner(2), 3);
    EXPECT_EQ(values(), before) << "no number or choice changed";
    EXPECT_GT(bar->value(), 0) << "the table scrolled";

    // A box clicked into takes the wheel.
    const int scrolled = bar->value();
    QSpinBox* count = frame->numBuildingSpinner(1);
    count->setValue(41);
    // Once the field has focus it takes the wheel: three notches down take 41 to 38, and the table
    // does not scroll.
    count->setFocus();
    wheelDown(count, 3);
    EXPECT_EQ(count->value(), 38);
    EXPECT_EQ(bar->value(), scrolled);
    frame->close();
    delete frame.data();
}
