// The undo history: the stack itself, groups and rollups, and replay of every kind of entry.
#include <gtest/gtest.h>

#include <QSet>
#include <functional>

#include "TestSupport.h"
#include "compat/ColorText.h"
#include "compat/NumberText.h"
#include "model/MapData.h"

// Readable failure messages for Qt strings.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

using namespace mapgen;
using model::UndoAction;
using model::UndoActionPtr;
using model::UndoStack;
using Action = UndoAction::Action;
using Thing = UndoAction::Thing;

namespace {

// Turns an object's address into hex text so that snapshots compare identity: an undo has to bring
// back the very objects, not equal copies.
QString id(const void* p)
{
    return QString::number(reinterpret_cast<quintptr>(p), 16);
}

// Each point is written with its coordinates and its identity, so a point swapped for an equal
// copy still shows up.
QString pointsText(const QList<Point>& pts)
{
    QString s;
    for (const auto& p : pts)
        s += QStringLiteral("(%1,%2@%3)").arg(p->x()).arg(p->y()).arg(id(p.get()));
    return s;
}

// An invalid colour prints as none rather than going through the colour converter.
QString colorText(const QColor& c)
{
    return c.isValid() ? compat::colorToText(c) : QStringLiteral("none");
}

// Everything a user could see or an edit could change, with object identities.
QString snapshot(MapData& d)
{
    QStringList out;
    // Lines are written in list order, so a reorder changes the snapshot even when no property
    // changes.
    for (const auto& l : d.getLinesx())
        out << QStringLiteral("L %1 %2|%3|%4|%5|%6|%7|%8|%9|%10|%11")
                   .arg(id(l.get()), l->getIdtype(), l->getTags(), colorText(l->getColor()),
                        compat::doubleToString(l->getWidth()), Line::styleName(l->getStyle()), l->getTexture())
                   .arg(l->isHashInverted())
                   .arg(l->isSnapToVertex())
                   .arg(Line::creationStyleName(l->getCreationStyle()), pointsText(l->getPoints()));
    // Shapes list fill and border through fillText, then opacity, width, closure, both angles and
    // the points.
    for (const auto& c : d.getContoursx())
        out << QStringLiteral("C %1 %2|%3|%4|%5|%6|%7|%8|%9")
                   .arg(id(c.get()), fillText(c->getFill()), fillText(c->getBorder()),
                        compat::doubleToString(c->getOpacity()), compat::doubleToString(c->getWidth()))
                   .arg(c->getClosure())
                   .arg(c->getStartangle())
                   .arg(c->getEndangle())
                   .arg(pointsText(c->getPoints()));
    // Labels carry text, tags, font name, style and size, both colours, the outline size, the
    // location and the rotation.
    for (const auto& t : d.getTextsx())
        out << QStringLiteral("T %1 %2|%3|%4|%5|%6|%7|%8|%9|%10|%11|%12")
                   .arg(id(t.get()), t->getText(), t->getTags(), t->getFontName())
                   .arg(t->getFontStyle())
                   .arg(compat::floatToString(t->getFontSize()), colorText(t->getColor()),
                        compat::floatToString(t->getOutlineSize()), colorText(t->getOutlineColor()))
                   .arg(t->getX())
                   .arg(t->getY())
                   .arg(compat::doubleToString(t->getRotation()));
    // Map items carry the id, label, location, four colours, size, rotation and the GM-only flag.
    for (const auto& m : d.getMapItemsx())
        out << QStringLiteral("M %1 %2|%3|%4,%5|%6|%7|%8|%9|%10|%11|%12|%13|%14")
                   .arg(id(m.get()), m->getId(), m->getLabel())
                   .arg(m->getLocation().x())
                   .arg(m->getLocation().y())
                   .arg(colorText(m->getFillColor()), colorText(m->getOutlineColor()),
                        colorText(m->getLabelTextColor()), colorText(m->getLabelBGColor()))
                   .arg(m->getWidth())
                   .arg(m->getHeight())
                   .arg(m->getRotation())
                   .arg(m->isGmOnly());
    // Terrain is listed only for cells whose type is not Empty, as column,row and then the type.
    const auto& cells = d.getTerrain();
    for (int c = 0; c < cells.size(); ++c)
        for (int r = 0; r < cells[c].size(); ++r)
            if (cells[c][r].getType() != QLatin1String("Empty"))
                out << QStringLiteral("H %1,%2 %3").arg(c).arg(r).arg(cells[c][r].getType());
    return out.join(QLatin1Char('\n'));
}

// A three-point grey street at height y, running from x 0 to 200, with width 3; later tests rely
// on 3.0 as the width that undo returns to.
LinePtr newLine(int y)
{
    auto l = std::make_shared<Line>(QStringLiteral("street"), QStringLiteral("street"), QColor(Qt::gray), 3.0,
                                    Line::Style::SOLID, false, Line::Creation_Style::BASIC);
    for (int x : {0, 100, 200})
        l->addPtx(makePoint(x, y));
    return l;
}

// A triangle at x,0, x+50,0 and x+50,50; for x 100 the points are 100,0, 150,0 and 150,50.
ContourPtr newShape(int x)
{
    auto c = std::make_shared<Contour>(Contour::POLYGON, Contour::BELOW, false, true, Fill(QColor(Qt::green)),
                                       Fill(QColor(Qt::black)), 1.0, 1.0, false, Line::Creation_Style::BASIC);
    for (auto p : {QPoint(x, 0), QPoint(x + 50, 0), QPoint(x + 50, 50)})
        c->addPtx(makePoint(p));
    return c;
}

TextPtr newText(int x)
{
    return std::make_shared<Text>(QStringLiteral("town"), QStringLiteral("Label"), QStringLiteral("political"),
                                  QStringLiteral("Serif"), 0, 40.0f, QColor(Qt::black), 1.0f, QColor(Qt::white), x, 10,
                                  0.0);
}

// The id T followed by x keeps every item's id distinct within one document.
MapItemPtr newItem(int x)
{
    return std::make_shared<MapItem>(QStringLiteral("House"), QStringLiteral("home"), QPoint(x, 20), QColor(Qt::black),
                                     QColor(Qt::white), 100, 100, 0, QColor(Qt::black), QColor(Qt::white),
                                     QStringLiteral("T%1").arg(x));
}

// A 10 by 8 document with three of each kind: lines at heights 0, 10 and 20, and the other objects
// at x 0, 100 and 200. The setters fill the lists without recording history, since the tests
// expect exactly one entry after a single edit.
struct Doc {
    MapData d{10, 8, QString()};
    QList<LinePtr> l;
    QList<ContourPtr> c;
    QList<TextPtr> t;
    QList<MapItemPtr> m;
    Doc()
    {
        for (int i = 0; i < 3; ++i) {
            l << newLine(i * 10);
            c << newShape(i * 100);
            t << newText(i * 100);
            m << newItem(i * 100);
        }
        d.setLines(l);
        d.setContours(c);
        d.setTexts(t);
        d.setMapItems(m);
    }
};

// A named edit applied to a fresh document; each one is expected to record exactly one history
// entry.
struct ReplayCase {
    const char* name;
    std::function<void(Doc&)> edit;
};

const QList<ReplayCase>& replayCases()
{
    // Built once and shared by the replay test and the coverage test.
    static const QList<ReplayCase> cases = {
        // ADD
        {"ADD LINE", [](Doc& x) { x.d.addLine(newLine(99)); }},
        {"ADD CONTOUR", [](Doc& x) { x.d.addContour(newShape(900)); }},
        {"ADD MAPITEM", [](Doc& x) { x.d.addMapItem(newItem(900)); }},
        {"ADD TEXT", [](Doc& x) { x.d.addText(newText(900)); }},
        {"ADD LINE_GROUP", [](Doc& x) { x.d.addLines({newLine(97), newLine(98)}); }},
        {"ADD CONTOUR_GROUP", [](Doc& x) { x.d.addContours({newShape(700), newShape(800)}); }},
        {"ADD MAPITEM_GROUP", [](Doc& x) { x.d.addMapItems({newItem(700), newItem(800)}); }},
        {"ADD LINE_GROUP by rollup",
         [](Doc& x) {
             // Adding one line and then two more inside one rollup still records a single entry
             // when the rollup closes.
             x.d.startLineRollup();
             x.d.addLine(newLine(97));
             x.d.addLines({newLine(98), newLine(99)});
             x.d.stopLineRollup();
         }},
        {"ADD CONTOUR_GROUP by rollup",
         [](Doc& x) {
             x.d.startContourRollup();
             x.d.addContour(newShape(700));
             x.d.addContour(newShape(800));
             x.d.stopContourRollup();
         }},
        {"ADD MAPITEM_GROUP by rollup",
         [](Doc& x) {
             x.d.startMapItemRollup();
             x.d.addMapItem(newItem(700));
             x.d.addMapItems({newItem(800)});
             x.d.stopMapItemRollup();
         }},
        {"ADD LINE_PT appended", [](Doc& x) { x.d.addPointToLine(x.l[1], 2, makePoint(300, 10)); }},
        {"ADD LINE_PT prepended", [](Doc& x) { x.d.addPointToLine(x.l[1], 0, makePoint(-100, 10)); }},
        {"ADD CONTOUR_PT", [](Doc& x) { x.d.addPointToContour(x.c[1], makePoint(100, 50)); }},
        // A point dragged in place by a point editor
        {"MODIFY_LOCATION LINE_PT",
         [](Doc& x) {
             // The point is moved directly, as an editor would move it, and only then reported
             // with its old position and the stack's absolute mark.
             const Point p = x.l[1]->getPoints()[1];
             const QPoint from = *p;
             *p = QPoint(150, 60);
             x.d.endLinePointDrag(x.l[1], p, from, x.d.getUndoStack().getAbsoluteMark());
         }},
        {"MODIFY_LOCATION CONTOUR_PT",
         [](Doc& x) {
             // The same holds for a shape point, whose report takes no mark.
             const Point p = x.c[1]->getPoints()[2];
             const QPoint from = *p;
             *p = QPoint(170, 90);
             x.d.endContourPointDrag(x.c[1], p, from);
         }},
        // REMOVE (of the object on top, which undo puts back on top)
        {"REMOVE LINE", [](Doc& x) { x.d.removeLine(x.l[2]); }},
        {"REMOVE CONTOUR", [](Doc& x) { x.d.removeContour(x.c[2]); }},
        {"REMOVE MAPITEM", [](Doc& x) { x.d.removeMapItem(x.m[2]); }},
        {"REMOVE TEXT", [](Doc& x) { x.d.removeText(x.t[2]); }},
        {"REMOVE LINE_PT", [](Doc& x) { x.d.removePointFromLine(x.l[1], x.l[1]->getPoints()[1]); }},
        {"REMOVE CONTOUR_PT",
         [](Doc& x) {
             // The last point is taken out of the list before the call, which then records the
             // removal.
             const Point p = x.c[1]->getPoints().takeLast();
             x.d.removePointToContour(x.c[1], p);
         }},
        // REORDER
        {"REORDER LINE front", [](Doc& x) { x.d.moveLineToFront(x.l[0]); }},
        {"REORDER LINE back", [](Doc& x) { x.d.moveLineToBack(x.l[2]); }},
        {"REORDER CONTOUR front", [](Doc& x) { x.d.moveContourToFront(x.c[1]); }},
        {"REORDER CONTOUR back", [](Doc& x) { x.d.moveContourToBack(x.c[1]); }},
        {"REORDER MAPITEM front", [](Doc& x) { x.d.moveMapItemToFront(x.m[0]); }},
        {"REORDER MAPITEM back", [](Doc& x) { x.d.moveMapItemToBack(x.m[2]); }},
        {"REORDER TEXT front", [](Doc& x) { x.d.moveTextToFront(x.t[0]); }},
        {"REORDER TEXT back", [](Doc& x) { x.d.moveLineToBack(x.t[2]); }},
        // MODIFY_x, LINE
        {"MODIFY_COLOR LINE", [](Doc& x) { x.d.setLineColor(x.l[0], Qt::red); }},
        {"MODIFY_WIDTH LINE", [](Doc& x) { x.d.setLineWidth(x.l[0], 7.5); }},
        {"MODIFY_STYLE LINE", [](Doc& x) { x.d.setLineStyle(x.l[0], Line::Style::HASHED); }},
        {"MODIFY_TAGS LINE", [](Doc& x) { x.d.setLineTags(x.l[0], QStringLiteral("river")); }},
        {"MODIFY_TEXTURE LINE", [](Doc& x) { x.d.setLineTexture(x.l[0], QStringLiteral("cobbles")); }},
        {"MODIFY_ID_TYPE LINE", [](Doc& x) { x.d.setLineIdType(x.l[0], QStringLiteral("highway")); }},
        {"MODIFY_HASH_INVERT LINE", [](Doc& x) { x.d.setLineHashInvert(x.l[0], true); }},
        {"MODIFY_SNAP LINE", [](Doc& x) { x.d.setLineSnapToVertex(x.l[0], true); }},
        // MODIFY_x, CONTOUR
        {"MODIFY_FILL CONTOUR colour to texture", [](Doc& x) { x.d.setContourFill(x.c[0], QStringLiteral("grass")); }},
        {"MODIFY_FILL CONTOUR to none", [](Doc& x) { x.d.setContourFill(x.c[0], Fill{}); }},
        {"MODIFY_BORDER CONTOUR", [](Doc& x) { x.d.setContourBorder(x.c[0], QColor(Qt::blue)); }},
        {"MODIFY_OPACITY CONTOUR", [](Doc& x) { x.d.setContourOpacity(x.c[0], 0.25); }},
        {"MODIFY_WIDTH CONTOUR", [](Doc& x) { x.d.setContourWidth(x.c[0], 4.0); }},
        {"MODIFY_CLOSURE CONTOUR", [](Doc& x) { x.d.setContourClosure(x.c[0], 2); }},
        {"MODIFY_START_ANGLE CONTOUR", [](Doc& x) { x.d.setContourStartAngle(x.c[0], 45); }},
        {"MODIFY_END_ANGLE CONTOUR", [](Doc& x) { x.d.setContourEndAngle(x.c[0], 270); }},
        // MODIFY_x, MAPITEM
        {"MODIFY_COLOR MAPITEM", [](Doc& x) { x.d.setMapItemFillColor(x.m[0], Qt::red); }},
        {"MODIFY_OUTLINE_COLOR MAPITEM", [](Doc& x) { x.d.setMapItemOutlineColor(x.m[0], Qt::red); }},
        {"MODIFY_LABEL_TEXT_COLOR MAPITEM", [](Doc& x) { x.d.setMapItemLabelTextColor(x.m[0], Qt::red); }},
        {"MODIFY_LABEL_BG_COLOR MAPITEM", [](Doc& x) { x.d.setMapItemLabelBGColor(x.m[0], Qt::red); }},
        {"MODIFY_LABEL MAPITEM", [](Doc& x) { x.d.setMapItemLabel(x.m[0], QStringLiteral("mill")); }},
        {"MODIFY_WIDTH MAPITEM", [](Doc& x) { x.d.setMapItemWidth(x.m[0], 150); }},
        {"MODIFY_HEIGHT MAPITEM", [](Doc& x) { x.d.setMapItemHeight(x.m[0], 50); }},
        {"MODIFY_ROTATION MAPITEM", [](Doc& x) { x.d.setMapItemRotation(x.m[0], 90); }},
        {"MODIFY_GMONLY MAPITEM", [](Doc& x) { x.d.setMapItemGMOnly(x.m[0], true); }},
        {"MODIFY_LOCATION MAPITEM", [](Doc& x) { x.d.setMapItemLocation(x.m[0], QPoint(5, 6)); }},
        // MODIFY_x, TEXT
        {"MODIFY_COLOR TEXT", [](Doc& x) { x.d.setTextColor(x.t[0], Qt::red); }},
        {"MODIFY_OUTLINE_COLOR TEXT", [](Doc& x) { x.d.setTextOutlineColor(x.t[0], Qt::red); }},
        {"MODIFY_OUTLINE_SIZE TEXT", [](Doc& x) { x.d.setTextOutlineSize(x.t[0], 2.5f); }},
        {"MODIFY_FONT TEXT", [](Doc& x) { x.d.setTextFontName(x.t[0], QStringLiteral("Sans")); }},
        {"MODIFY_SIZE TEXT", [](Doc& x) { x.d.setTextFontSize(x.t[0], 12.3f); }},
        {"MODIFY_STYLE TEXT", [](Doc& x) { x.d.setTextFontStyle(x.t[0], 2); }},
        {"MODIFY_TAGS TEXT", [](Doc& x) { x.d.setTextTags(x.t[0], QStringLiteral("natural")); }},
        {"MODIFY_TEXT TEXT", [](Doc& x) { x.d.setTextText(x.t[0], QStringLiteral("Other")); }},
        {"MODIFY_LOCATION TEXT", [](Doc& x) { x.d.setTextLocation(x.t[0], QPoint(-4, 8)); }},
        {"MODIFY_ROTATION TEXT", [](Doc& x) { x.d.setTextRotation(x.t[0], 0.1 + 0.2); }},
        {"MODIFY_ID_TYPE HEX", [](Doc& x) { x.d.setHexType(9, 7, QStringLiteral("Swamp")); }},
    };
    return cases;
}

} // namespace

