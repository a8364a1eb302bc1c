#pragma once
// The document of one open map: content lists in drawing order, cell grid, notes, undo history,
// clipboard, and the transient editing state of the canvas that shows it. Every undoable change
// goes through one of its operations. Not synchronised: one thread at a time.
#include <QColor>
#include <QImage>
#include <QList>
#include <QMap>
#include <QPoint>
#include <QRect>
#include <QString>
#include <atomic>
#include <map>
#include <memory>
#include <optional>
#include <variant>

#include "model/Contour.h"
#include "model/Fill.h"
#include "model/Line.h"
#include "model/MapItem.h"
#include "model/Note.h"
#include "model/NoteKey.h"
#include "model/Point.h"
#include "model/SimpleSymbol.h"
#include "model/Text.h"
#include "model/UndoAction.h"
#include "model/UndoActionGroup.h"
#include "model/UndoStack.h"
#include "terrain/Hex.h"

namespace mapgen {

// Point editors of the canvas (widget layer); the document only holds them for the canvas.
class LineEditor;
class ContourEditor;

using SymbolMap = std::map<QPoint, std::shared_ptr<SimpleSymbol>, PointLess>;
// One object of the clipboard.
using ClipboardObject = std::variant<MapItemPtr, TextPtr, LinePtr, ContourPtr>;
using OptionalPoint = std::optional<QPoint>;

class MapData {
public:
    using Action = model::UndoAction::Action;
    using Thing = model::UndoAction::Thing;

    // A new map: random upload number, title "title", empty content, "Empty" cells.
    MapData(int numHexesWide, int numHexesHigh, const QString& buildingInteriorDir);
    // Every stored value, in this order (the map file reader builds documents with it).
    MapData(bool isSelectingAreaForSave, bool isMarkingPolygon, const ContourPtr& markingPolygon, int uploadId,
            int numHexesWide, int numHexesHigh, const QString& title, const QList<model::NotePtr>& preNotesMap,
            const QList<model::NotePtr>& postNotesMap, const NotesMap& notesMap, const QList<ContourPtr>& roomsToHide,
            const QList<LinePtr>& lines, const QList<ContourPtr>& contours, const LinePtr& currentLine,
            const std::shared_ptr<LineEditor>& lineEditor, const std::shared_ptr<ContourEditor>& contourEditor,
            const QList<TextPtr>& texts, const QList<MapItemPtr>& mapItems, const OptionalPoint& lastUploadAreaStartPt,
            const OptionalPoint& lastUploadAreaEndPt, const OptionalPoint& lastUploadSizes,
            const MapItemPtr& draggingMapItem, const OptionalPoint& pressPoint, bool dragLineDraw, bool paintingImage,
            const QMap<QString, QImage>& scaledTextures, const OptionalPoint& moveFeaturePt,
            const OptionalPoint& moveFeatureLoc, const QString& featureMoving, bool mouseInPane,
            const QImage& mouseImage, double textstartx, double textstarty, double textorigx, double textorigy,
            const OptionalPoint& lastMousePt, bool settingsizeratio, bool errorsizecond, bool spaceDown,
            const QString& buildingInteriorDir);
    virtual ~MapData() = default;
    MapData(const MapData&) = delete;
    MapData& operator=(const MapData&) = delete;

    // The map's extent in model units: corner (0, 0), numHexesWide * 900 / 4 + 75 by numHexesHigh * 300 + 150.
    QRect getMapSize() const;

