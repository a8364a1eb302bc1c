/*
 * Holds one open map document: a column-major grid of terrain hexes, the drawing-ordered lists of
 * lines, shapes, map items and texts, and the editor's transient state. Each content edit changes
 * the object and records an UndoAction through record(), which routes it into an open
 * UndoActionGroup or else onto undoStack. replay later applies an entry backwards for undo or
 * forwards for redo, taking old values from modifier1 and new ones from modifier2. Rollups, drag
 * folding and action groups merge many edits into one step, and copy, cut and paste move the
 * content selected by the marking polygon.
 */
#include "model/MapData.h"

#include <algorithm>
#include <functional>
#include <limits>
#include <stdexcept>
#include <type_traits>
#include <utility>

#include "compat/ColorText.h"
#include "compat/IntMath.h"
#include "compat/Random.h"
#include "compat/Trace.h"

namespace mapgen {

using model::UndoAction;
using model::UndoActionGroup;
using model::UndoActionPtr;
using model::UndoValue;
using model::undoValueAs;

namespace {

// Colours compare by their ARGB value; two absent colours are equal.
bool sameColor(const QColor& a, const QColor& b)
{
    // Validity is compared first, so an absent colour never equals a present one, whatever the
    // rgba of an invalid QColor holds.
    if (a.isValid() != b.isValid())
        return false;
    return !a.isValid() || a.rgba() == b.rgba();
}

using Thing = model::UndoAction::Thing;

// How each kind of content object is named in errors and recorded in the history.
template <typename T>
struct Kind;
// Text has no group member, so the group-based templates addObjects and stopRollup do not compile
// for Text; its adds are always recorded one by one.
template <>
struct Kind<Line> {
    static constexpr const char* name = "line";
    static constexpr Thing thing = Thing::LINE, group = Thing::LINE_GROUP;
};
template <>
struct Kind<Contour> {
    static constexpr const char* name = "shape";
    static constexpr Thing thing = Thing::CONTOUR, group = Thing::CONTOUR_GROUP;
};
template <>
struct Kind<MapItem> {
    static constexpr const char* name = "map item";
    static constexpr Thing thing = Thing::MAPITEM, group = Thing::MAPITEM_GROUP;
};
template <>
struct Kind<Text> {
    static constexpr const char* name = "text";
    static constexpr Thing thing = Thing::TEXT;
};

template <typename T>
void requireObject(const std::shared_ptr<T>& p, const char* what)
{
    // A null object is rejected before anything is changed or recorded.
    if (!p)
        throw std::invalid_argument(std::string("No ") + what + " given");
}

// Edits that bypass the history can shift or remove points; a recorded index is kept inside the list.
qsizetype clampIndex(qsizetype index, qsizetype size)
{
    // Examples: index 7 in a list of 4 becomes 4, which appends; index −2 becomes 0.
    return std::clamp<qsizetype>(index, 0, size);
}

template <typename T>
void putAt(QList<std::shared_ptr<T>>& list, const std::shared_ptr<T>& object, int index)
{
    // Removing first makes the index count the list without the object: putting x back at 2 into
    // [a, b, c] gives [a, b, x, c]. An object that is not in the list is simply inserted.
    list.removeOne(object);
    list.insert(clampIndex(index, list.size()), object);
}

int indexValue(const UndoValue& v)
{
    // Reads the int stored in an undo value; used for the indices recorded in modifier1 and
    // modifier2.
    return undoValueAs<int>(v);
}

} // namespace

// A new, empty map: the upload id is compat::mathRandom() times 1000000, truncated; the title is
// "title"; every list, editor, optional point and flag starts empty or false.
MapData::MapData(int numHexesWide_, int numHexesHigh_, const QString& buildingInteriorDir_)
    : MapData(false, false, nullptr, compat::jtrunc(compat::mathRandom() * 1000000), numHexesWide_, numHexesHigh_,
              QStringLiteral("title"), {}, {}, {}, {}, {}, {}, nullptr, nullptr, nullptr, {}, {}, std::nullopt,
              std::nullopt, std::nullopt, nullptr, std::nullopt, false, false, {}, std::nullopt, std::nullopt,
              QString(), false, QImage(), 0.0, 0.0, 0.0, 0.0, std::nullopt, false, false, false,
              buildingInteriorDir_)
{
}

MapData::MapData(bool isSelectingAreaForSave_, bool isMarkingPolygon_, const ContourPtr& markingPolygon_,
                 int uploadId_, int numHexesWide_, int numHexesHigh_, const QString& title_,
                 const QList<model::NotePtr>& preNotesMap_, const QList<model::NotePtr>& postNotesMap_,
                 const NotesMap& notesMap_, const QList<ContourPtr>& roomsToHide_, const QList<LinePtr>& lines_,
                 const QList<ContourPtr>& contours_, const LinePtr& currentLine_,
                 const std::shared_ptr<LineEditor>& lineEditor_, const std::shared_ptr<ContourEditor>& contourEditor_,
                 const QList<TextPtr>& texts_, const QList<MapItemPtr>& mapItems_,
                 const OptionalPoint& lastUploadAreaStartPt_, const OptionalPoint& lastUploadAreaEndPt_,
                 const OptionalPoint& lastUploadSizes_, const MapItemPtr& draggingMapItem_,
                 const OptionalPoint& pressPoint_, bool dragLineDraw_, bool paintingImage_,
                 const QMap<QString, QImage>& scaledTextures_, const OptionalPoint& moveFeaturePt_,
                 const OptionalPoint& moveFeatureLoc_, const QString& featureMoving_, bool mouseInPane_,
                 const QImage& mouseImage_, double textstartx_, double textstarty_, double textorigx_,
                 double textorigy_, const OptionalPoint& lastMousePt_, bool settingsizeratio_, bool errorsizecond_,
                 bool spaceDown_, const QString& buildingInteriorDir_)
    : selectingAreaForSave(isSelectingAreaForSave_)
    , markingPolygonFlag(isMarkingPolygon_)
    , markingPolygon(markingPolygon_)
    , uploadId(uploadId_)
    , numHexesWide(numHexesWide_)
    , numHexesHigh(numHexesHigh_)
    , title(title_)
    , notesMap(notesMap_)
    , preNotesMap(preNotesMap_)
    , postNotesMap(postNotesMap_)
    , roomsToHide(roomsToHide_)
    , lines(lines_)
    , contours(contours_)
    , currentLine(currentLine_)
    , lineEditor(lineEditor_)
    , contourEditor(contourEditor_)
    , texts(texts_)
    , mapItems(mapItems_)
    , lastUploadAreaStartPt(lastUploadAreaStartPt_)
    , lastUploadAreaEndPt(lastUploadAreaEndPt_)
    , lastUploadSizes(lastUploadSizes_)
    , draggingMapItem(draggingMapItem_)
    , pressPoint(pressPoint_)
    , dragLineDraw(dragLineDraw_)
    , paintingImage(paintingImage_)
    , scaledTextures(scaledTextures_)
    , moveFeaturePt(moveFeaturePt_)
    , moveFeatureLoc(moveFeatureLoc_)
    , featureMoving(featureMoving_)
    , mouseInPane(mouseInPane_)
    , mouseImage(mouseImage_)
    , textstartx(textstartx_)
    , textstarty(textstarty_)
    , textorigx(textorigx_)
    , textorigy(textorigy_)
    , lastMousePt(lastMousePt_)
    , settingsizeratio(settingsizeratio_)
    , errorsizecond(errorsizecond_)
    , spaceDown(spaceDown_)
    , borderColor(terrain::Hex::defaultCellColor())
    , buildingInteriorDir(buildingInteriorDir_)
{
    // Every cell starts with the first type name of Hex::TYPES; terrain is indexed
    // terrain[column][row], as setHexType and the HEX replay expect.
    const QString empty = terrain::Hex::TYPES.first();
    for (int c = 0; c < numHexesWide; ++c) {
        QList<terrain::Hex> column;
        // A negative height reserves nothing, and the inner loop then adds no cells, leaving empty
        // columns.
        column.reserve(std::max(numHexesHigh, 0));
        for (int r = 0; r < numHexesHigh; ++r)
            column.append(terrain::Hex(empty));
        terrain.append(column);
    }
}

QRect MapData::getMapSize() const
{
    // Example: a map 10 hexes wide and 8 high is (10*900)/4+75 = 2325 wide and 8*300+150 = 2550
    // high; the integer division truncates before the 75 is added.
    const int w = compat::wrapAdd(compat::wrapMul(numHexesWide, 900) / 4, 75);
    const int h = compat::wrapAdd(compat::wrapMul(numHexesHigh, 300), 150);
    return QRect(0, 0, w, h);
}

// ---------------------------------------------------------------- recording

void MapData::record(const UndoActionPtr& entry)
{
    // While a group is open, entries join it and reach the stack only when stopActionGroup pushes
    // the whole group.
    if (undoActionGroup)
        undoActionGroup->addAction(entry);
    else
        undoStack.add(entry);
}

void MapData::record(Action action, Thing thing, UndoValue object, UndoValue oldValue, UndoValue newValue,
                     UndoValue parent)
{
    // Builds one UndoAction from its parts, parent last, and records it.
    record(std::make_shared<UndoAction>(action, thing, std::move(object), std::move(oldValue), std::move(newValue),
                                        std::move(parent)));
}

// ---------------------------------------------------------------- content

template <typename T>
void MapData::addObject(QList<std::shared_ptr<T>>& list, Rollup<T>* rollup, const std::shared_ptr<T>& object)
{
    // rollup may be null, as for texts. When it points at an open rollup, the object is only
    // collected, and stopRollup later records all collected objects as one group entry.
    requireObject(object, Kind<T>::name);
    list.append(object);
    if (rollup && *rollup)
        (*rollup)->append(object);
    else
        record(std::make_shared<UndoAction>(Action::ADD, Kind<T>::thing, object));
}

template <typename T>
void MapData::addObjects(QList<std::shared_ptr<T>>& list, Rollup<T>& rollup, const QList<std::shared_ptr<T>>& objects)
{
    // All objects are checked before any is appended, so a null in the middle leaves both the list
    // and the history unchanged.
    for (const auto& o : objects)
        requireObject(o, Kind<T>::name);
    list.append(objects);
    // Without an open rollup, the batch is recorded as one group-kind ADD, which replay handles
    // with its list branch.
    if (rollup)
        rollup->append(objects);
    else
        record(std::make_shared<UndoAction>(Action::ADD, Kind<T>::group, objects));
}

template <typename T>
void MapData::removeObject(QList<std::shared_ptr<T>>& list, const std::shared_ptr<T>& object)
{
    // removeOne does nothing for an absent object, but the REMOVE entry is recorded anyway; since
    // it carries no index, undoing it appends the object at the end of the list.
    requireObject(object, Kind<T>::name);
    list.removeOne(object);
    record(std::make_shared<UndoAction>(Action::REMOVE, Kind<T>::thing, object));
}

// Thin wrappers pairing each content list with its rollup; removal has no rollup and always
// records.
void MapData::addLine(LinePtr line) { addObject(lines, &rollupLines, line); }
void MapData::addLines(const QList<LinePtr>& list) { addObjects(lines, rollupLines, list); }
void MapData::addContour(ContourPtr shape) { addObject(contours, &rollupContours, shape); }
void MapData::addContours(const QList<ContourPtr>& list) { addObjects(contours, rollupContours, list); }
void MapData::addMapItem(MapItemPtr item) { addObject(mapItems, &rollupMapItems, item); }
void MapData::addMapItems(const QList<MapItemPtr>& list) { addObjects(mapItems, rollupMapItems, list); }
void MapData::addText(TextPtr text) { addObject<Text>(texts, nullptr, text); } // labels have no rollup
void MapData::removeLine(LinePtr line) { removeObject(lines, line); }
void MapData::removeContour(ContourPtr shape) { removeObject(contours, shape); }
void MapData::removeMapItem(MapItemPtr item) { removeObject(mapItems, item); }
void MapData::removeText(TextPtr text) { removeObject(texts, text); }

void MapData::addPointToLine(LinePtr line, int index, Point point)
{
    requireObject(line, "line");
    requireObject(point, "point");
    // Callers pass 0 to make the point the first one and the last index to append; the recorded
    // index is where the point really is, so that redo puts it back at the same place.
    int at;
    // Index 0 on a non-empty line inserts in front; any other index, or 0 on an empty line,
    // appends through addPtx. For a FRACTAL line addPtx may first append random midpoints, which
    // get no entries of their own, and the recorded index is that of the given point, the last
    // one.
    if (index == 0 && !line->getPoints().isEmpty()) {
        line->insertPtx(point, 0);
        at = 0;
    } else {
        line->addPtx(point);
        at = static_cast<int>(line->getPoints().size()) - 1;
    }
    // Modifier1 holds the index and the parent holds the line; replay uses both to remove or
    // reinsert this same point object.
    record(Action::ADD, Thing::LINE_PT, point, at, {}, line);
}

void MapData::removePointFromLine(LinePtr line, Point point)
{
    requireObject(line, "line");
    requireObject(point, "point");
    // The index is taken before removal; a point not in the line gives −1, which insertLinePoint
    // skips on undo.
    const int index = static_cast<int>(indexOfEqualPoint(line->getPoints(), *point));
    line->removePtx(*point);
    record(Action::REMOVE, Thing::LINE_PT, point, index, {}, line);
}

void MapData::addPointToContour(ContourPtr shape, Point point)
{
    requireObject(shape, "shape");
    requireObject(point, "point");
    // No index is recorded: undo removes the first equal point, and redo appends at the end.
    shape->addPtx(point);
    record(Action::ADD, Thing::CONTOUR_PT, point, {}, {}, shape);
}

void MapData::removePointToContour(ContourPtr shape, Point point)
{
    requireObject(shape, "shape");
    requireObject(point, "point");
    // Only records; the shape's points are not touched here. With no index recorded, undo appends
    // the point at the end of the shape.
    record(Action::REMOVE, Thing::CONTOUR_PT, point, {}, {}, shape);
}

void MapData::replaceContourPoint(ContourPtr shape, qsizetype index, Point point)
{
    requireObject(shape, "shape");
    requireObject(point, "point");
    // Only an existing index can be replaced, so an empty shape always throws.
    if (index < 0 || index >= shape->getPoints().size())
        throw std::invalid_argument("No point of the shape to replace");
    // The old point object is taken out and the new one appended by addPtx, so the replacement
    // ends up last in the list rather than at index.
    const Point old = shape->getPoints().takeAt(index);
    shape->invalidate();
    shape->addPtx(point);
    // Both entries make one step (or join the open group); the old point's index puts it back
    // where it was.
    auto step = std::make_shared<UndoActionGroup>();
    step->addAction(std::make_shared<UndoAction>(Action::REMOVE, Thing::CONTOUR_PT, old, static_cast<int>(index),
                                                 UndoValue{}, shape));
    step->addAction(std::make_shared<UndoAction>(Action::ADD, Thing::CONTOUR_PT, point, UndoValue{}, UndoValue{},
                                                 shape));
    // With a group open, the two entries join it flat rather than as a nested group; otherwise the
    // pair is pushed as one undo step.
    if (!undoActionGroup)
        undoStack.add(step);
    else
        for (const UndoActionPtr& entry : step->getActions())
            undoActionGroup->addAction(entry);
}

// ---------------------------------------------------------------- property setters

template <typename T, typename Get, typename Set, typename V>
void MapData::setProperty(const std::shared_ptr<T>& object, Action action, Get get, Set set, const V& value)
{
    requireObject(object, Kind<T>::name);
    // The old value is read before the setter runs, so the entry holds the old value in modifier1
    // and the new one in modifier2; swapping these lines would record the new value twice. Unlike
    // the colour form, an unchanged value is still recorded.
    record(action, Kind<T>::thing, object, std::invoke(get, *object), value);
    std::invoke(set, *object, value);
}

template <typename T, typename Get, typename Set>
void MapData::setColorProperty(const std::shared_ptr<T>& object, Action action, Get get, Set set, const QColor& color)
{
    requireObject(object, Kind<T>::name);
    // An equal colour records nothing, so repeated picks of the same colour add no undo steps.
    if (sameColor(color, std::invoke(get, *object)))
        return;
    setProperty(object, action, get, set, color);
}

void MapData::setLineColor(LinePtr line, const QColor& color)
{
    // Each line setter pairs a property with its Action; replayModify must handle the same Thing
    // and Action pair for undo to restore it.
    setColorProperty(line, Action::MODIFY_COLOR, &Line::getColor, &Line::setColorx, color);
}

void MapData::setLineWidth(LinePtr line, double width)
{
    setProperty(line, Action::MODIFY_WIDTH, &Line::getWidth, &Line::setWidthx, width);
}

void MapData::setLineStyle(LinePtr line, Line::Style style)
{
    setProperty(line, Action::MODIFY_STYLE, &Line::getStyle, &Line::setStylex, style);
}

void MapData::setLineTags(LinePtr line, const QString& tags)
{
    setProperty(line, Action::MODIFY_TAGS, &Line::getTags, &Line::setTagsx, tags);
}

void MapData::setLineTexture(LinePtr line, const QString& texture)
{
    setProperty(line, Action::MODIFY_TEXTURE, &Line::getTexture, &Line::setTexturex, texture);
}

void MapData::setLineIdType(LinePtr line, const QString& idtype)
{
    setProperty(line, Action::MODIFY_ID_TYPE, &Line::getIdtype, &Line::setIdtypex, idtype);
}

void MapData::setLineHashInvert(LinePtr line, bool inverted)
{
    setProperty(line, Action::MODIFY_HASH_INVERT, &Line::isHashInverted, &Line::setHashInvertedx, inverted);
}

void MapData::setLineSnapToVertex(LinePtr line, bool snap)
{
    setProperty(line, Action::MODIFY_SNAP, &Line::isSnapToVertex, &Line::setSnapToVertexx, snap);
}

void MapData::setContourFill(ContourPtr shape, const Fill& fill)
{
    // MODIFY_WIDTH is shared with lines and map items; replay tells them apart by the entry's
    // Thing and reads a double here.
    setProperty(shape, Action::MODIFY_FILL, &Contour::getFill, &Contour::setFillx, fill);
}

void MapData::setContourBorder(ContourPtr shape, const Fill& border)
{
    setProperty(shape, Action::MODIFY_BORDER, &Contour::getBorder, &Contour::setBorderx, border);
}

void MapData::setContourOpacity(ContourPtr shape, double opacity)
{
    setProperty(shape, Action::MODIFY_OPACITY, &Contour::getOpacity, &Contour::setOpacityx, opacity);
}

void MapData::setContourWidth(ContourPtr shape, double width)
{
    setProperty(shape, Action::MODIFY_WIDTH, &Contour::getWidth, &Contour::setWidthx, width);
}

void MapData::setContourClosure(ContourPtr shape, int closure)
{
    setProperty(shape, Action::MODIFY_CLOSURE, &Contour::getClosure, &Contour::setClosurex, closure);
}

void MapData::setContourStartAngle(ContourPtr shape, int angle)
{
    setProperty(shape, Action::MODIFY_START_ANGLE, &Contour::getStartangle, &Contour::setStartanglex, angle);
}

void MapData::setContourEndAngle(ContourPtr shape, int extent)
{
    setProperty(shape, Action::MODIFY_END_ANGLE, &Contour::getEndangle, &Contour::setEndanglex, extent);
}

void MapData::setMapItemFillColor(MapItemPtr item, const QColor& color)
{
    setColorProperty(item, Action::MODIFY_COLOR, &MapItem::getFillColor, &MapItem::setFillColorx, color);
}

void MapData::setMapItemOutlineColor(MapItemPtr item, const QColor& color)
{
    setColorProperty(item, Action::MODIFY_OUTLINE_COLOR, &MapItem::getOutlineColor, &MapItem::setOutlineColorx, color);
}

void MapData::setMapItemLabelTextColor(MapItemPtr item, const QColor& color)
{
    setColorProperty(item, Action::MODIFY_LABEL_TEXT_COLOR, &MapItem::getLabelTextColor,
                     &MapItem::setLabelTextColorx, color);
}

void MapData::setMapItemLabelBGColor(MapItemPtr item, const QColor& color)
{
    setColorProperty(item, Action::MODIFY_LABEL_BG_COLOR, &MapItem::getLabelBGColor, &MapItem::setLabelBGColorx,
                     color);
}

void MapData::setMapItemLabel(MapItemPtr item, const QString& label)
{
    setProperty(item, Action::MODIFY_LABEL, &MapItem::getLabel, &MapItem::setLabelx, label);
}

void MapData::setMapItemWidth(MapItemPtr item, int percent)
{
    // Map item width and height are recorded and replayed as int values.
    setProperty(item, Action::MODIFY_WIDTH, &MapItem::getWidth, &MapItem::setWidthx, percent);
}

void MapData::setMapItemHeight(MapItemPtr item, int percent)
{
    setProperty(item, Action::MODIFY_HEIGHT, &MapItem::getHeight, &MapItem::setHeightx, percent);
}

void MapData::setMapItemRotation(MapItemPtr item, int degrees)
{
    setProperty(item, Action::MODIFY_ROTATION, &MapItem::getRotation, &MapItem::setRotationx, degrees);
}

void MapData::setMapItemGMOnly(MapItemPtr item, bool gmOnly)
{
    setProperty(item, Action::MODIFY_GMONLY, &MapItem::isGmOnly, &MapItem::setGmOnlyx, gmOnly);
}

void MapData::setMapItemLocation(MapItemPtr item, const QPoint& location)
{
    requireObject(item, "map item");
    // A drag is many moves; while nothing else is recorded in between they stay one entry
    // from the first location to the last. Inside an open group the history's top belongs to an
    // earlier step, which a grouped move must not swallow.
    UndoValue oldValue = item->getLocation();
    // Merging example: moving A→B and then B→C leaves one entry A→C, because the second call pops
    // the A→B entry and reuses its old location A.
    const UndoActionPtr current = undoStack.getCurrentActionNoPop();
    if (current && !undoActionGroup && current->getAction() == Action::MODIFY_LOCATION) {
        const auto* moved = std::get_if<MapItemPtr>(&current->getObject());
        if (moved && *moved == item) {
            // Pops the earlier move, so the new entry replaces it instead of stacking on top of
            // it.
            undoStack.getCurrentActionUndo();
            oldValue = current->getModifier1();
        }
    }
    record(Action::MODIFY_LOCATION, Thing::MAPITEM, item, oldValue, location);
    item->setLocationx(location);
}

void MapData::setTextColor(TextPtr text, const QColor& color)
{
    setColorProperty(text, Action::MODIFY_COLOR, &Text::getColor, &Text::setColorx, color);
}

void MapData::setTextOutlineColor(TextPtr text, const QColor& color)
{
    setColorProperty(text, Action::MODIFY_OUTLINE_COLOR, &Text::getOutlineColor, &Text::setOutlineColorx, color);
}

void MapData::setTextOutlineSize(TextPtr text, float size)
{
    setProperty(text, Action::MODIFY_OUTLINE_SIZE, &Text::getOutlineSize, &Text::setOutlineSizex, size);
}

void MapData::setTextFontName(TextPtr text, const QString& name)
{
    setProperty(text, Action::MODIFY_FONT, &Text::getFontName, &Text::setFontNamex, name);
}

void MapData::setTextFontSize(TextPtr text, float size)
{
    setProperty(text, Action::MODIFY_SIZE, &Text::getFontSize, &Text::setFontSizex, size);
}

void MapData::setTextFontStyle(TextPtr text, int style)
{
    setProperty(text, Action::MODIFY_STYLE, &Text::getFontStyle, &Text::setFontStylex, style);
}

void MapData::setTextTags(TextPtr text, const QString& tags)
{
    setProperty(text, Action::MODIFY_TAGS, &Text::getTags, &Text::setTagsx, tags);
}

void MapData::setTextText(TextPtr text, const QString& value)
{
    setProperty(text, Action::MODIFY_TEXT, &Text::getText, &Text::setTextx, value);
}

void MapData::setTextLocation(TextPtr text, const QPoint& location)
{
    // Text takes its location as separate x and y, so the setter is adapted by a lambda; the
    // recorded values are QPoints.
    setProperty(text, Action::MODIFY_LOCATION, &Text::getLocation,
                [](Text& t, const QPoint& p) { t.setLocationx(p.x(), p.y()); }, location);
}

void MapData::setTextRotation(TextPtr text, double degrees)
{
    setProperty(text, Action::MODIFY_ROTATION, &Text::getRotation, &Text::setRotationx, degrees);
}

bool MapData::setHexType(int column, int row, const QString& type)
{
    // Out-of-range cells return false without recording; terrain is indexed column first.
    if (column < 0 || column >= terrain.size() || row < 0 || row >= terrain[column].size())
        return false;
    terrain::Hex& cell = terrain[column][row];
    const QString old = cell.getType();
    // An unchanged type records nothing and returns false, so callers can tell whether the map
    // changed.
    if (old == type)
        return false;
    cell.setType(type);
    // The cell is recorded by its coordinates as a QPoint; replay looks it up in terrain again.
    record(Action::MODIFY_ID_TYPE, Thing::HEX, QPoint(column, row), old, type);
    return true;
}

// ---------------------------------------------------------------- undo and redo

void MapData::undo()
{
    // A null entry taken from the stack is ignored by replay.
    replay(undoStack.getCurrentActionUndo(), true);
}

void MapData::redo()
{
    replay(undoStack.getCurrentActionRedo(), false);
}

void MapData::undoAction(const UndoActionPtr& entry)
{
    // Replays a given entry without moving the stack's position.
    replay(entry, true);
}

void MapData::redoAction(const UndoActionPtr& entry)
{
    replay(entry, false);
}

void MapData::startLineDrag()
{
    // Remembers the stack's absolute mark when the drag begins; endLineDrag counts the entries
    // added since then.
    lineDragStart = undoStack.getAbsoluteMark();
}

void MapData::endLineDrag(const LinePtr& line)
{
    // std::exchange clears the start mark, so only the first endLineDrag after a start can fold,
    // and a call with no drag started does nothing.
    const std::optional<qint64> start = std::exchange(lineDragStart, std::nullopt);
    // Inside an open group the drag's entries went into the group, not onto the stack, so there is
    // nothing there to fold.
    if (!line || !start || undoActionGroup)
        return;
    const QList<UndoActionPtr>& actions = undoStack.getActions();
    const int mark = undoStack.getCurrentMark();
    auto belongs = [&](const UndoActionPtr& entry, Thing thing) {
        if (!entry || entry->getAction() != Action::ADD || entry->getThing() != thing)
            return false;
        const UndoValue& owner = thing == Thing::LINE ? entry->getObject() : entry->getParent();
        const auto* l = std::get_if<LinePtr>(&owner);
        return l && *l == line;
    };
    // The drag's own entries; those that left the history beyond its limit are not there to fold.
    const qint64 since = undoStack.getAbsoluteMark() - *start;
    if (since <= 0)
        return;
    // Worked example: 4 entries since the start with mark 10 give first = 6, and entries 6 to 9
    // must all add points to this line. When since exceeds mark, older entries are no longer on
    // the stack and first starts at 0.
    int first = since > mark ? 0 : mark - static_cast<int>(since);
    for (int i = first; i < mark; ++i)
        if (!belongs(actions[i], Thing::LINE_PT))
            return;
    // A line that the drag's own press made joins the drag's step.
    if (first > 0 && belongs(actions[first - 1], Thing::LINE))
        --first;
    // A single entry needs no folding; two or more become one group, so one undo removes the whole
    // stroke.
    if (mark - first >= 2)
        foldTop(mark - first);
}

void MapData::foldTop(int count)
{
    // Pops newest first and prepends, so taken ends up in the original order that the group's
    // forward replay needs.
    QList<UndoActionPtr> taken;
    for (int i = 0; i < count; ++i)
        taken.prepend(undoStack.getCurrentActionUndo());
    auto group = std::make_shared<UndoActionGroup>();
    for (const UndoActionPtr& entry : taken)
        group->addAction(entry);
    undoStack.add(group);
}

void MapData::endLinePointDrag(const LinePtr& line, const Point& point, const QPoint& from, qint64 startMark)
{
    requireObject(line, "line");
    requireObject(point, "point");
    // A point released where it started records nothing.
    if (*point == from)
        return;
    // Modifier1 holds from and modifier2 the point's current location.
    record(Action::MODIFY_LOCATION, Thing::LINE_PT, point, from, *point, line);
    if (undoActionGroup)
        return;
    // A drag in an editor that extends the line also appended points, each recorded on its own.
    const QList<UndoActionPtr>& actions = undoStack.getActions();
    const int mark = undoStack.getCurrentMark();
    const qint64 since = undoStack.getAbsoluteMark() - startMark;
    // since 1 means only the move just recorded; since above mark means earlier entries have left
    // the stack. Example: startMark 20, absolute mark 23, mark 9: entries 6 and 7 must be this
    // line's point adds, entry 8 is the move, and all three are folded.
    if (since < 2 || since > mark)
        return;
    const int first = mark - static_cast<int>(since);
    for (int i = first; i < mark - 1; ++i) {
        const UndoActionPtr& entry = actions[i];
        const auto* owner = entry ? std::get_if<LinePtr>(&entry->getParent()) : nullptr;
        if (!owner || *owner != line || entry->getAction() != Action::ADD || entry->getThing() != Thing::LINE_PT)
            return;
    }
    foldTop(static_cast<int>(since));
}

void MapData::endContourPointDrag(const ContourPtr& shape, const Point& point, const QPoint& from)
{
    requireObject(shape, "shape");
    requireObject(point, "point");
    // Unlike the line form, appended points are never folded in with the move.
    if (*point != from)
        record(Action::MODIFY_LOCATION, Thing::CONTOUR_PT, point, from, *point, shape);
}

void MapData::startActionGroup()
{
    // record() sends entries into this group until stopActionGroup or stopActionGroupUnlessEmpty.
    undoActionGroup = std::make_shared<UndoActionGroup>();
}

void MapData::stopActionGroup()
{
    // The group is pushed as a single entry even when it is empty; stopActionGroupUnlessEmpty is
    // the form that drops an empty one.
    undoStack.add(undoActionGroup);
    undoActionGroup.reset();
}

void MapData::stopActionGroupUnlessEmpty()
{
    // An empty group is discarded without touching the stack, and a non-empty one is pushed.
    if (undoActionGroup && undoActionGroup->getActions().isEmpty())
        undoActionGroup.reset();
    else if (undoActionGroup)
        stopActionGroup();
}

template <typename T>
void MapData::stopRollup(Rollup<T>& rollup)
{
    if (!rollup)
        return;
    // The collected list is copied and the rollup closed before recording; the group entry is
    // recorded even when nothing was collected.
    const QList<std::shared_ptr<T>> collected = *rollup;
    rollup.reset();
    record(std::make_shared<UndoAction>(Action::ADD, Kind<T>::group, collected));
}

// emplace opens an empty rollup; calling it on an open one discards what was collected.
void MapData::startLineRollup() { rollupLines.emplace(); }
void MapData::stopLineRollup() { stopRollup(rollupLines); }
void MapData::startContourRollup() { rollupContours.emplace(); }
void MapData::stopContourRollup() { stopRollup(rollupContours); }
void MapData::startMapItemRollup() { rollupMapItems.emplace(); }
void MapData::stopMapItemRollup() { stopRollup(rollupMapItems); }

template <typename F>
void MapData::withContentList(Thing thing, F&& f)
{
    // Passes the list plus a compile-time flag: true_type when the entry's object is a list (the
    // _GROUP kinds), false_type for a single object. Other Things, such as points or hexes, call
    // nothing.
    switch (thing) {
    case Thing::LINE: f(lines, std::false_type{}); break;
    case Thing::LINE_GROUP: f(lines, std::true_type{}); break;
    case Thing::CONTOUR: f(contours, std::false_type{}); break;
    case Thing::CONTOUR_GROUP: f(contours, std::true_type{}); break;
    case Thing::MAPITEM: f(mapItems, std::false_type{}); break;
    case Thing::MAPITEM_GROUP: f(mapItems, std::true_type{}); break;
    case Thing::TEXT: f(texts, std::false_type{}); break;
    default: break;
    }
}

void MapData::replay(const UndoActionPtr& entry, bool backwards)
{
    if (!entry)
        return;
    // Groups are replayed member by member; backwards runs them last to first, so each member is
    // undone in the state it left behind.
    if (const auto* group = dynamic_cast<const UndoActionGroup*>(entry.get())) {
        const auto& actions = group->getActions();
        if (backwards) {
            for (qsizetype i = actions.size() - 1; i >= 0; --i)
                replay(actions[i], true);
        } else {
            for (const auto& a : actions)
                replay(a, false);
        }
        return;
    }

    const UndoValue& object = entry->getObject();
    const Action action = entry->getAction();
    const Thing thing = entry->getThing();

    // Appends (present) or removes (absent) the entry's object, or each object of a group, in its content list.
    auto place = [&](bool present) {
        withContentList(thing, [&](auto& list, auto group) {
            using Ptr = typename std::decay_t<decltype(list)>::value_type;
            // removeOne removes only the first occurrence; an absent object leaves the list
            // unchanged.
            auto apply = [&](const Ptr& o) { present ? list.append(o) : (void)list.removeOne(o); };
            if constexpr (group) {
                for (const auto& o : undoValueAs<QList<Ptr>>(object))
                    apply(o);
            } else {
                apply(undoValueAs<Ptr>(object));
            }
        });
    };

    // A line point goes back at its recorded index, kept inside the list; a point whose index
    // was never known (it was not in the line) is skipped.
    auto insertLinePoint = [&](LinePtr line, Point point) {
        // Modifier1 holds the index; removePointFromLine stores −1 for a point it did not find.
        const int index = indexValue(entry->getModifier1());
        if (index < 0)
            return;
        // Clamped because edits outside the history may have shortened the line; for example,
        // index 5 on a 3-point line appends.
        line->insertPtx(point, clampIndex(index, line->getPoints().size()));
    };
    auto removeShapePoint = [](ContourPtr shape, Point point) {
        // Removes by equal coordinates, the first match only, and drops the shape's cached state
        // either way.
        const qsizetype i = indexOfEqualPoint(shape->getPoints(), *point);
        if (i >= 0)
            shape->getPoints().removeAt(i);
        shape->invalidate();
    };
    auto appendShapePoint = [](ContourPtr shape, Point point) {
        shape->getPoints().append(point);
        shape->invalidate();
    };

    // ADD: undo removes what was added and redo adds it again; REMOVE mirrors that.
    switch (action) {
    case Action::ADD:
        switch (thing) {
        case Thing::LINE_PT: {
            const auto* line = std::get_if<LinePtr>(&entry->getParent());
            if (!line || !*line)
                return;
            const Point& point = undoValueAs<Point>(object);
            // Undo removes the first point with equal coordinates; redo reinserts the same point
            // object at its recorded index.
            if (backwards)
                (*line)->removePtx(*point);
            else
                insertLinePoint(*line, point);
            return;
        }
        case Thing::CONTOUR_PT: {
            const auto* shape = std::get_if<ContourPtr>(&entry->getParent());
            if (!shape || !*shape)
                return;
            const Point& point = undoValueAs<Point>(object);
            backwards ? removeShapePoint(*shape, point) : appendShapePoint(*shape, point);
            return;
        }
        // CONTOUR_FILL adds are not replayed.
        case Thing::CONTOUR_FILL:
            return;
        default:
            // Content objects: redo appends and undo removes; a group entry does this for each
            // object of its list.
            place(!backwards);
            return;
        }
    case Action::REMOVE:
        switch (thing) {
        case Thing::LINE_PT: {
            const auto* line = std::get_if<LinePtr>(&entry->getParent());
            if (!line || !*line)
                return;
            const Point& point = undoValueAs<Point>(object);
            if (backwards)
                insertLinePoint(*line, point);
            else
                (*line)->removePtx(*point);
            return;
        }
        case Thing::CONTOUR_PT: {
            // Recorded after the point was removed: undo puts it back at its recorded index, or
            // at the end when none was recorded.
            const auto* shape = std::get_if<ContourPtr>(&entry->getParent());
            if (!shape || !*shape)
                return;
            const Point& point = undoValueAs<Point>(object);
            // Redo removes the point again. Undo inserts it at the recorded index when modifier1
            // holds an int, as replaceContourPoint records, and otherwise appends it.
            if (!backwards) {
                removeShapePoint(*shape, point);
            } else if (std::holds_alternative<int>(entry->getModifier1())) {
                QList<Point>& points = (*shape)->getPoints();
                points.insert(clampIndex(indexValue(entry->getModifier1()), points.size()), point);
                (*shape)->invalidate();
            } else {
                appendShapePoint(*shape, point);
            }
            return;
        }
        case Thing::LINE:
        case Thing::CONTOUR:
        case Thing::MAPITEM:
        case Thing::TEXT:
            // A cut records where each object was: undo puts it back there, in its drawing order.
            if (backwards && std::holds_alternative<int>(entry->getModifier1())) {
                const int index = indexValue(entry->getModifier1());
                withContentList(thing, [&](auto& list, auto group) {
                    using Ptr = typename std::decay_t<decltype(list)>::value_type;
                    if constexpr (!group)
                        putAt(list, undoValueAs<Ptr>(object), index);
                });
                return;
            }
            place(backwards);
            return;
        default:
            return;
        }
    case Action::REORDER: {
        // Modifier1 is the old index and modifier2 the new one, as reorder records them; putAt
        // clamps either to the list.
        const int index = indexValue(backwards ? entry->getModifier1() : entry->getModifier2());
        withContentList(thing, [&](auto& list, auto group) {
            using Ptr = typename std::decay_t<decltype(list)>::value_type;
            if constexpr (!group)
                putAt(list, undoValueAs<Ptr>(object), index);
        });
        return;
    }
    case Action::MODIFY:
    // These actions carry nothing for this class to apply.
    case Action::MODIFY_SHOW_ROOFLINE:
        return;
    default:
        // All remaining actions are property changes: undo applies the old value from modifier1,
        // redo the new value from modifier2.
        replayModify(*entry, backwards ? entry->getModifier1() : entry->getModifier2(), backwards);
        return;
    }
}

void MapData::replayModify(const UndoAction& entry, const UndoValue& v, bool backwards)
{
    const UndoValue& object = entry.getObject();
    switch (entry.getThing()) {
    case Thing::LINE: {
        const LinePtr& line = undoValueAs<LinePtr>(object);
        switch (entry.getAction()) {
        case Action::MODIFY_COLOR:
            // Only redo of a colour change writes a trace line.
            if (!backwards)
                traceLine(QStringLiteral("next:") + compat::colorToText(undoValueAs<QColor>(v)));
            line->setColorx(undoValueAs<QColor>(v));
            break;
        // The value type must match what the setter recorded: a double for line width here, but an
        // int for map items.
        case Action::MODIFY_WIDTH: line->setWidthx(undoValueAs<double>(v)); break;
        case Action::MODIFY_STYLE: line->setStylex(undoValueAs<Line::Style>(v)); break;
        case Action::MODIFY_TAGS: line->setTagsx(undoValueAs<QString>(v)); break;
        case Action::MODIFY_TEXTURE: line->setTexturex(undoValueAs<QString>(v)); break;
        case Action::MODIFY_ID_TYPE: line->setIdtypex(undoValueAs<QString>(v)); break;
        case Action::MODIFY_HASH_INVERT: line->setHashInvertedx(undoValueAs<bool>(v)); break;
        case Action::MODIFY_SNAP: line->setSnapToVertexx(undoValueAs<bool>(v)); break;
        default: break;
        }
        return;
    }
    case Thing::CONTOUR: {
        const ContourPtr& shape = undoValueAs<ContourPtr>(object);
        switch (entry.getAction()) {
        case Action::MODIFY_FILL: shape->setFillx(undoValueAs<Fill>(v)); break;
        case Action::MODIFY_BORDER: shape->setBorderx(undoValueAs<Fill>(v)); break;
        case Action::MODIFY_OPACITY: shape->setOpacityx(undoValueAs<double>(v)); break;
        case Action::MODIFY_WIDTH: shape->setWidthx(undoValueAs<double>(v)); break;
        case Action::MODIFY_CLOSURE: shape->setClosurex(undoValueAs<int>(v)); break;
        case Action::MODIFY_START_ANGLE: shape->setStartanglex(undoValueAs<int>(v)); break;
        case Action::MODIFY_END_ANGLE: shape->setEndanglex(undoValueAs<int>(v)); break;
        default: break;
        }
        return;
    }
    case Thing::MAPITEM: {
        const MapItemPtr& item = undoValueAs<MapItemPtr>(object);
        switch (entry.getAction()) {
        case Action::MODIFY_COLOR: item->setFillColorx(undoValueAs<QColor>(v)); break;
        case Action::MODIFY_OUTLINE_COLOR: item->setOutlineColorx(undoValueAs<QColor>(v)); break;
        case Action::MODIFY_LABEL_TEXT_COLOR: item->setLabelTextColorx(undoValueAs<QColor>(v)); break;
        case Action::MODIFY_LABEL_BG_COLOR: item->setLabelBGColorx(undoValueAs<QColor>(v)); break;
        case Action::MODIFY_LABEL: item->setLabelx(undoValueAs<QString>(v)); break;
        case Action::MODIFY_WIDTH: item->setWidthx(undoValueAs<int>(v)); break;
        case Action::MODIFY_HEIGHT: item->setHeightx(undoValueAs<int>(v)); break;
        case Action::MODIFY_ROTATION: item->setRotationx(undoValueAs<int>(v)); break;
        case Action::MODIFY_GMONLY: item->setGmOnlyx(undoValueAs<bool>(v)); break;
        // A merged drag replays in one step, from its first location to its last.
        case Action::MODIFY_LOCATION: item->setLocationx(undoValueAs<QPoint>(v)); break;
        default: break;
        }
        return;
    }
    case Thing::LINE_PT:
    case Thing::CONTOUR_PT: {
        // A dragged point: the same point object is moved, wherever it now is in its list.
        if (entry.getAction() != Action::MODIFY_LOCATION)
            return;
        const Point& point = undoValueAs<Point>(object);
        *point = undoValueAs<QPoint>(v);
        if (const auto* line = std::get_if<LinePtr>(&entry.getParent()); line && *line)
            (*line)->setShape(nullptr);
        else if (const auto* shape = std::get_if<ContourPtr>(&entry.getParent()); shape && *shape)
            (*shape)->invalidate();
        return;
    }
    case Thing::HEX: {
        const QPoint cell = undoValueAs<QPoint>(object);
        // The map's size does not change while it is open; a cell outside it is skipped.
        if (entry.getAction() == Action::MODIFY_ID_TYPE && cell.x() >= 0 && cell.x() < terrain.size() && cell.y() >= 0
            && cell.y() < terrain[cell.x()].size())
            terrain[cell.x()][cell.y()].setType(undoValueAs<QString>(v));
        return;
    }
    case Thing::TEXT: {
        const TextPtr& text = undoValueAs<TextPtr>(object);
        switch (entry.getAction()) {
        case Action::MODIFY_COLOR:
            if (!backwards)
                traceLine(QStringLiteral("next:") + compat::colorToText(undoValueAs<QColor>(v)));
            text->setColorx(undoValueAs<QColor>(v));
            break;
        case Action::MODIFY_OUTLINE_COLOR: text->setOutlineColorx(undoValueAs<QColor>(v)); break;
        case Action::MODIFY_OUTLINE_SIZE: text->setOutlineSizex(undoValueAs<float>(v)); break;
        case Action::MODIFY_FONT: text->setFontNamex(undoValueAs<QString>(v)); break;
        case Action::MODIFY_SIZE: text->setFontSizex(undoValueAs<float>(v)); break;
        case Action::MODIFY_STYLE: text->setFontStylex(undoValueAs<int>(v)); break;
        case Action::MODIFY_TAGS: text->setTagsx(undoValueAs<QString>(v)); break;
        case Action::MODIFY_TEXT: text->setTextx(undoValueAs<QString>(v)); break;
        case Action::MODIFY_LOCATION: {
            const QPoint p = undoValueAs<QPoint>(v);
            text->setLocationx(p.x(), p.y());
            break;
        }
        case Action::MODIFY_ROTATION: text->setRotationx(undoValueAs<double>(v)); break;
        default: break;
        }
        return;
    }
    default:
        return;
    }
}

// ---------------------------------------------------------------- clipboard and drawing order

void MapData::copy()
{
    // Without a marking polygon nothing is copied, and the old clipboard stays.
    if (!markingPolygon)
        return;
    // A fresh, empty clipboard each time; a plain copy is not a cut, so pasting it duplicates.
    clipboard.emplace();
    clipboardWasCut = false;
    const ContourPtr area = markingPolygon;
    auto inside = [&](double x, double y) { return area->contains(QPointF(x, y), 1.0, 1.0); };
    auto allInside = [&](const QList<Point>& points) {
        // A line or shape is taken only when all its points are inside; one with no points passes
        // this test and is taken.
        return std::all_of(points.begin(), points.end(), [&](Point p) { return inside(p->x(), p->y()); });
    };
    // Collected in the order map items, texts, lines, shapes; cut and paste walk them in that
    // order.
    for (const auto& item : mapItems) {
        if (inside(item->getLocation().x(), item->getLocation().y()))
            clipboard->append(item);
    }
    for (const auto& text : texts) {
        if (inside(text->getX(), text->getY()))
            clipboard->append(text);
    }
    for (const auto& line : lines) {
        if (allInside(line->getPoints()))
            clipboard->append(line);
    }
    for (const auto& shape : contours) {
        // The selection outline lies in `contours` while it is drawn; it is not content.
        if (shape != area && allInside(shape->getPoints()))
            clipboard->append(shape);
    }
    traceLine(QStringLiteral("clipboard size:") + QString::number(clipboard->size()));
}

void MapData::cut()
{
    if (!markingPolygon)
        return;
    // The selection is the one copy just built; cut only adds the removals.
    copy();
    clipboardWasCut = true;
    // Each removal records the index the object had then; replayed backwards, the group puts
    // every object back between the same neighbours.
    auto group = std::make_shared<UndoActionGroup>();
    auto take = [&](auto& list, const auto& object, Thing thing) {
        // Objects already gone from their list are skipped without an entry.
        const qsizetype at = list.indexOf(object);
        if (at < 0)
            return;
        list.removeAt(at);
        // Example: with lines [a, b, c], cutting b records index 1, and undo puts b back at 1,
        // between a and c. Removals are undone in reverse order, so each index refers to the list
        // as it was at that removal.
        group->addAction(std::make_shared<UndoAction>(Action::REMOVE, thing, object, static_cast<int>(at),
                                                      UndoValue{}, UndoValue{}));
    };
    for (const auto& object : *clipboard) {
        if (const auto* item = std::get_if<MapItemPtr>(&object))
            take(mapItems, *item, Thing::MAPITEM);
        else if (const auto* line = std::get_if<LinePtr>(&object))
            take(lines, *line, Thing::LINE);
        else if (const auto* text = std::get_if<TextPtr>(&object))
            take(texts, *text, Thing::TEXT);
        else if (const auto* shape = std::get_if<ContourPtr>(&object))
            take(contours, *shape, Thing::CONTOUR);
    }
    // A cut that removed nothing adds no undo step.
    if (!group->getActions().isEmpty())
        record(group);
}

void MapData::paste(double x, double y)
{
    if (!clipboard)
        return;
    traceLine(QStringLiteral("clipboard:") + QString::number(clipboard->size()));
    // An empty clipboard makes paste a no-op.
    if (clipboard->isEmpty())
        return;

    bool any = false;
    // Bounding box of every position on the clipboard: map items and texts by location, lines and
    // shapes by each of their points.
    int minX = std::numeric_limits<int>::max(), minY = std::numeric_limits<int>::max();
    int maxX = std::numeric_limits<int>::min(), maxY = std::numeric_limits<int>::min();
    auto extend = [&](int px, int py) {
        any = true;
        minX = std::min(minX, px);
        minY = std::min(minY, py);
        maxX = std::max(maxX, px);
        maxY = std::max(maxY, py);
    };
    for (const auto& object : *clipboard) {
        if (const auto* item = std::get_if<MapItemPtr>(&object)) {
            extend((*item)->getLocation().x(), (*item)->getLocation().y());
        } else if (const auto* text = std::get_if<TextPtr>(&object)) {
            extend((*text)->getX(), (*text)->getY());
        } else if (const auto* line = std::get_if<LinePtr>(&object)) {
            for (const auto& p : (*line)->getPoints())
                extend(p->x(), p->y());
        } else if (const auto* shape = std::get_if<ContourPtr>(&object)) {
            for (const auto& p : (*shape)->getPoints())
                extend(p->x(), p->y());
        }
    }
    // Nothing with a position (only lines and shapes without points): paste in place.
    double dx = 0.0, dy = 0.0;
    if (any) {
        // Moves the box's centre onto (x, y): for an x extent of 10 to 50 the centre is 30, so
        // pasting at x = 100 gives dx = 70. The width is computed in double, so maxX − minX cannot
        // overflow int.
        dx = x - (minX + (double(maxX) - double(minX)) / 2);
        dy = y - (minY + (double(maxY) - double(minY)) / 2);
    }

    const QRect mapSize = getMapSize();
    const QList<ClipboardObject> objects = *clipboard;
    // One group for the whole paste, so a single undo removes every pasted object, and
    // setMapItemLocation does not merge with earlier moves while the group is open.
    startActionGroup();
    for (const auto& object : objects)
        pasteObject(object, dx, dy, mapSize);
    stopActionGroup();
    // The cut items are now back in the document; a second paste must copy them rather than
    // add the very same objects again.
    clipboardWasCut = false;
}

void MapData::pasteObject(const ClipboardObject& object, double dx, double dy, const QRect& mapSize)
{
    // Each shifted coordinate is converted back to int by compat::jtrunc.
    auto moved = [&](int px, int py) { return QPoint(compat::jtrunc(px + dx), compat::jtrunc(py + dy)); };

    if (const auto* itemPtr = std::get_if<MapItemPtr>(&object)) {
        const MapItemPtr& item = *itemPtr;
        const QPoint at = moved(item->getLocation().x(), item->getLocation().y());
        // A cut item that is in the map again (its cut was undone) is copied, never added twice.
        if (clipboardWasCut && !mapItems.contains(item)) {
            setMapItemLocation(item, at);
            addMapItem(item);
            return;
        }
        // The copy's id is generated from its new location and the map's pixel size.
        const QString id = MapItem::generateId(at.x(), at.y(), mapSize.width(), mapSize.height());
        auto copy = std::make_shared<MapItem>(item->getShape(), item->getLabel(), at, item->getOutlineColor(),
                                              item->getFillColor(), item->getWidth(), item->getHeight(),
                                              item->getRotation(), item->getLabelTextColor(),
                                              item->getLabelBGColor(), id);
        copy->setGmOnlyx(item->isGmOnly());
        // generateData receives the whole document and runs before the item is added.
        copy->generateData(*this);
        addMapItem(copy);
    } else if (const auto* textPtr = std::get_if<TextPtr>(&object)) {
        const TextPtr& text = *textPtr;
        const QPoint at = moved(text->getX(), text->getY());
        addText(std::make_shared<Text>(text->getIdtype(), text->getText(), text->getTags(), text->getFontName(),
                                       text->getFontStyle(), text->getFontSize(), text->getColor(),
                                       text->getOutlineSize(), text->getOutlineColor(), at.x(), at.y(),
                                       text->getRotation()));
    } else if (const auto* linePtr = std::get_if<LinePtr>(&object)) {
        const LinePtr& line = *linePtr;
        // The copy is made BASIC so that addPtx appends every shifted point as it is instead of
        // fractalizing between them; the original creation style is set only after the points are
        // in.
        auto copy = std::make_shared<Line>(line->getIdtype(), line->getTags(), line->getColor(), line->getWidth(),
                                           line->getStyle(), line->isSnapToVertex(), Line::Creation_Style::BASIC);
        // These setters bypass the history; only the final addLine is recorded.
        copy->setHashInvertedx(line->isHashInverted());
        copy->setTexturex(line->getTexture());
        for (const auto& p : line->getPoints())
            copy->addPtx(makePoint(moved(p->x(), p->y())));
        copy->setCreationStylex(line->getCreationStyle());
        addLine(copy);
    } else if (const auto* shapePtr = std::get_if<ContourPtr>(&object)) {
        const ContourPtr& shape = *shapePtr;
        // Built the same way: BASIC while its points are added, then the creation style, angles
        // and closure are copied.
        auto copy = std::make_shared<Contour>(shape->getType(), shape->getLayer(), shape->isRoomOrCorridor(),
                                              shape->isPassable(), shape->getFill(), shape->getBorder(),
                                              shape->getOpacity(), shape->getWidth(), shape->isSnap(),
                                              Line::Creation_Style::BASIC);
        for (const auto& p : shape->getPoints())
            copy->addPtx(makePoint(moved(p->x(), p->y())));
        copy->setCreationStyle(shape->getCreationStyle());
        copy->setStartanglex(shape->getStartangle());
        copy->setEndanglex(shape->getEndangle());
        copy->setClosurex(shape->getClosure());
        addContour(copy);
    }
}

template <typename T>
void MapData::reorder(QList<std::shared_ptr<T>>& list, std::shared_ptr<T> object, bool toFront, Thing thing)
{
    requireObject(object, "object");
    // toFront moves the object to the end of the list, otherwise to index 0; both indices go into
    // the entry for REORDER replay.
    const qsizetype old = list.indexOf(object);
    // An object that is not in the list is not the document's to reorder.
    if (old < 0)
        return;
    list.removeAt(old);
    qsizetype now;
    // Example: moving b of [a, b, c] to the front gives [a, c, b] and records 1 → 2.
    if (toFront) {
        list.append(object);
        now = list.size() - 1;
    } else {
        list.insert(0, object);
        now = 0;
    }
    record(Action::REORDER, thing, object, static_cast<int>(old), static_cast<int>(now));
}

void MapData::moveLineToFront(LinePtr line) { reorder(lines, line, true, Thing::LINE); }
void MapData::moveLineToBack(LinePtr line) { reorder(lines, line, false, Thing::LINE); }
void MapData::moveLineToBack(TextPtr text) { reorder(texts, text, false, Thing::TEXT); }
void MapData::moveTextToFront(TextPtr text) { reorder(texts, text, true, Thing::TEXT); }
void MapData::moveContourToFront(ContourPtr shape) { reorder(contours, shape, true, Thing::CONTOUR); }
void MapData::moveContourToBack(ContourPtr shape) { reorder(contours, shape, false, Thing::CONTOUR); }
void MapData::moveMapItemToFront(MapItemPtr item) { reorder(mapItems, item, true, Thing::MAPITEM); }
void MapData::moveMapItemToBack(MapItemPtr item) { reorder(mapItems, item, false, Thing::MAPITEM); }

void MapData::setMarkingPolygon(ContourPtr shape)
{
    // Clearing the marking polygon also removes its outline from contours; setting a new one does
    // not add it there.
    if (!shape && markingPolygon) {
        const ContourPtr outline = markingPolygon;
        contours.removeOne(outline);
        // The outline was recorded while it was drawn, but it is no content: once it is gone no
        // undo or redo may bring it back into the map, and no tool may go on editing it.
        auto holdsOutline = [&outline](const UndoValue& v) {
            const ContourPtr* held = std::get_if<ContourPtr>(&v);
            return held && *held == outline;
        };
        // Every history entry whose object or parent is the outline is dropped.
        undoStack.forget([&](const UndoActionPtr& entry) {
            return entry && (holdsOutline(entry->getObject()) || holdsOutline(entry->getParent()));
        });
        if (Contour::currentShape == outline)
            Contour::currentShape.reset();
    }
    // Any contour editor is dropped whenever the marking polygon is set or cleared.
    setContourEditor(nullptr);
    markingPolygon = shape;
}

} // namespace mapgen