// For every case the snapshot, identities included, must match exactly after undo, after redo, and
// after undoing again.
TEST(ModelUndo, EveryKindOfEntryUndoesAndRedoesExactly)
{
    for (const auto& c : replayCases()) {
        SCOPED_TRACE(c.name);
        Doc x;
        const QString before = snapshot(x.d);
        c.edit(x);
        const QString after = snapshot(x.d);
        // An edit that changed nothing would make the checks below prove nothing.
        ASSERT_NE(before, after) << "the edit changes the document";
        ASSERT_EQ(x.d.getUndoStack().getActions().size(), 1) << "one step";

        x.d.undo();
        EXPECT_EQ(snapshot(x.d), before);
        x.d.redo();
        EXPECT_EQ(snapshot(x.d), after);
        x.d.undo();
        EXPECT_EQ(snapshot(x.d), before);
        // Nothing further either way changes anything.
        x.d.undo();
        EXPECT_EQ(snapshot(x.d), before);
    }
}

// A shape's point replaced by one at the end is one step, alone or inside an open group: undo
// puts the old point back between the same neighbours, redo takes it out again.
TEST(ModelUndo, AReplacedShapePointIsOneStep)
{
    // The same replacement is checked alone and inside an open group; either way the history gains
    // one entry.
    for (const bool grouped : {false, true}) {
        SCOPED_TRACE(grouped ? "in a group" : "alone");
        Doc x;
        const QString before = snapshot(x.d);
        if (grouped)
            x.d.startActionGroup();
        // Replacing index 1 of 100,0, 150,0 and 150,50 removes 150,0 and appends 130,40 at the
        // end.
        x.d.replaceContourPoint(x.c[1], 1, makePoint(130, 40));
        if (grouped)
            x.d.stopActionGroup();
        const QString after = snapshot(x.d);
        QList<QPoint> points;
        for (const Point& p : x.c[1]->getPoints())
            points << *p;
        EXPECT_EQ(points, QList<QPoint>({{100, 0}, {150, 50}, {130, 40}}));
        ASSERT_EQ(x.d.getUndoStack().getActions().size(), 1);
        x.d.undo();
        EXPECT_EQ(snapshot(x.d), before);
        x.d.redo();
        EXPECT_EQ(snapshot(x.d), after);
    }
    Doc x;
    // Index 3 lies past the three points, so the call throws std::invalid_argument and leaves the
    // points as they were.
    EXPECT_THROW(x.d.replaceContourPoint(x.c[1], 3, makePoint(1, 1)), std::invalid_argument);
    EXPECT_EQ(x.c[1]->getPoints().size(), 3);
}