    // ---- content (each records one undo entry, or collects into an open rollup) ----
    void addLine(LinePtr line);
    void addLines(const QList<LinePtr>& list);
    void addContour(ContourPtr shape);
    void addContours(const QList<ContourPtr>& list);
    void addMapItem(MapItemPtr item);
    void addMapItems(const QList<MapItemPtr>& list);
    void addText(TextPtr text);
    void removeLine(LinePtr line);
    void removeContour(ContourPtr shape);
    void removeMapItem(MapItemPtr item);
    void removeText(TextPtr text);
    // index 0 on a line with points puts the point first (prepend); any other index appends.
    void addPointToLine(LinePtr line, int index, Point point);
    void removePointFromLine(LinePtr line, Point point);
    void addPointToContour(ContourPtr shape, Point point);
    // Records only: the caller has removed the point already.
    void removePointToContour(ContourPtr shape, Point point);
    // The point at `index` leaves the shape and `point` joins it at the end, as one undo step
    // (an oval's new opposite corner): undo puts the old point back where it was, redo does not.
    void replaceContourPoint(ContourPtr shape, qsizetype index, Point point);

    // ---- property setters (record, then apply) ----
    void setLineColor(LinePtr line, const QColor& color);
    void setLineWidth(LinePtr line, double width);
    void setLineStyle(LinePtr line, Line::Style style);
    void setLineTags(LinePtr line, const QString& tags);
    void setLineTexture(LinePtr line, const QString& texture);
    void setLineIdType(LinePtr line, const QString& idtype);
    void setLineHashInvert(LinePtr line, bool inverted);
    void setLineSnapToVertex(LinePtr line, bool snap);
    void setContourFill(ContourPtr shape, const Fill& fill);
    void setContourBorder(ContourPtr shape, const Fill& border);
    void setContourOpacity(ContourPtr shape, double opacity);
    void setContourWidth(ContourPtr shape, double width);
    void setContourClosure(ContourPtr shape, int closure);
    void setContourStartAngle(ContourPtr shape, int angle);
    void setContourEndAngle(ContourPtr shape, int extent);
    void setMapItemFillColor(MapItemPtr item, const QColor& color);
    void setMapItemOutlineColor(MapItemPtr item, const QColor& color);
    void setMapItemLabelTextColor(MapItemPtr item, const QColor& color);
    void setMapItemLabelBGColor(MapItemPtr item, const QColor& color);
    void setMapItemLabel(MapItemPtr item, const QString& label);
    void setMapItemWidth(MapItemPtr item, int percent);
    void setMapItemHeight(MapItemPtr item, int percent);
    void setMapItemRotation(MapItemPtr item, int degrees);
    void setMapItemGMOnly(MapItemPtr item, bool gmOnly);
    // Consecutive moves of the same item, with nothing recorded in between, merge into one undo
    // entry from the first location to the last.
    void setMapItemLocation(MapItemPtr item, const QPoint& location);
    void setTextColor(TextPtr text, const QColor& color);
    void setTextOutlineColor(TextPtr text, const QColor& color);
    void setTextOutlineSize(TextPtr text, float size);
    void setTextFontName(TextPtr text, const QString& name);
    void setTextFontSize(TextPtr text, float size);
    void setTextFontStyle(TextPtr text, int style);
    void setTextTags(TextPtr text, const QString& tags);
    void setTextText(TextPtr text, const QString& value);
    void setTextLocation(TextPtr text, const QPoint& location);
    void setTextRotation(TextPtr text, double degrees);
    // Gives the terrain cell a type; false (nothing recorded) when the cell is outside the map or
    // has that type already.
    bool setHexType(int column, int row, const QString& type);

    // ---- undo and redo ----
    void undo();
    void redo();
    void undoAction(const model::UndoActionPtr& entry);
    void redoAction(const model::UndoActionPtr& entry);
    model::UndoStack& getUndoStack() { return undoStack; }
    void startActionGroup();
    // A line drag is about to append its first point: the points recorded from here on are the
    // drag's own.
    void startLineDrag();
    // That drag ends: the points it appended become one undo step, together with the line's
    // addition when the line had no point before the drag. Points that earlier clicks added keep
    // their own steps. Nothing changes when the history's top is not exactly that drag.
    void endLineDrag(const LinePtr& line);
    // A point of a line or shape that a point editor dragged in place from `from` to where it is
    // now: one undo step. The points the same drag added to the line (recorded since
    // `startMark`, the history's absolute mark when the drag began) join that step. A point back
    // where it started records nothing.
    void endLinePointDrag(const LinePtr& line, const Point& point, const QPoint& from, qint64 startMark);
    void endContourPointDrag(const ContourPtr& shape, const Point& point, const QPoint& from);
    void stopActionGroup();
    // Ends the open group like stopActionGroup, but a group that recorded nothing leaves no step.
    void stopActionGroupUnlessEmpty();
    void startLineRollup();
    void stopLineRollup();
    void startContourRollup();
    void stopContourRollup();
    void startMapItemRollup();
    void stopMapItemRollup();
    model::UndoActionGroupPtr getUndoActionGroup() const { return undoActionGroup; }

