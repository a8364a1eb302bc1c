#include "model/MapData.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

#include "compat/ColorText.h"
#include "compat/JavaMath.h"
#include "compat/Random.h"
#include "model/Trace.h"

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
    if (a.isValid() != b.isValid())
        return false;
    return !a.isValid() || a.rgba() == b.rgba();
}

template <typename T>
void requireObject(const std::shared_ptr<T>& p, const char* what)
{
    if (!p)
        throw std::invalid_argument(std::string("No ") + what + " given");
}

// Edits that bypass the history can shift or remove points; a recorded index is kept inside the list.
qsizetype clampIndex(qsizetype index, qsizetype size)
{
    return std::clamp<qsizetype>(index, 0, size);
}

template <typename T>
void putAt(QList<std::shared_ptr<T>>& list, const std::shared_ptr<T>& object, int index)
{
    list.removeOne(object);
    list.insert(clampIndex(index, list.size()), object);
}

int indexValue(const UndoValue& v)
{
    return undoValueAs<int>(v);
}

} // namespace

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
    const QString empty = terrain::Hex::TYPES.first();
    for (int c = 0; c < numHexesWide; ++c) {
        QList<terrain::Hex> column;
        column.reserve(std::max(numHexesHigh, 0));
        for (int r = 0; r < numHexesHigh; ++r)
            column.append(terrain::Hex(empty));
        terrain.append(column);
    }
}

QRect MapData::getMapSize() const
{
    const int w = compat::wrapAdd(compat::wrapMul(numHexesWide, 900) / 4, 75);
    const int h = compat::wrapAdd(compat::wrapMul(numHexesHigh, 300), 150);
    return QRect(0, 0, w, h);
}

// ---------------------------------------------------------------- recording

void MapData::record(const UndoActionPtr& entry)
{
    if (undoActionGroup)
        undoActionGroup->addAction(entry);
    else
        undoStack.add(entry);
}

void MapData::record(Action action, Thing thing, UndoValue object, UndoValue oldValue, UndoValue newValue,
                     UndoValue parent)
{
    record(std::make_shared<UndoAction>(action, thing, std::move(object), std::move(oldValue), std::move(newValue),
                                        std::move(parent)));
}

// ---------------------------------------------------------------- content

void MapData::addLine(LinePtr line)
{
    requireObject(line, "line");
    lines.append(line);
    if (rollupLines)
        rollupLines->append(line);
    else
        record(std::make_shared<UndoAction>(Action::ADD, Thing::LINE, line));
}

void MapData::addLines(const QList<LinePtr>& list)
{
    for (const auto& l : list)
        requireObject(l, "line");
    lines.append(list);
    if (rollupLines)
        rollupLines->append(list);
    else
        record(std::make_shared<UndoAction>(Action::ADD, Thing::LINE_GROUP, list));
}

void MapData::addContour(ContourPtr shape)
{
    requireObject(shape, "shape");
    contours.append(shape);
    if (rollupContours)
        rollupContours->append(shape);
    else
        record(std::make_shared<UndoAction>(Action::ADD, Thing::CONTOUR, shape));
}

void MapData::addContours(const QList<ContourPtr>& list)
{
    for (const auto& c : list)
        requireObject(c, "shape");
    contours.append(list);
    if (rollupContours)
        rollupContours->append(list);
    else
        record(std::make_shared<UndoAction>(Action::ADD, Thing::CONTOUR_GROUP, list));
}

void MapData::addMapItem(MapItemPtr item)
{
    requireObject(item, "map item");
    mapItems.append(item);
    if (rollupMapItems)
        rollupMapItems->append(item);
    else
        record(std::make_shared<UndoAction>(Action::ADD, Thing::MAPITEM, item));
}

void MapData::addMapItems(const QList<MapItemPtr>& list)
{
    for (const auto& m : list)
        requireObject(m, "map item");
    mapItems.append(list);
    if (rollupMapItems)
        rollupMapItems->append(list);
    else
        record(std::make_shared<UndoAction>(Action::ADD, Thing::MAPITEM_GROUP, list));
}

void MapData::addText(TextPtr text)
{
    requireObject(text, "text");
    texts.append(text);
    record(std::make_shared<UndoAction>(Action::ADD, Thing::TEXT, text));
}