TEST(ModelUndo, ReplayTableCoversEveryRecordedPair)
{
    // Every Action x Thing pair the document records appears in the replay cases above.
    QSet<QString> covered;
    for (const auto& c : replayCases()) {
        Doc x;
        c.edit(x);
        // The first and only entry each case records names the pair it covers.
        const auto entry = x.d.getUndoStack().getActions().first();
        covered.insert(UndoAction::actionName(entry->getAction()) + QLatin1Char(' ')
                       + UndoAction::thingName(entry->getThing()));
    }
    // Pairs are counted, not cases, so cases that record the same pair, such as direct and rollup
    // group adds, count once.
    EXPECT_EQ(covered.size(), 57);
}

TEST(ModelUndo, NewEntriesDropTheRedoTail)
{
    // A bare stack of four line additions, used to test its mark and its redo tail.
    UndoStack stack;
    auto a = std::make_shared<UndoAction>(Action::ADD, Thing::LINE, newLine(1));
    auto b = std::make_shared<UndoAction>(Action::ADD, Thing::LINE, newLine(2));
    auto c = std::make_shared<UndoAction>(Action::ADD, Thing::LINE, newLine(3));
    auto d = std::make_shared<UndoAction>(Action::ADD, Thing::LINE, newLine(4));
    stack.add(a);
    stack.add(b);
    stack.add(c);
    // Each undo read returns the entry at the mark and moves the mark back one.
    EXPECT_EQ(stack.getCurrentActionUndo(), c);
    EXPECT_EQ(stack.getCurrentActionUndo(), b);
    // The NoPop read returns the entry before the mark without moving it.
    EXPECT_EQ(stack.getCurrentActionNoPop(), a);
    // Adding after two undos drops b and c, the entries that could have been redone.
    stack.add(d);
    EXPECT_EQ(stack.getActions(), (QList<UndoActionPtr>{a, d}));
    // The mark counts the entries before it, a and d, so it is 2.
    EXPECT_EQ(stack.getCurrentMark(), 2);
    // At the newest entry there is nothing to redo: the call gives nullptr and leaves the mark at
    // 2.
    EXPECT_EQ(stack.getCurrentActionRedo(), nullptr);
    EXPECT_EQ(stack.getCurrentMark(), 2);
    EXPECT_EQ(stack.getCurrentActionNoPop(), d);
}