    // ---- changes the undo history does not hold ----
    // A change that the next save writes but that records no undo step (a note added, edited or
    // deleted, a point taken off or put in without a step, a flag set in place): the map counts
    // as unsaved until it is saved, whatever is undone meanwhile.
    void markChangedOutsideHistory() { changedOutsideHistory.store(true, std::memory_order_relaxed); }
    bool isChangedOutsideHistory() const { return changedOutsideHistory.load(std::memory_order_relaxed); }
    // The map was saved (or shown as it stands in its file).
    void clearChangedOutsideHistory() { changedOutsideHistory.store(false, std::memory_order_relaxed); }
    // The same for a shape changed in place; the selection outline is no content.
    void markChangedOutsideHistory(const ContourPtr& shape)
    {
        if (shape && shape != markingPolygon)
            markChangedOutsideHistory();
    }

    // ---- clipboard and drawing order ----
    void copy();
    // One undo step: undo puts every cut object back at its old place in its list, redo cuts
    // them again. The clipboard keeps them either way.
    void cut();
    void paste(double x, double y);
    const std::optional<QList<ClipboardObject>>& getClipboard() const { return clipboard; }
    bool isClipboardWasCut() const { return clipboardWasCut; }
    void moveLineToFront(LinePtr line);
    void moveLineToBack(LinePtr line);
    void moveLineToBack(TextPtr text); // the back of the label list
    void moveTextToFront(TextPtr text);
    void moveContourToFront(ContourPtr shape);
    void moveContourToBack(ContourPtr shape);
    void moveMapItemToFront(MapItemPtr item);
    void moveMapItemToBack(MapItemPtr item);
    // Absent: the old marking polygon leaves `contours`. Always clears the shape editor.
    void setMarkingPolygon(ContourPtr shape);

    // ---- live content lists ----
    QList<LinePtr>& getLinesx() { return lines; }
    QList<ContourPtr>& getContoursx() { return contours; }
    QList<TextPtr>& getTextsx() { return texts; }
    QList<MapItemPtr>& getMapItemsx() { return mapItems; }
    void setLines(const QList<LinePtr>& l) { lines = l; }
    void setContours(const QList<ContourPtr>& c) { contours = c; }
    void setTexts(const QList<TextPtr>& t) { texts = t; }
    void setMapItems(const QList<MapItemPtr>& m) { mapItems = m; }