void MapData::removeLine(LinePtr line)
{
    requireObject(line, "line");
    lines.removeOne(line);
    record(std::make_shared<UndoAction>(Action::REMOVE, Thing::LINE, line));
}

void MapData::removeContour(ContourPtr shape)
{
    requireObject(shape, "shape");
    contours.removeOne(shape);
    record(std::make_shared<UndoAction>(Action::REMOVE, Thing::CONTOUR, shape));
}

void MapData::removeMapItem(MapItemPtr item)
{
    requireObject(item, "map item");
    mapItems.removeOne(item);
    record(std::make_shared<UndoAction>(Action::REMOVE, Thing::MAPITEM, item));
}

void MapData::removeText(TextPtr text)
{
    requireObject(text, "text");
    texts.removeOne(text);
    record(std::make_shared<UndoAction>(Action::REMOVE, Thing::TEXT, text));
}

void MapData::addPointToLine(LinePtr line, int index, Point point)
{
    requireObject(line, "line");
    requireObject(point, "point");
    // Callers pass 0 to make the point the first one and the last index to append; the recorded
    // index is where the point really is, so that redo puts it back at the same place.
    int at;
    if (index == 0 && !line->getPoints().isEmpty()) {
        line->insertPtx(point, 0);
        at = 0;
    } else {
        line->addPtx(point);
        at = static_cast<int>(line->getPoints().size()) - 1;
    }
    record(Action::ADD, Thing::LINE_PT, point, at, {}, line);
}

void MapData::removePointFromLine(LinePtr line, Point point)
{
    requireObject(line, "line");
    requireObject(point, "point");
    const int index = static_cast<int>(indexOfEqualPoint(line->getPoints(), *point));
    line->removePtx(*point);
    record(Action::REMOVE, Thing::LINE_PT, point, index, {}, line);
}

void MapData::addPointToContour(ContourPtr shape, Point point)
{
    requireObject(shape, "shape");
    requireObject(point, "point");
    shape->addPtx(point);
    record(Action::ADD, Thing::CONTOUR_PT, point, {}, {}, shape);
}

void MapData::removePointToContour(ContourPtr shape, Point point)
{
    requireObject(shape, "shape");
    requireObject(point, "point");
    record(Action::REMOVE, Thing::CONTOUR_PT, point, {}, {}, shape);
}

// ---------------------------------------------------------------- property setters

void MapData::setLineColor(LinePtr line, const QColor& color)
{
    requireObject(line, "line");
    if (sameColor(color, line->getColor()))
        return;
    record(Action::MODIFY_COLOR, Thing::LINE, line, line->getColor(), color);
    line->setColorx(color);
}

void MapData::setLineWidth(LinePtr line, double width)
{
    requireObject(line, "line");
    record(Action::MODIFY_WIDTH, Thing::LINE, line, line->getWidth(), width);
    line->setWidthx(width);
}

void MapData::setLineStyle(LinePtr line, Line::Style style)
{
    requireObject(line, "line");
    record(Action::MODIFY_STYLE, Thing::LINE, line, line->getStyle(), style);
    line->setStylex(style);
}

void MapData::setLineTags(LinePtr line, const QString& tags)
{
    requireObject(line, "line");
    record(Action::MODIFY_TAGS, Thing::LINE, line, line->getTags(), tags);
    line->setTagsx(tags);
}

void MapData::setLineTexture(LinePtr line, const QString& texture)
{
    requireObject(line, "line");
    record(Action::MODIFY_TEXTURE, Thing::LINE, line, line->getTexture(), texture);
    line->setTexturex(texture);
}

void MapData::setLineIdType(LinePtr line, const QString& idtype)
{
    requireObject(line, "line");
    record(Action::MODIFY_ID_TYPE, Thing::LINE, line, line->getIdtype(), idtype);
    line->setIdtypex(idtype);
}

void MapData::setLineHashInvert(LinePtr line, bool inverted)
{
    requireObject(line, "line");
    record(Action::MODIFY_HASH_INVERT, Thing::LINE, line, line->isHashInverted(), inverted);
    line->setHashInvertedx(inverted);
}

void MapData::setLineSnapToVertex(LinePtr line, bool snap)
{
    requireObject(line, "line");
    record(Action::MODIFY_SNAP, Thing::LINE, line, line->isSnapToVertex(), snap);
    line->setSnapToVertexx(snap);
}