TEST(ModelUndo, HistoryKeepsTheNewestThousandEntries)
{
    MapData d(4, 4, QString());
    // The line's addition plus 1000 width changes make 1001 entries against a limit of 1000.
    auto line = newLine(0);
    d.addLine(line);
    for (int i = 1; i <= 1000; ++i)
        d.setLineWidth(line, i);
    // 1001 entries recorded: the line's addition is the one dropped.
    EXPECT_EQ(d.getUndoStack().getActions().size(), 1000);
    EXPECT_EQ(d.getUndoStack().getActions().first()->getAction(), Action::MODIFY_WIDTH);
    for (int i = 0; i < 1000; ++i)
        d.undo();
    // After 1000 undos every width change is reverted to the starting 3.0, but the line stays
    // because its addition has left the history.
    EXPECT_EQ(line->getWidth(), 3.0);
    EXPECT_EQ(d.getLinesx().size(), 1);
    d.undo();
    EXPECT_EQ(d.getLinesx().size(), 1) << "the 1001st undo does nothing";
    EXPECT_EQ(d.getUndoStack().getCurrentMark(), 0);
    // Redo reapplies the oldest kept entry, the width change with i = 1.
    d.redo();
    EXPECT_EQ(line->getWidth(), 1.0);
}

TEST(ModelUndo, AbsoluteMarkCountsEntriesThatLeftTheHistory)
{
    MapData d(4, 4, QString());
    const auto& stack = d.getUndoStack();
    // Each call changes its cell: i from 0 to 3 sets Ocean on cells 0 to 3, i from 4 to 7 sets
    // Swamp, and so on, so all 1001 calls record an entry.
    for (int i = 0; i < 1001; ++i)
        d.setHexType(i % 4, 0, (i / 4) % 2 ? QStringLiteral("Swamp") : QStringLiteral("Ocean"));
    // The absolute mark counts the dropped entry too: 1000 kept plus 1 gone.
    EXPECT_EQ(stack.getAbsoluteMark(), 1001);
    for (int i = 0; i < 1000; ++i)
        d.undo();
    // Back at the oldest kept entry, one step after the start: not the empty history.
    EXPECT_EQ(stack.getCurrentMark(), 0);
    // A current mark of 0 plus the one dropped entry gives an absolute mark of 1.
    EXPECT_EQ(stack.getAbsoluteMark(), 1);
    d.redo();
    // A forgotten entry counts as never recorded: the history is back where it was before it.
    d.getUndoStack().forget([&](const UndoActionPtr& e) { return e == stack.getActions().first(); });
    EXPECT_EQ(stack.getCurrentMark(), 0);
    EXPECT_EQ(stack.getAbsoluteMark(), 1);
}

