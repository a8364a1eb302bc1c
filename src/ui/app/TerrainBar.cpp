/*
 * Builds a grid of checkable tool buttons, one per terrain type, under a "Terrain:" title, and
 * adds them to the palette's button group. It then installs itself as the canvas's brush. A stroke
 * opens an action group on the map data, paints through paintAt at each new pixel, and on ending
 * closes the group and calls afterEdit once. A paintAt outside a stroke calls afterEdit for its
 * one cell. The destructor closes any open stroke and unregisters the brush.
 */
#include "app/TerrainBar.h"

#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QToolButton>

#include "app/Sketcher.h"
#include "canvas/HexMapPanel.h"
#include "model/MapData.h"
#include "render/HexGeometry.h"
#include "terrain/Hex.h"
#include "util/ButtonGroupWithListener.h"

namespace mapgen {

TerrainBar::TerrainBar(HexMapPanel* canvas, util::ButtonGroupWithListener* group, QWidget* parent)
    : QWidget(parent)
    , canvas_(canvas)
{
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(2);
    auto* title = new QLabel(QStringLiteral("Terrain:"));
    layout->addWidget(title, 0, 0, 1, 8);
    int i = 0;
    for (const QString& type : terrain::Hex::TYPES) {
        auto* b = new QToolButton;
        b->setCheckable(true);
        b->setToolTip(type);
        b->setObjectName(type);
        // The packaged icon when there is one, else the cell as the canvas paints it.
        QImage icon = Sketcher::setTerrainIcon(type, 28, 28);
        if (icon.isNull())
            icon = sampleImage(type, 28, 28);
        b->setIcon(QIcon(QPixmap::fromImage(icon)));
        b->setIconSize(QSize(28, 28));
        b->setAutoRaise(true);
        if (group)
            group->add(b);
        // Row 0 holds the title spanning eight columns, so button i goes to row 1 + i / 8, column
        // i % 8. For example, i = 9 lands at row 2, column 1.
        layout->addWidget(b, 1 + i / 8, i % 8);
        buttons_ << b;
        ++i;
    }
    if (canvas)
        canvas->setBrush(this);
}

TerrainBar::~TerrainBar()
{
    // Closes an open stroke's action group first. canvas_ is a QPointer, so a canvas already
    // destroyed is skipped.
    endBrushStroke();
    if (canvas_)
        canvas_->setBrush(nullptr);
}

QString TerrainBar::selectedType() const
{
    // The tooltip holds the type name. If several buttons are checked, the first in list order
    // wins.
    for (QToolButton* b : buttons_)
        if (b->isChecked())
            return b->toolTip();
    return QString();
}

QToolButton* TerrainBar::button(const QString& type) const
{
    for (QToolButton* b : buttons_)
        if (b->toolTip() == type)
            return b;
    return nullptr;
}

QImage TerrainBar::sampleImage(const QString& type, int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter g(&image);
    g.setRenderHint(QPainter::Antialiasing, true);
    terrain::Hex cell(type);
    // Called with origin (0, 1) and extents width - 1 and height - 2; a 28 by 28 icon gives 27 by
    // 26.
    cell.paint(g, 0, 1, static_cast<float>(width - 1), static_cast<float>(height - 2), terrain::Hex::MODE::VERTICAL);
    return image;
}

bool TerrainBar::paintAt(const QPoint& p, const QString& type)
{
    // Refused with no canvas, no type, or a running canvas job. False also means no cell was
    // painted.
    if (!canvas_ || type.isEmpty() || canvas_->isJobRunning())
        return false;
    MapData& data = *canvas_->getData();
    const HexGeometry geometry = HexGeometry::withCurrentCellSize(
        data.getHexWidth(), data.getHexHeight(), data.getNumHexesWide(), data.getNumHexesHigh(), canvas_->isTrueColumns());
    const auto cell = geometry.getSelectedHex(p.x(), p.y());
    auto& cells = data.getTerrain();
    // Rejects a hex from the geometry that falls outside the terrain grid, which is indexed by
    // column x, then row y.
    if (!cell || cell->x() >= cells.size() || cell->y() >= cells[cell->x()].size())
        return false;
    // setHexType returns false when nothing changed. True is still returned because a cell was
    // hit, but there is no repaint and no afterEdit.
    if (!data.setHexType(cell->x(), cell->y(), type))
        return true; // the cell has that terrain already
    // Repaints only the cell's box, widened by two pixels on each side.
    canvas_->update(geometry.cellBox(cell->x(), cell->y()).adjusted(-2, -2, 2, 2));
    // Inside a stroke, afterEdit waits for endBrushStroke.
    if (!strokeOpen_)
        canvas_->afterEdit();
    return true;
}

bool TerrainBar::isBrushSelected() const
{
    return !selectedType().isEmpty();
}

void TerrainBar::beginBrushStroke(const QPoint& pixel)
{
    // A stroke whose release never came (the pointer left with the button down) ends here.
    endBrushStroke();
    const QString type = selectedType();
    if (!canvas_ || type.isEmpty() || canvas_->isJobRunning())
        return;
    // The undo group opens before the first paint, so that paint joins it.
    canvas_->getData()->startActionGroup();
    strokeOpen_ = true;
    lastPixel_ = pixel;
    paintAt(pixel, type);
}

void TerrainBar::continueBrushStroke(const QPoint& pixel)
{
    // Repeated moves on the same pixel do nothing. A new pixel in the same cell still reaches
    // paintAt, which finds the type already set.
    if (!strokeOpen_ || pixel == lastPixel_)
        return;
    lastPixel_ = pixel;
    paintAt(pixel, selectedType());
}

void TerrainBar::endBrushStroke()
{
    if (!strokeOpen_)
        return;
    // Cleared first, so a second call, as from the destructor, returns at once.
    strokeOpen_ = false;
    if (!canvas_)
        return;
    canvas_->getData()->stopActionGroupUnlessEmpty();
    canvas_->afterEdit();
}

} // namespace mapgen