void MapData::setContourFill(ContourPtr shape, const Fill& fill)
{
    requireObject(shape, "shape");
    record(Action::MODIFY_FILL, Thing::CONTOUR, shape, shape->getFill(), fill);
    shape->setFillx(fill);
}

void MapData::setContourBorder(ContourPtr shape, const Fill& border)
{
    requireObject(shape, "shape");
    record(Action::MODIFY_BORDER, Thing::CONTOUR, shape, shape->getBorder(), border);
    shape->setBorderx(border);
}

void MapData::setContourOpacity(ContourPtr shape, double opacity)
{
    requireObject(shape, "shape");
    record(Action::MODIFY_OPACITY, Thing::CONTOUR, shape, shape->getOpacity(), opacity);
    shape->setOpacityx(opacity);
}

void MapData::setContourWidth(ContourPtr shape, double width)
{
    requireObject(shape, "shape");
    record(Action::MODIFY_WIDTH, Thing::CONTOUR, shape, shape->getWidth(), width);
    shape->setWidthx(width);
}

void MapData::setContourClosure(ContourPtr shape, int closure)
{
    requireObject(shape, "shape");
    record(Action::MODIFY_CLOSURE, Thing::CONTOUR, shape, shape->getClosure(), closure);
    shape->setClosurex(closure);
}

void MapData::setContourStartAngle(ContourPtr shape, int angle)
{
    requireObject(shape, "shape");
    record(Action::MODIFY_START_ANGLE, Thing::CONTOUR, shape, shape->getStartangle(), angle);
    shape->setStartanglex(angle);
}

void MapData::setContourEndAngle(ContourPtr shape, int extent)
{
    requireObject(shape, "shape");
    record(Action::MODIFY_END_ANGLE, Thing::CONTOUR, shape, shape->getEndangle(), extent);
    shape->setEndanglex(extent);
}

void MapData::setMapItemFillColor(MapItemPtr item, const QColor& color)
{
    requireObject(item, "map item");
    if (sameColor(color, item->getFillColor()))
        return;
    record(Action::MODIFY_COLOR, Thing::MAPITEM, item, item->getFillColor(), color);
    item->setFillColorx(color);
}

void MapData::setMapItemOutlineColor(MapItemPtr item, const QColor& color)
{
    requireObject(item, "map item");
    if (sameColor(color, item->getOutlineColor()))
        return;
    record(Action::MODIFY_OUTLINE_COLOR, Thing::MAPITEM, item, item->getOutlineColor(), color);
    item->setOutlineColorx(color);
}

void MapData::setMapItemLabelTextColor(MapItemPtr item, const QColor& color)
{
    requireObject(item, "map item");
    if (sameColor(color, item->getLabelTextColor()))
        return;
    record(Action::MODIFY_LABEL_TEXT_COLOR, Thing::MAPITEM, item, item->getLabelTextColor(), color);
    item->setLabelTextColorx(color);
}

void MapData::setMapItemLabelBGColor(MapItemPtr item, const QColor& color)
{
    requireObject(item, "map item");
    if (sameColor(color, item->getLabelBGColor()))
        return;
    record(Action::MODIFY_LABEL_BG_COLOR, Thing::MAPITEM, item, item->getLabelBGColor(), color);
    item->setLabelBGColorx(color);
}

void MapData::setMapItemLabel(MapItemPtr item, const QString& label)
{
    requireObject(item, "map item");
    record(Action::MODIFY_LABEL, Thing::MAPITEM, item, item->getLabel(), label);
    item->setLabelx(label);
}

void MapData::setMapItemWidth(MapItemPtr item, int percent)
{
    requireObject(item, "map item");
    record(Action::MODIFY_WIDTH, Thing::MAPITEM, item, item->getWidth(), percent);
    item->setWidthx(percent);
}

void MapData::setMapItemHeight(MapItemPtr item, int percent)
{
    requireObject(item, "map item");
    record(Action::MODIFY_HEIGHT, Thing::MAPITEM, item, item->getHeight(), percent);
    item->setHeightx(percent);
}

void MapData::setMapItemRotation(MapItemPtr item, int degrees)
{
    requireObject(item, "map item");
    record(Action::MODIFY_ROTATION, Thing::MAPITEM, item, item->getRotation(), degrees);
    item->setRotationx(degrees);
}