TEST(ModelUndo, TerrainCellsOutsideTheMapOrUnchangedRecordNothing)
{
    MapData d(4, 3, QString());
    // A 4 by 3 map has columns 0 to 3 and rows 0 to 2, so x 4, y 3 and x -1 are outside and return
    // false; setting Empty on an Empty cell is no change.
    EXPECT_FALSE(d.setHexType(4, 0, QStringLiteral("Swamp")));
    EXPECT_FALSE(d.setHexType(0, 3, QStringLiteral("Swamp")));
    EXPECT_FALSE(d.setHexType(-1, 0, QStringLiteral("Swamp")));
    EXPECT_FALSE(d.setHexType(0, 0, QStringLiteral("Empty")));
    EXPECT_TRUE(d.getUndoStack().getActions().isEmpty());
    // A group that recorded nothing leaves no step; one that did is one step.
    d.startActionGroup();
    // Closing a group that recorded nothing leaves no entry and clears the open group.
    d.stopActionGroupUnlessEmpty();
    EXPECT_TRUE(d.getUndoStack().getActions().isEmpty());
    EXPECT_EQ(d.getUndoActionGroup(), nullptr);
    d.startActionGroup();
    // Each successful cell change returns true and goes into the open group.
    EXPECT_TRUE(d.setHexType(1, 1, QStringLiteral("Swamp")));
    EXPECT_TRUE(d.setHexType(1, 2, QStringLiteral("Swamp")));
    d.stopActionGroupUnlessEmpty();
    ASSERT_EQ(d.getUndoStack().getActions().size(), 1);
    // One undo reverts both cells.
    d.undo();
    EXPECT_EQ(d.getTerrain()[1][1].getType(), QStringLiteral("Empty"));
    EXPECT_EQ(d.getTerrain()[1][2].getType(), QStringLiteral("Empty"));
}