    // ---- plain accessors ----
    QString getTitle() const { return title; }
    void setTitle(const QString& v) { title = v; }
    QString getFilename() const { return filename; }
    void setFilename(const QString& v) { filename = v; }
    int getUploadId() const { return uploadId; }
    void setUploadId(int v) { uploadId = v; }
    int getNumHexesWide() const { return numHexesWide; }
    void setNumHexesWide(int v) { numHexesWide = v; }
    int getNumHexesHigh() const { return numHexesHigh; }
    void setNumHexesHigh(int v) { numHexesHigh = v; }
    int getHexWidth() const { return hexWidth; }
    void setHexWidth(int v) { hexWidth = v; }
    int getHexHeight() const { return hexHeight; }
    void setHexHeight(int v) { hexHeight = v; }
    NotesMap& getNotesMap() { return notesMap; }
    const NotesMap& getNotesMap() const { return notesMap; }
    void setNotesMap(const NotesMap& v) { notesMap = v; }
    QList<model::NotePtr>& getPreNotesMap() { return preNotesMap; }
    const QList<model::NotePtr>& getPreNotesMap() const { return preNotesMap; }
    void setPreNotesMap(const QList<model::NotePtr>& v) { preNotesMap = v; }
    QList<model::NotePtr>& getPostNotesMap() { return postNotesMap; }
    const QList<model::NotePtr>& getPostNotesMap() const { return postNotesMap; }
    void setPostNotesMap(const QList<model::NotePtr>& v) { postNotesMap = v; }
    QList<ContourPtr>& getRoomsToHide() { return roomsToHide; }
    void setRoomsToHide(const QList<ContourPtr>& v) { roomsToHide = v; }
    std::shared_ptr<SymbolMap> getSymbolMap() const { return symbolMap; }
    void setSymbolMap(const std::shared_ptr<SymbolMap>& v) { symbolMap = v; }
    // Indexed [column][row].
    QList<QList<terrain::Hex>>& getTerrain() { return terrain; }
    const QList<QList<terrain::Hex>>& getTerrain() const { return terrain; }
    QColor getBorderColor() const { return borderColor; }
    void setBorderColor(const QColor& v) { borderColor = v; }
    // The ordinal of the grid border layer setting; -1 until set.
    int getBorderZSetting() const { return hexBorderZSetting; }
    void setBorderZSetting(int v) { hexBorderZSetting = v; }
    QString getGeneratorDataFile() const { return generatorDataFile; }
    void setGeneratorDataFile(const QString& v) { generatorDataFile = v; }
    QString getBuildingInteriorDir() const { return buildingInteriorDir; }
    void setBuildingInteriorDir(const QString& v) { buildingInteriorDir = v; }
    // Widget-layer objects held for the canvas: the open table dialogs and the cell numbering settings.
    std::shared_ptr<void> getTextSettings() const { return textSettings; }
    void setTextSettings(const std::shared_ptr<void>& v) { textSettings = v; }
    std::shared_ptr<void> getLineSettings() const { return lineSettings; }
    void setLineSettings(const std::shared_ptr<void>& v) { lineSettings = v; }
    std::shared_ptr<void> getHexNumberSettings() const { return hexNumberSettings; }
    void setHexNumberSettings(const std::shared_ptr<void>& v) { hexNumberSettings = v; }
    bool isSquareGrid() const { return squareGrid; }
    void setIsSquareGrid(bool v) { squareGrid = v; }
    OptionalPoint getLastUploadAreaStartPt() const { return lastUploadAreaStartPt; }
    void setLastUploadAreaStartPt(const OptionalPoint& v) { lastUploadAreaStartPt = v; }
    OptionalPoint getLastUploadAreaEndPt() const { return lastUploadAreaEndPt; }
    void setLastUploadAreaEndPt(const OptionalPoint& v) { lastUploadAreaEndPt = v; }
    OptionalPoint getLastUploadSizes() const { return lastUploadSizes; }
    void setLastUploadSizes(const OptionalPoint& v) { lastUploadSizes = v; }
    OptionalPoint getSaveAreaStartPt() const { return saveAreaStartPt; }
    void setSaveAreaStartPt(const OptionalPoint& v) { saveAreaStartPt = v; }
    OptionalPoint getSaveAreaEndPt() const { return saveAreaEndPt; }
    void setSaveAreaEndPt(const OptionalPoint& v) { saveAreaEndPt = v; }
    OptionalPoint getIntersectionPt() const { return intersectionPt; }
    void setIntersectionPt(const OptionalPoint& v) { intersectionPt = v; }
    ContourPtr getMarkingPolygon() const { return markingPolygon; }
    bool isMarkingPolygon() const { return markingPolygonFlag; }
    void setMarkingPolygonFlag(bool v) { markingPolygonFlag = v; }
    bool isSelectingAreaForSave() const { return selectingAreaForSave; }
    void setSelectingAreaForSave(bool v) { selectingAreaForSave = v; }
    LinePtr getCurrentLine() const { return currentLine; }
    void setCurrentLine(LinePtr v) { currentLine = v; }
    std::shared_ptr<LineEditor> getLineEditor() const { return lineEditor; }
    void setLineEditor(const std::shared_ptr<LineEditor>& v) { lineEditor = v; }
    std::shared_ptr<ContourEditor> getContourEditor() const { return contourEditor; }
    void setContourEditor(const std::shared_ptr<ContourEditor>& v) { contourEditor = v; }
    int getSelectedx() const { return selectedx; }
    void setSelectedx(int v) { selectedx = v; }
    int getSelectedy() const { return selectedy; }
    void setSelectedy(int v) { selectedy = v; }
    MapItemPtr getDraggingMapItem() const { return draggingMapItem; }
    void setDraggingMapItem(MapItemPtr v) { draggingMapItem = v; }
    OptionalPoint getPressPoint() const { return pressPoint; }
    void setPressPoint(const OptionalPoint& v) { pressPoint = v; }
    bool isDragLineDraw() const { return dragLineDraw; }
    void setDragLineDraw(bool v) { dragLineDraw = v; }
    bool isPaintingImage() const { return paintingImage; }
    void setPaintingImage(bool v) { paintingImage = v; }
    QMap<QString, QImage>& getScaledTextures() { return scaledTextures; }
    void setScaledTextures(const QMap<QString, QImage>& v) { scaledTextures = v; }
    OptionalPoint getMoveFeaturePt() const { return moveFeaturePt; }
    void setMoveFeaturePt(const OptionalPoint& v) { moveFeaturePt = v; }
    OptionalPoint getMoveFeatureLoc() const { return moveFeatureLoc; }
    void setMoveFeatureLoc(const OptionalPoint& v) { moveFeatureLoc = v; }
    QString getFeatureMoving() const { return featureMoving; }
    void setFeatureMoving(const QString& v) { featureMoving = v; }
    bool isMouseInPane() const { return mouseInPane; }
    void setMouseInPane(bool v) { mouseInPane = v; }
    QImage getMouseImage() const { return mouseImage; }
    void setMouseImage(const QImage& v) { mouseImage = v; }
    double getTextstartx() const { return textstartx; }
    void setTextstartx(double v) { textstartx = v; }
    double getTextstarty() const { return textstarty; }
    void setTextstarty(double v) { textstarty = v; }
    double getTextorigx() const { return textorigx; }
    void setTextorigx(double v) { textorigx = v; }
    double getTextorigy() const { return textorigy; }
    void setTextorigy(double v) { textorigy = v; }
    OptionalPoint getLastMousePt() const { return lastMousePt; }
    void setLastMousePt(const OptionalPoint& v) { lastMousePt = v; }
    bool isSettingsizeratio() const { return settingsizeratio; }
    void setSettingsizeratio(bool v) { settingsizeratio = v; }
    bool isErrorsizecond() const { return errorsizecond; }
    void setErrorsizecond(bool v) { errorsizecond = v; }
    bool isSpaceDown() const { return spaceDown; }
    void setSpaceDown(bool v) { spaceDown = v; }

private:
    void record(const model::UndoActionPtr& entry);
    void record(Action action, Thing thing, model::UndoValue object, model::UndoValue oldValue = {},
                model::UndoValue newValue = {}, model::UndoValue parent = {});
    template <typename T>
    using Rollup = std::optional<QList<std::shared_ptr<T>>>;
    // One object or a list of them joins its content list and an open rollup, or records one entry.
    template <typename T>
    void addObject(QList<std::shared_ptr<T>>& list, Rollup<T>* rollup, const std::shared_ptr<T>& object);
    template <typename T>
    void addObjects(QList<std::shared_ptr<T>>& list, Rollup<T>& rollup, const QList<std::shared_ptr<T>>& objects);
    template <typename T>
    void removeObject(QList<std::shared_ptr<T>>& list, const std::shared_ptr<T>& object);
    template <typename T>
    void stopRollup(Rollup<T>& rollup);
    // Records the old and the new value of one property, then sets it.
    template <typename T, typename Get, typename Set, typename V>
    void setProperty(const std::shared_ptr<T>& object, Action action, Get get, Set set, const V& value);
    // The same for a colour; an equal colour records and changes nothing.
    template <typename T, typename Get, typename Set>
    void setColorProperty(const std::shared_ptr<T>& object, Action action, Get get, Set set, const QColor& color);
    // Calls f(list, group) with the content list of a kind of entry object; group (std::true_type or
    // std::false_type): the entry holds a list of them. Other kinds call nothing.
    template <typename F>
    void withContentList(Thing thing, F&& f);
    // The newest `count` done entries of the history become one step (the caller checked there are so many).
    void foldTop(int count);
    void replay(const model::UndoActionPtr& entry, bool backwards);
    void replayModify(const model::UndoAction& entry, const model::UndoValue& value, bool backwards);
    template <typename T>
    void reorder(QList<std::shared_ptr<T>>& list, std::shared_ptr<T> object, bool toFront, Thing thing);
    void pasteObject(const ClipboardObject& object, double dx, double dy, const QRect& mapSize);