void MapData::setMapItemGMOnly(MapItemPtr item, bool gmOnly)
{
    requireObject(item, "map item");
    record(Action::MODIFY_GMONLY, Thing::MAPITEM, item, item->isGmOnly(), gmOnly);
    item->setGmOnlyx(gmOnly);
}

void MapData::setMapItemLocation(MapItemPtr item, const QPoint& location)
{
    requireObject(item, "map item");
    // A drag is many moves; while nothing else is recorded in between they stay one entry
    // from the first location to the last.
    UndoValue oldValue = item->getLocation();
    const UndoActionPtr current = undoStack.getCurrentActionNoPop();
    if (current && current->getAction() == Action::MODIFY_LOCATION) {
        const auto* moved = std::get_if<MapItemPtr>(&current->getObject());
        if (moved && *moved == item) {
            undoStack.getCurrentActionUndo();
            oldValue = current->getModifier1();
        }
    }
    record(Action::MODIFY_LOCATION, Thing::MAPITEM, item, oldValue, location);
    item->setLocationx(location);
}

void MapData::setTextColor(TextPtr text, const QColor& color)
{
    requireObject(text, "text");
    if (sameColor(color, text->getColor()))
        return;
    record(Action::MODIFY_COLOR, Thing::TEXT, text, text->getColor(), color);
    text->setColorx(color);
}

void MapData::setTextOutlineColor(TextPtr text, const QColor& color)
{
    requireObject(text, "text");
    if (sameColor(color, text->getOutlineColor()))
        return;
    record(Action::MODIFY_OUTLINE_COLOR, Thing::TEXT, text, text->getOutlineColor(), color);
    text->setOutlineColorx(color);
}

void MapData::setTextOutlineSize(TextPtr text, float size)
{
    requireObject(text, "text");
    record(Action::MODIFY_OUTLINE_SIZE, Thing::TEXT, text, text->getOutlineSize(), size);
    text->setOutlineSizex(size);
}

void MapData::setTextFontName(TextPtr text, const QString& name)
{
    requireObject(text, "text");
    record(Action::MODIFY_FONT, Thing::TEXT, text, text->getFontName(), name);
    text->setFontNamex(name);
}

void MapData::setTextFontSize(TextPtr text, float size)
{
    requireObject(text, "text");
    record(Action::MODIFY_SIZE, Thing::TEXT, text, text->getFontSize(), size);
    text->setFontSizex(size);
}

void MapData::setTextFontStyle(TextPtr text, int style)
{
    requireObject(text, "text");
    record(Action::MODIFY_STYLE, Thing::TEXT, text, text->getFontStyle(), style);
    text->setFontStylex(style);
}

void MapData::setTextTags(TextPtr text, const QString& tags)
{
    requireObject(text, "text");
    record(Action::MODIFY_TAGS, Thing::TEXT, text, text->getTags(), tags);
    text->setTagsx(tags);
}

void MapData::setTextText(TextPtr text, const QString& value)
{
    requireObject(text, "text");
    record(Action::MODIFY_TEXT, Thing::TEXT, text, text->getText(), value);
    text->setTextx(value);
}

void MapData::setTextLocation(TextPtr text, const QPoint& location)
{
    requireObject(text, "text");
    record(Action::MODIFY_LOCATION, Thing::TEXT, text, text->getLocation(), location);
    text->setLocationx(location.x(), location.y());
}

void MapData::setTextRotation(TextPtr text, double degrees)
{
    requireObject(text, "text");
    record(Action::MODIFY_ROTATION, Thing::TEXT, text, text->getRotation(), degrees);
    text->setRotationx(degrees);
}

// ---------------------------------------------------------------- undo and redo

void MapData::undo()
{
    replay(undoStack.getCurrentActionUndo(), true);
}

void MapData::redo()
{
    replay(undoStack.getCurrentActionRedo(), false);
}

void MapData::undoAction(const UndoActionPtr& entry)
{
    replay(entry, true);
}

void MapData::redoAction(const UndoActionPtr& entry)
{
    replay(entry, false);
}

void MapData::startActionGroup()
{
    undoActionGroup = std::make_shared<UndoActionGroup>();
}

void MapData::stopActionGroup()
{
    undoStack.add(undoActionGroup);
    undoActionGroup.reset();
}

void MapData::startLineRollup()
{
    rollupLines.emplace();
}