TEST(ModelUndo, ActionGroupIsOneStep)
{
    Doc x;
    const QString before = snapshot(x.d);
    x.d.startActionGroup();
    auto extra = newLine(50);
    // Adds, a property change on the new line, a label add, a reorder and a closed rollup all go
    // into the one open group.
    x.d.addLine(extra);
    x.d.setLineWidth(extra, 9.0);
    x.d.addText(newText(5));
    x.d.moveMapItemToBack(x.m[2]);
    x.d.startLineRollup();
    x.d.addLine(newLine(60));
    x.d.stopLineRollup(); // recorded into the open group
    // While the group is open, nothing reaches the stack.
    EXPECT_EQ(x.d.getUndoStack().getActions().size(), 0);
    x.d.stopActionGroup();
    const QString after = snapshot(x.d);
    ASSERT_EQ(x.d.getUndoStack().getActions().size(), 1);
    x.d.undo();
    EXPECT_EQ(snapshot(x.d), before);
    x.d.redo();
    EXPECT_EQ(snapshot(x.d), after);
}

TEST(ModelUndo, StopWithoutStartAddsAnEmptyStep)
{
    Doc x;
    // One real entry, followed by a stop with no group open.
    x.d.setLineWidth(x.l[0], 8.0);
    x.d.stopActionGroup();
    // The stop pushed an empty entry on top of the width change.
    EXPECT_EQ(x.d.getUndoStack().getActions().size(), 2);
    x.d.undo(); // the empty step
    EXPECT_EQ(x.l[0]->getWidth(), 8.0);
    x.d.undo();
    EXPECT_EQ(x.l[0]->getWidth(), 3.0);
}

