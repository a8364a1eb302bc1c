// The click tools: shapes, map items, labels, notes and lines placed or selected by a click, and
// the pointer's preview of what a click would place.
#include "canvas/MapPanel.h"

#include <QCursor>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>

#include "canvas/CanvasBrush.h"
#include "canvas/ContourEditor.h"
#include "canvas/LineEditor.h"
#include "compat/IntMath.h"
#include "compat/Trace.h"
#include "model/LineSetting.h"
#include "model/MapData.h"
#include "model/TextSetting.h"
#include "palette/HexBar.h"
#include "palette/ImageToggleButton.h"
#include "panels/EditShapePanel.h"
#include "panels/SettingsBar.h"
#include "render/DrawingPrimitives.h"
#include "util/ColorChooser.h"

namespace mapgen {

// ---------------------------------------------------------------------------------------------
// Click tools.

void MapPanel::mouseClicked(QMouseEvent* e)
{
    setFocus(Qt::MouseFocusReason);
    const QPoint pixel = e->position().toPoint();
    // A click whose press went to the area selection or the pan reaches no editor and no tool.
    const bool toolsSawPress = gesture == Gesture::Tools;
    if (buttonNumber(e) == 3) {
        // A right click on a point chosen by the right press removes it; elsewhere it is the
        // canvas's right-button action.
        EditShapePanel* panel = hexBar ? hexBar->getEditShapePanel() : nullptr;
        if (toolsSawPress && hexBar && hexBar->getSelectLineButton()->isChecked() && data->getLineEditor()
            && data->getLineEditor()->hasPointToRemove()) {
            lineEditor()->mouseClicked(e);
            return;
        }
        if (toolsSawPress && panel && panel->getSelectShapeButton()->isChecked() && data->getContourEditor()
            && data->getContourEditor()->hasPointToRemove()) {
            contourEditor()->mouseClicked(e);
            return;
        }
        const std::optional<QPoint> cell = getSelectedHex(pixel.x(), pixel.y());
        rightMouseClicked(e, cell ? cell->x() : -1, cell ? cell->y() : -1);
        return;
    }
    const int W = getHexWidth(), H = getHexHeight();
    if (W <= 0 || H <= 0)
        return;
    const QPoint p = modelPoint(e->position(), W, H);
    // Space held makes the gesture a pan and nothing else: its click marks no centre and no
    // outline point. A chosen pan button is a tool like the others, which those steps come before.
    if (gesture == Gesture::Pan && data->isSpaceDown())
        return;
    if (markingCityCenter) {
        data->setIntersectionPt(p);
        traceLine(QStringLiteral("city center:(%1, %2)").arg(p.x()).arg(p.y()));
        markingCityCenter = false;
        return;
    }
    if (!toolsSawPress) {
        // With the pan button chosen (the first tool when a map opens), Edit > Select still takes
        // every click, as it does whatever tool is chosen.
        if (gesture == Gesture::Pan && data->isMarkingPolygon())
            placeShapePoint(e, p, true);
        return;
    }
    if (placeShapePoint(e, p, true))
        return;
    if (placeMapItem(e, p))
        return;
    if (hexBar && hexBar->getSelectLineButton()->isChecked()) {
        lineEditor()->mouseClicked(e);
        return;
    }
    if (hexBar && hexBar->getSelectTextButton()->isChecked() && selectText(p))
        return;
    if (hexBar && hexBar->getEditShapePanel() && hexBar->getEditShapePanel()->getSelectShapeButton()->isChecked()) {
        contourEditor()->mouseClicked(e);
        return;
    }
    if (settingsBar && settingsBar->getAddNoteButton()->isChecked() && mapItemNote(p))
        return;
    if (selectMapItem(p))
        return;
    if (isDrawingText()) {
        placeText(p);
        return;
    }
    lineAndCellClick(e);
}

ContourPtr MapPanel::newShape(bool fromClick)
{
    EditShapePanel* panel = hexBar->getEditShapePanel();
    if (fromClick)
        traceLine(QStringLiteral("new contour"));
    const bool oval = panel->getPlaceOvalButton()->isChecked();
    ContourPtr shape;
    if (data->isMarkingPolygon() && !data->getMarkingPolygon()) {
        shape = std::make_shared<Contour>(Contour::POLYGON, Contour::ABOVE, false, true, Fill(QColor(255, 255, 0)),
                                          Fill(QColor(255, 0, 0)), 0.3, 4.0, false, Line::Creation_Style::BASIC);
        data->setMarkingPolygon(shape);
    } else {
        const int H = data->getHexHeight();
        if (H <= 0)
            return nullptr;
        shape = std::make_shared<Contour>(oval ? Contour::OVAL : Contour::POLYGON, panel->getLayer(),
                                          panel->isRoomOrCorridor(), panel->isPassable(), panel->getSelectedFill(),
                                          panel->getSelectedBorder(), panel->getFillOpacitySpinner()->value() / 100.0,
                                          panel->getBorderWidthSpinner()->value() * 300.0 / H, panel->isSnap(),
                                          panel->getBorderCreationStyle());
    }
    contourEditor();
    if (oval) {
        // Set before the shape joins the document: its creation is then one undo step.
        shape->setStartanglex(panel->getStartAngleSpinner()->value());
        shape->setEndanglex(panel->getExtentAngleSpinner()->value());
        const QString closure = panel->getArcClosureList()->currentText();
        shape->setClosurex(closure == QLatin1String("Pie") ? 2 : closure == QLatin1String("Chord") ? 1 : 0);
        shape->invalidate();
    }
    Contour::currentShape = shape;
    data->addContour(shape);
    return shape;
}

bool MapPanel::placeShapePoint(QMouseEvent* e, const QPoint& p, bool fromClick)
{
    EditShapePanel* panel = hexBar ? hexBar->getEditShapePanel() : nullptr;
    if (!panel)
        return false;
    const bool oval = panel->getPlaceOvalButton()->isChecked();
    if (!data->isMarkingPolygon() && !panel->getPlacePolygonButton()->isChecked() && !oval)
        return false;
    // While marking, every point goes to the selection outline, whatever shape was being placed
    // before or whatever tool change cleared it meanwhile.
    const bool marking = data->isMarkingPolygon();
    ContourPtr shape = marking ? data->getMarkingPolygon() : Contour::currentShape;
    if (!shape)
        shape = newShape(fromClick);
    if (!shape)
        return true;
    // A click on a snapping shape goes to the lattice; a drag adds the pointer's own position.
    const QPoint at = fromClick && shape->isSnap() ? normalizePoint(e->position()) : p;
    // An oval keeps its first corner; each new point replaces the opposite one in one undo step
    // that also records the removal, or redoing the oval would bring every corner back.
    if (oval && !marking && shape->getPoints().size() > 1)
        data->replaceContourPoint(shape, 1, makePoint(at));
    else
        data->addPointToContour(shape, makePoint(at));
    update();
    return true;
}

bool MapPanel::placeMapItem(QMouseEvent* e, const QPoint& p)
{
    QAbstractButton* button = hexBar ? hexBar->getSelectedMapItemButton() : nullptr;
    if (!button)
        return false;
    const MapItemPtr item = hexBar->getNewBuilding(button);
    if (!item)
        return true;
    MapItem::currentMapItem = item;
    item->setLocationx(p);
    if (hexBar->isSnapToGridQuadrant())
        item->setLocationx(snapToQuadrant(p));
    data->addMapItem(item);
    const QSize size = item->calculateSize(isClassicIconsSet());
    if (!size.isEmpty()) {
        const QPoint pixel = e->position().toPoint();
        update(QRect(pixel.x() - size.width() / 2, pixel.y() - size.height() / 2, size.width(), size.height()));
    }
    // A snapped item lands away from the click; its new place is painted too.
    update(mapItemPixelRect(*item));
    MapItem::currentMapItem.reset();
    return true;
}

namespace {
// The font of a label at a given pixel size, as the hit tests measure it.
QFont labelFontAt(const Text& text, int pixels)
{
    QFont font(text.getFontName());
    font.setPixelSize(std::max(1, pixels));
    font.setBold((text.getFontStyle() & 1) != 0);
    font.setItalic((text.getFontStyle() & 2) != 0);
    return font;
}

// The string bounds of a text: from the baseline's start, ascent above and descent below.
QRectF stringBounds(const QString& text, const QFont& font, int pixels)
{
    if (pixels <= 0)
        return QRectF();
    const QFontMetricsF metrics(font);
    return QRectF(0, -metrics.ascent(), metrics.horizontalAdvance(text), metrics.ascent() + metrics.descent());
}
} // namespace

bool MapPanel::selectText(const QPoint& p)
{
    for (const TextPtr& t : data->getTextsx()) {
        const int size = compat::jtrunc(t->getFontSize());
        QRectF bounds = stringBounds(t->getText(), labelFontAt(*t, size), size);
        bounds.translate(t->getX(), t->getY());
        traceLine(QStringLiteral("%1,%2 bounds:%3,%4,%5,%6")
                      .arg(p.x())
                      .arg(p.y())
                      .arg(bounds.x())
                      .arg(bounds.y())
                      .arg(bounds.width())
                      .arg(bounds.height()));
        if (bounds.contains(p)) {
            hexBar->setTextBeingEdited(t);
            update();
            return true;
        }
    }
    return false;
}

bool MapPanel::mapItemNote(const QPoint& p)
{
    const MapItemPtr item = mapItemAt(p, getHexWidth(), getHexHeight());
    if (!item)
        return false;
    NotesMap& notes = data->getNotesMap();
    model::NotePtr note;
    if (auto it = notes.find(NoteKey(item->getId())); it != notes.end())
        note = it->second;
    if (!note) {
        const QStringList parts = item->getId().split(QLatin1Char('x'));
        bool okX = false, okY = false;
        const int cx = parts.size() > 1 ? parts[0].toInt(&okX) : 0;
        const int cy = parts.size() > 1 ? parts[1].toInt(&okY) : 0;
        if (okX && okY)
            if (auto it = notes.find(NoteKey(QPoint(cx, cy))); it != notes.end())
                note = it->second;
    }
    if (note)
        openNoteEditor(note);
    return true;
}

bool MapPanel::selectMapItem(const QPoint& p)
{
    if (!isSelectingMapItem())
        return false;
    const MapItemPtr item = mapItemAt(p, getHexWidth(), getHexHeight());
    if (!item)
        return false;
    MapItem::currentMapItem = item;
    hexBar->currentMapItemChanged();
    update();
    return true;
}

TextPtr MapPanel::newLabel(const QPoint& at) const
{
    const int Hd = data->getHexHeight();
    if (!hexBar || Hd <= 0)
        return nullptr;
    HexBar* bar = hexBar;
    if (bar->getArbTextButton()->isChecked()) {
        return std::make_shared<Text>(QString(""), bar->getText(), bar->getArbTextFeatureTypes(), bar->getArbFontFace(),
                                      bar->getArbFontStyle(), static_cast<float>(bar->getArbFontSize() * 300 / Hd),
                                      bar->getArbTextColorChooser()->getSelectedColor(),
                                      static_cast<float>(bar->getArbTextOutlineSize()),
                                      bar->getArbTextOutlineColorChooser()->getSelectedColor(), at.x(), at.y(),
                                      bar->getTextRotation());
    }
    for (QToolButton* b : bar->getTextButtons()) {
        if (!b->isChecked())
            continue;
        const QString name = util::actionCommand(b);
        const auto style = model::TextSetting::TEXT_SETTINGS().get(name);
        if (!style) {
            traceLine(QStringLiteral("No text style named ") + name + QStringLiteral("; the click is ignored."));
            return nullptr;
        }
        QString tags = style->getTags();
        if (bar->isGMOnly())
            tags += SettingsBar::GM_ONLY_FEATURE;
        return std::make_shared<Text>(name, bar->getText(), tags, style->getFontFace(), style->getStyle(),
                                      style->getSize() * 300 / Hd, style->getColor(), style->getOutlineSize(),
                                      style->getOutlineColor(), at.x(), at.y(), bar->getTextRotation());
    }
    return nullptr;
}

bool MapPanel::placeText(const QPoint& p)
{
    const int H = getHexHeight();
    for (const TextPtr& t : data->getTextsx()) {
        const int size = compat::jtrunc(t->getFontSize() * static_cast<float>(H) / 300.0f);
        QRectF bounds = stringBounds(t->getText(), labelFontAt(*t, size), size);
        bounds.translate(t->getX(), t->getY());
        if (bounds.contains(p)) {
            update();
            return true;
        }
    }
    const TextPtr label = newLabel(p);
    if (!label)
        return true;
    data->addText(label);
    hexBar->setTextBeingEdited(label);
    update();
    return true;
}

LinePtr MapPanel::startStyledLine(bool snapToVertex)
{
    auto* button = static_cast<ImageToggleButton*>(selectedStyledLineButton());
    if (!button)
        return nullptr;
    const QString id = button->getId();
    const auto style = model::LineSetting::LINE_SETTINGS().get(id);
    Line::Style lineStyle;
    try {
        if (!style)
            throw std::invalid_argument("missing");
        lineStyle = Line::styleValueOf(style->getStyle());
    } catch (const std::invalid_argument&) {
        traceLine(QStringLiteral("No line style named ") + id + QStringLiteral("; the click is ignored."));
        return nullptr;
    }
    QString tags = style->getTags();
    if (hexBar->isGMOnly())
        tags += SettingsBar::GM_ONLY_FEATURE;
    auto line = std::make_shared<Line>(id, tags, style->getColor(), static_cast<double>(style->getWidth()), lineStyle,
                                       snapToVertex, hexBar->getStyledLineCreationTypeCombo());
    // Set before the line joins the document, so that its creation is one undo step.
    if (lineStyle == Line::Style::HASHED)
        line->setHashInvertedx(hexBar->getStyledLineHashInvertButton()->isChecked());
    if (lineStyle == Line::Style::TEXTURED)
        line->setTexturex(style->getTexture());
    setCurrentLine(line);
    data->addLine(line);
    return line;
}

LinePtr MapPanel::startFreehandLine()
{
    const int Wd = data->getHexWidth();
    if (Wd <= 0)
        return nullptr;
    HexBar* bar = hexBar;
    const Line::Style style = bar->getArbLineStyle();
    auto line = std::make_shared<Line>(bar->getArbLineFeatureTypes(), bar->getArbLineColorChooser()->getSelectedColor(),
                                       bar->getArbLineWidth() * 300 / Wd, style, bar->isLineSnap(),
                                       bar->getArbLineCreationTypeCombo());
    if (style == Line::Style::HASHED)
        line->setHashInvertedx(bar->getStyledLineHashInvertButton()->isChecked());
    if (style == Line::Style::TEXTURED)
        line->setTexturex(bar->getArbLineTexture());
    setCurrentLine(line);
    data->addLine(line);
    return line;
}

void MapPanel::lineAndCellClick(QMouseEvent* e)
{
    const int Wd = data->getHexWidth(), Hd = data->getHexHeight();
    if (Wd <= 0 || Hd <= 0)
        return;
    // A chosen brush is the tool here: its press painted, and the snapped line is not drawn too.
    const bool brushChosen = brush && brush->isBrushSelected();
    if (hexBar && hexBar->isLineSnap() && !brushChosen) {
        drawSnap(e);
        return;
    }
    const QPoint p = modelPoint(e->position(), Wd, Hd);
    if (selectedStyledLineButton()) {
        LinePtr line = getCurrentLine();
        if (!line)
            line = startStyledLine(true);
        if (line) {
            appendPointToLine(*data, line, makePoint(p));
            update();
        }
    }
    if (hexBar && hexBar->getFreehandLineButton()->isChecked()) {
        if (const LinePtr line = getCurrentLine()) {
            appendPointToLine(*data, line, makePoint(p));
            update();
        }
    }
    const QPoint pixel = e->position().toPoint();
    const std::optional<QPoint> cell = getSelectedHex(pixel.x(), pixel.y());
    if (!cell)
        return;
    data->setSelectedx(cell->x());
    data->setSelectedy(cell->y());
    if (!settingsBar)
        return;
    if (settingsBar->getSetElevationButton()->isChecked()) {
        update();
    } else if (buttonNumber(e) == 1 && settingsBar->getAddNoteButton()->isChecked()) {
        NotesMap& notes = data->getNotesMap();
        model::NotePtr note;
        if (auto it = notes.find(NoteKey(*cell)); it != notes.end())
            note = it->second;
        if (!note) {
            note = std::make_shared<model::Note>(cell->x(), cell->y(), QStringLiteral("New Note"), QString(),
                                                 model::NoteDescription(QStringLiteral("Enter description here.")));
            notes[NoteKey(*cell)] = note;
            // The cell's note is in the map from now on; the next save writes it.
            data->markChangedOutsideHistory();
        }
        openNoteEditor(note);
        update();
    }
}

// ---------------------------------------------------------------------------------------------
// The pointer over the canvas: the move-feature line and the tool preview.

void MapPanel::mouseMoved(QMouseEvent* e)
{
    if (data->getMoveFeaturePt()) {
        data->setLastMousePt(e->position().toPoint());
        update();
    }
}

void MapPanel::mouseEntered()
{
    data->setMouseInPane(true);
    showToolPreview();
}

void MapPanel::showToolPreview()
{
    const int W = getHexWidth(), H = getHexHeight();
    const int Wd = data->getHexWidth(), Hd = data->getHexHeight();
    if (!hexBar || W <= 0 || H <= 0 || Wd <= 0 || Hd <= 0)
        return;
    const double sx = W / 300.0, sy = H / 300.0;
    // A preview larger than this many pixels a side is no cursor.
    constexpr int kMaxPreview = 2048;
    if (QAbstractButton* button = hexBar->getSelectedMapItemButton()) {
        const MapItemPtr item = hexBar->getNewBuilding(button, true);
        if (!item || 3 * Wd > kMaxPreview || 3 * Hd > kMaxPreview)
            return;
        item->setLocationx(QPoint(450, 450));
        QImage image(3 * Wd, 3 * Hd, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            QPainter g(&image);
            item->paintMapItem(g, isClassicIconsSet(), sx, sy, false);
        }
        data->setMouseImage(image);
        setPreviewCursor(image);
    } else if (isDrawingText()) {
        const TextPtr label = newLabel(QPoint());
        if (!label)
            return;
        const int size = compat::jtrunc(label->getFontSize());
        const QRectF bounds = stringBounds(label->getText(), labelFontAt(*label, size), size);
        const double d = bounds.width() * std::max(sx, sy);
        // An empty text or one scaled below a pixel has no preview.
        if (!(d >= 1.0) || d > kMaxPreview / 2)
            return;
        const int D = compat::jtrunc(d);
        label->setLocationx(compat::jtrunc(D / sx), compat::jtrunc(D / sy));
        QImage image(2 * D, 2 * D, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            QPainter g(&image);
            DrawingPrimitives::drawText(g, *label, sx, sy, DrawingPrimitives::TextOptions{}, std::nullopt);
        }
        data->setMouseImage(image);
        setPreviewCursor(image);
    }
}

void MapPanel::setPreviewCursor(const QImage& image)
{
    if (image.isNull() || image.width() < 6)
        return;
    // The size a cursor can take on the desktops the tool runs on.
    constexpr int kBestCursor = 64;
    const QSize best = image.size().boundedTo(QSize(kBestCursor, kBestCursor));
    if (best.isEmpty())
        return;
    const QPixmap pixmap = QPixmap::fromImage(image.scaled(best, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    if (pixmap.isNull())
        return;
    setCursor(QCursor(pixmap, pixmap.width() / 2, pixmap.height() / 2));
}

void MapPanel::mouseExited()
{
    unsetCursor();
    data->setMouseInPane(false);
    data->setMouseImage(QImage());
}

} // namespace mapgen