void MapData::stopLineRollup()
{
    if (!rollupLines)
        return;
    const QList<LinePtr> collected = *rollupLines;
    rollupLines.reset();
    record(std::make_shared<UndoAction>(Action::ADD, Thing::LINE_GROUP, collected));
}

void MapData::startContourRollup()
{
    rollupContours.emplace();
}

void MapData::stopContourRollup()
{
    if (!rollupContours)
        return;
    const QList<ContourPtr> collected = *rollupContours;
    rollupContours.reset();
    record(std::make_shared<UndoAction>(Action::ADD, Thing::CONTOUR_GROUP, collected));
}

void MapData::startMapItemRollup()
{
    rollupMapItems.emplace();
}

void MapData::stopMapItemRollup()
{
    if (!rollupMapItems)
        return;
    const QList<MapItemPtr> collected = *rollupMapItems;
    rollupMapItems.reset();
    record(std::make_shared<UndoAction>(Action::ADD, Thing::MAPITEM_GROUP, collected));
}

void MapData::replay(const UndoActionPtr& entry, bool backwards)
{
    if (!entry)
        return;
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

    // Appends (present) or removes (absent) the entry's object in its content list.
    auto place = [&](bool present) {
        switch (thing) {
        case Thing::LINE: {
            const auto& o = undoValueAs<LinePtr>(object);
            present ? lines.append(o) : (void)lines.removeOne(o);
            break;
        }
        case Thing::CONTOUR: {
            const auto& o = undoValueAs<ContourPtr>(object);
            present ? contours.append(o) : (void)contours.removeOne(o);
            break;
        }
        case Thing::MAPITEM: {
            const auto& o = undoValueAs<MapItemPtr>(object);
            present ? mapItems.append(o) : (void)mapItems.removeOne(o);
            break;
        }
        case Thing::TEXT: {
            const auto& o = undoValueAs<TextPtr>(object);
            present ? texts.append(o) : (void)texts.removeOne(o);
            break;
        }
        case Thing::LINE_GROUP:
            for (const auto& o : undoValueAs<QList<LinePtr>>(object))
                present ? lines.append(o) : (void)lines.removeOne(o);
            break;
        case Thing::CONTOUR_GROUP:
            for (const auto& o : undoValueAs<QList<ContourPtr>>(object))
                present ? contours.append(o) : (void)contours.removeOne(o);
            break;
        case Thing::MAPITEM_GROUP:
            for (const auto& o : undoValueAs<QList<MapItemPtr>>(object))
                present ? mapItems.append(o) : (void)mapItems.removeOne(o);
            break;
        default:
            break;
        }
    };

    // A line point goes back at its recorded index, kept inside the list; a point whose index
    // was never known (it was not in the line) is skipped.
    auto insertLinePoint = [&](LinePtr line, Point point) {
        const int index = indexValue(entry->getModifier1());
        if (index < 0)
            return;
        line->insertPtx(point, clampIndex(index, line->getPoints().size()));
    };
    auto removeShapePoint = [](ContourPtr shape, Point point) {
        const qsizetype i = indexOfEqualPoint(shape->getPoints(), *point);
        if (i >= 0)
            shape->getPoints().removeAt(i);
        shape->invalidate();
    };
    auto appendShapePoint = [](ContourPtr shape, Point point) {
        shape->getPoints().append(point);
        shape->invalidate();
    };

    switch (action) {
    case Action::ADD:
        switch (thing) {
        case Thing::LINE_PT: {
            const auto* line = std::get_if<LinePtr>(&entry->getParent());
            if (!line || !*line)
                return;
            const Point& point = undoValueAs<Point>(object);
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
        case Thing::CONTOUR_FILL:
            return;
        default:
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
            // Recorded after the caller removed the point: undo puts it back at the end.
            const auto* shape = std::get_if<ContourPtr>(&entry->getParent());
            if (!shape || !*shape)
                return;
            const Point& point = undoValueAs<Point>(object);
            backwards ? appendShapePoint(*shape, point) : removeShapePoint(*shape, point);
            return;
        }
        case Thing::LINE:
        case Thing::CONTOUR:
        case Thing::MAPITEM:
        case Thing::TEXT:
            place(backwards);
            return;
        default:
            return;
        }
    case Action::REORDER: {
        const int index = indexValue(backwards ? entry->getModifier1() : entry->getModifier2());
        switch (thing) {
        case Thing::LINE:
            putAt(lines, undoValueAs<LinePtr>(object), index);
            return;
        case Thing::CONTOUR:
            putAt(contours, undoValueAs<ContourPtr>(object), index);
            return;
        case Thing::MAPITEM:
            putAt(mapItems, undoValueAs<MapItemPtr>(object), index);
            return;
        case Thing::TEXT:
            putAt(texts, undoValueAs<TextPtr>(object), index);
            return;
        default:
            return;
        }
    }
    case Action::MODIFY:
    case Action::MODIFY_SHOW_ROOFLINE:
        return;
    default:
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
            if (!backwards)
                traceLine(QStringLiteral("next:") + compat::colorToText(undoValueAs<QColor>(v)));
            line->setColorx(undoValueAs<QColor>(v));
            break;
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
        case Action::MODIFY_LOCATION: item->setLocationx(undoValueAs<QPoint>(v)); break;
        default: break;
        }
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
    if (!markingPolygon)
        return;
    clipboard.emplace();
    clipboardWasCut = false;
    const ContourPtr area = markingPolygon;
    auto inside = [&](double x, double y) { return area->contains(QPointF(x, y), 1.0, 1.0); };
    auto allInside = [&](const QList<Point>& points) {
        return std::all_of(points.begin(), points.end(), [&](Point p) { return inside(p->x(), p->y()); });
    };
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
    copy();
    clipboardWasCut = true;
    for (const auto& object : *clipboard) {
        if (const auto* item = std::get_if<MapItemPtr>(&object))
            mapItems.removeOne(*item);
        else if (const auto* line = std::get_if<LinePtr>(&object))
            lines.removeOne(*line);
        else if (const auto* text = std::get_if<TextPtr>(&object))
            texts.removeOne(*text);
        else if (const auto* shape = std::get_if<ContourPtr>(&object))
            contours.removeOne(*shape);
    }
}