TEST(ModelUndo, RestartingAGroupDropsItsEntries)
{
    Doc x;
    // Starting a second group without stopping the first discards the first group's entries, but
    // not the edits they described.
    x.d.startActionGroup();
    x.d.setLineWidth(x.l[0], 8.0);
    x.d.startActionGroup();
    x.d.setLineWidth(x.l[1], 9.0);
    x.d.stopActionGroup();
    x.d.undo();
    EXPECT_EQ(x.l[0]->getWidth(), 8.0) << "the dropped group's edit stays without an entry";
    EXPECT_EQ(x.l[1]->getWidth(), 3.0);
}

TEST(ModelUndo, RollupRecordsNothingUntilClosed)
{
    MapData d(4, 4, QString());
    // While a line rollup is open, additions are collected instead of recorded.
    d.startLineRollup();
    for (int i = 0; i < 200; ++i)
        d.addLine(newLine(i));
    EXPECT_EQ(d.getLinesx().size(), 200);
    EXPECT_TRUE(d.getUndoStack().getActions().isEmpty());
    // Removing and changing still record while the rollup is open.
    d.setLineWidth(d.getLinesx().first(), 1.0);
    EXPECT_EQ(d.getUndoStack().getActions().size(), 1);
    // Closing the rollup adds its group entry after the width change that was recorded at once,
    // making two entries.
    d.stopLineRollup();
    ASSERT_EQ(d.getUndoStack().getActions().size(), 2);
    EXPECT_EQ(d.getUndoStack().getActions().last()->getThing(), Thing::LINE_GROUP);
    // Undoing the group entry removes all 200 lines.
    d.undo();
    EXPECT_TRUE(d.getLinesx().isEmpty());
    d.stopLineRollup(); // none open: nothing
    EXPECT_EQ(d.getUndoStack().getActions().size(), 2);
}

TEST(ModelUndo, RestartedRollupLeavesEarlierObjectsWithoutEntry)
{
    MapData d(4, 4, QString());
    d.startContourRollup();
    d.addContour(newShape(0));
    // Restarting the rollup forgets the first shape, so undo removes only the second.
    d.startContourRollup();
    d.addContour(newShape(100));
    d.stopContourRollup();
    d.undo();
    EXPECT_EQ(d.getContoursx().size(), 1);
}