    model::UndoActionGroupPtr undoActionGroup;
    QString filename;
    bool selectingAreaForSave = false;
    bool markingPolygonFlag = false;
    ContourPtr markingPolygon;
    OptionalPoint saveAreaStartPt, saveAreaEndPt;
    OptionalPoint intersectionPt;
    int uploadId = 0;
    int numHexesWide = 0, numHexesHigh = 0;
    QString title;
    int hexWidth = 0, hexHeight = 0;
    std::shared_ptr<SymbolMap> symbolMap;
    NotesMap notesMap;
    QList<model::NotePtr> preNotesMap, postNotesMap;
    QList<ContourPtr> roomsToHide;
    QList<LinePtr> lines;
    QList<ContourPtr> contours;
    LinePtr currentLine;
    std::shared_ptr<LineEditor> lineEditor;
    std::shared_ptr<ContourEditor> contourEditor;
    QList<TextPtr> texts;
    QList<MapItemPtr> mapItems;
    std::shared_ptr<void> textSettings, lineSettings; // the open table dialogs of this map
    std::shared_ptr<void> hexNumberSettings;          // cell numbering settings (hex-map tool)
    int selectedx = 0, selectedy = 0;
    OptionalPoint lastUploadAreaStartPt, lastUploadAreaEndPt, lastUploadSizes;
    MapItemPtr draggingMapItem;
    OptionalPoint pressPoint;
    bool dragLineDraw = false, paintingImage = false;
    QMap<QString, QImage> scaledTextures;
    OptionalPoint moveFeaturePt, moveFeatureLoc;
    QString featureMoving;
    bool mouseInPane = false;
    QImage mouseImage;
    double textstartx = 0, textstarty = 0, textorigx = 0, textorigy = 0;
    OptionalPoint lastMousePt;
    bool settingsizeratio = false, errorsizecond = false, spaceDown = false;
    QColor borderColor;
    QString generatorDataFile;
    int hexBorderZSetting = -1;
    bool squareGrid = false;
    QList<QList<terrain::Hex>> terrain;
    QString buildingInteriorDir;
    std::optional<QList<ClipboardObject>> clipboard;
    bool clipboardWasCut = false;
    // Set by generators on a worker thread too, while the window may ask.
    std::atomic<bool> changedOutsideHistory{false};
    model::UndoStack undoStack;
    // The history's absolute mark where the line drag under way began; none outside a drag.
    std::optional<qint64> lineDragStart;
    Rollup<Line> rollupLines;
    Rollup<Contour> rollupContours;
    Rollup<MapItem> rollupMapItems;
};

} // namespace mapgen