void MapData::paste(double x, double y)
{
    if (!clipboard)
        return;
    traceLine(QStringLiteral("clipboard:") + QString::number(clipboard->size()));
    if (clipboard->isEmpty())
        return;

    bool any = false;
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
        dx = x - (minX + (double(maxX) - double(minX)) / 2);
        dy = y - (minY + (double(maxY) - double(minY)) / 2);
    }

    const QRect mapSize = getMapSize();
    const QList<ClipboardObject> objects = *clipboard;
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
    auto moved = [&](int px, int py) { return QPoint(compat::jtrunc(px + dx), compat::jtrunc(py + dy)); };

    if (const auto* itemPtr = std::get_if<MapItemPtr>(&object)) {
        const MapItemPtr& item = *itemPtr;
        const QPoint at = moved(item->getLocation().x(), item->getLocation().y());
        if (clipboardWasCut) {
            setMapItemLocation(item, at);
            addMapItem(item);
            return;
        }
        const QString id = MapItem::generateId(at.x(), at.y(), mapSize.width(), mapSize.height());
        auto copy = std::make_shared<MapItem>(item->getShape(), item->getLabel(), at, item->getOutlineColor(),
                                              item->getFillColor(), item->getWidth(), item->getHeight(),
                                              item->getRotation(), item->getLabelTextColor(),
                                              item->getLabelBGColor(), id);
        copy->setGmOnlyx(item->isGmOnly());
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
        auto copy = std::make_shared<Line>(line->getIdtype(), line->getTags(), line->getColor(), line->getWidth(),
                                           line->getStyle(), line->isSnapToVertex(), Line::Creation_Style::BASIC);
        copy->setHashInvertedx(line->isHashInverted());
        copy->setTexturex(line->getTexture());
        for (const auto& p : line->getPoints())
            copy->addPtx(makePoint(moved(p->x(), p->y())));
        copy->setCreationStylex(line->getCreationStyle());
        addLine(copy);
    } else if (const auto* shapePtr = std::get_if<ContourPtr>(&object)) {
        const ContourPtr& shape = *shapePtr;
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
    const qsizetype old = list.indexOf(object);
    // An object that is not in the list is not the document's to reorder.
    if (old < 0)
        return;
    list.removeAt(old);
    qsizetype now;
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
    if (!shape && markingPolygon)
        contours.removeOne(markingPolygon);
    setContourEditor(nullptr);
    markingPolygon = shape;
}

} // namespace mapgen