TEST(ModelUndo, UndoOfARemovedObjectPutsItOnTop)
{
    Doc x;
    // Removing the bottom line and undoing puts it back last, on top, not at its old index.
    x.d.removeLine(x.l[0]);
    x.d.undo();
    EXPECT_EQ(x.d.getLinesx(), (QList<LinePtr>{x.l[1], x.l[2], x.l[0]}));
}

TEST(ModelUndo, UndoOfAnAddedDuplicatePointRemovesTheFirstEqualPoint)
{
    MapData d(4, 4, QString());
    auto line = newLine(0); // (0,0) (100,0) (200,0)
    d.addLine(line);
    const Point first = line->getPoints()[0];
    // The added point has the same coordinates as the line's first point.
    d.addPointToLine(line, 2, makePoint(0, 0));
    // Undo removes the first point equal by coordinates, the original at index 0, so the added
    // copy is left at the end.
    d.undo();
    ASSERT_EQ(line->getPoints().size(), 3);
    EXPECT_NE(line->getPoints()[0], first) << "the first point with those coordinates went";
    EXPECT_EQ(*line->getPoints().last(), QPoint(0, 0));
}

TEST(ModelUndo, PointReplayToleratesEditsThatBypassTheHistory)
{
    MapData d(4, 4, QString());
    auto line = newLine(0);
    d.addLine(line);
    d.addPointToLine(line, 2, makePoint(300, 0)); // recorded at index 3
    // Removing 200,0 records index 2, while adding 300,0 recorded index 3.
    d.removePointFromLine(line, line->getPoints()[2]); // (200,0), recorded at index 2
    // The point editors remove points directly.
    line->getPoints().clear();
    EXPECT_NO_THROW(d.undo()); // puts (200,0) back, index clamped to the empty list
    ASSERT_EQ(line->getPoints().size(), 1);
    EXPECT_EQ(*line->getPoints()[0], QPoint(200, 0));
    EXPECT_NO_THROW(d.undo()); // (300,0) is gone: nothing to remove
    EXPECT_EQ(line->getPoints().size(), 1);
    EXPECT_NO_THROW(d.redo()); // re-insert at index 3, clamped to the end
    EXPECT_EQ(*line->getPoints().last(), QPoint(300, 0));
    // Redoing the removal takes 200,0 out again, leaving only 300,0.
    EXPECT_NO_THROW(d.redo());
    EXPECT_EQ(line->getPoints().size(), 1);
    EXPECT_EQ(*line->getPoints()[0], QPoint(300, 0));

    // A removal of a point that was not in the line has no index to go back to.
    auto other = newLine(5);
    d.addLine(other);
    // 7,7 was never in the line, so the entry has no index and its undo changes nothing.
    d.removePointFromLine(other, makePoint(7, 7));
    EXPECT_NO_THROW(d.undo());
    EXPECT_EQ(other->getPoints().size(), 3);

    // Shape points too.
    auto shape = newShape(0);
    d.addContour(shape);
    d.addPointToContour(shape, makePoint(1, 1));
    // After the list is cleared, undo finds no point to remove, and redo appends the added point
    // back, leaving one.
    shape->getPoints().clear();
    EXPECT_NO_THROW(d.undo());
    EXPECT_NO_THROW(d.redo());
    EXPECT_EQ(shape->getPoints().size(), 1);
}

TEST(ModelUndo, RedoOfAColourChangeTracesTheNewColour)
{
    Doc x;
    x.d.setLineColor(x.l[0], QColor(Qt::red));
    x.d.undo();
    testing::internal::CaptureStdout();
    x.d.redo();
    // The trace is next: followed by the new colour as an integer.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "next:-65536\n");
}

TEST(ModelUndo, AbsentEntriesAndPointsWithoutParentDoNothing)
{
    Doc x;
    const QString before = snapshot(x.d);
    // A null entry is ignored in both directions.
    x.d.undoAction(nullptr);
    x.d.redoAction(nullptr);
    // This point entry carries no line it belongs to, so replay has nothing to apply it to.
    auto orphan = std::make_shared<UndoAction>(Action::ADD, Thing::LINE_PT, makePoint(0, 0));
    x.d.undoAction(orphan);
    x.d.redoAction(orphan);
    // A plain MODIFY names no property, so redoing it changes nothing.
    auto undeclared = std::make_shared<UndoAction>(Action::MODIFY, Thing::LINE, x.l[0]);
    x.d.redoAction(undeclared);
    EXPECT_EQ(snapshot(x.d), before);
}
