#include "model/MapItem.h"

#include <QDir>
#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QPainter>
#include <QTransform>
#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <stdexcept>

#include "compat/IntMath.h"
#include "compat/TextSplit.h"
#include "compat/NumberText.h"
#include "compat/Random.h"
#include "model/GeneratorData.h"
#include "model/MapData.h"
#include "model/Note.h"
#include "model/CellSize.h"

namespace mapgen {

using model::GeneratorData;
using model::MapItemSetting;

std::shared_ptr<MapItem> MapItem::currentMapItem;
QString MapItem::selectType = QStringLiteral("");
std::set<QString> MapItem::idSet;

namespace {

// Results that no longer fit 32 bits stick at the limit instead of wrapping.
int32_t saturate(int64_t v)
{
    return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

// The simple icon falls back to the detailed image and the other way round.
QImage imageOf(const MapItemSetting& entry, bool simple)
{
    if (simple) {
        const QImage icon = entry.getSimpleImage();
        return icon.isNull() ? entry.getImage() : icon;
    }
    const QImage image = entry.getImage();
    return image.isNull() ? entry.getSimpleImage() : image;
}

// Pixel size of an item of the given percentages: the image scaled by cell width / divisor,
// or without an image the percentages of the cell width. 64-bit so that large percentages
// do not wrap; the truncations are those of the 32-bit arithmetic.
QSize pixelSize(const QImage& image, bool simple, int widthPercent, int heightPercent)
{
    const int64_t cellWidth = CellSize::getHexWidth();
    const int64_t divisor = simple ? 75 : 300;
    if (!image.isNull()) {
        const int64_t w = (int64_t(widthPercent) * image.width() * cellWidth / divisor) / 100;
        const int64_t h = (int64_t(image.height()) * cellWidth * heightPercent / divisor) / 100;
        return QSize(saturate(w), saturate(h));
    }
    return QSize(compat::jtrunc(double(int64_t(widthPercent) * cellWidth) / 100.0),
                 compat::jtrunc(double(int64_t(heightPercent) * cellWidth) / 100.0));
}

// Turns about (x, y) the way items are drawn: by minus the rotation on a y-down surface.
QTransform turnAbout(double x, double y, int rotation)
{
    QTransform t;
    t.translate(x, y);
    t.rotate(-double(rotation % 360));
    t.translate(-x, -y);
    return t;
}

bool isPictureName(const QString& name)
{
    return name.endsWith(QStringLiteral(".png")) || name.endsWith(QStringLiteral(".jpg"))
        || name.endsWith(QStringLiteral(".gif"));
}

// The tight bounds of a label, measured once per text, font size and resolution on each painting
// thread: measuring shapes the text, which costs about as much as drawing it, and a frame draws
// every visible label again.
QRectF labelBounds(const QFont& font, const QPaintDevice* device, const QString& text)
{
    struct Measured {
        int pixelSize = -1;
        int dpiX = -1;
        int dpiY = -1;
        QHash<QString, QRectF> bounds;
    };
    thread_local Measured measured;
    const int dpiX = device ? device->logicalDpiX() : 0, dpiY = device ? device->logicalDpiY() : 0;
    // Far more distinct labels than a map shows at once only come from many maps or zooms.
    constexpr qsizetype kMaxKept = 20000;
    if (measured.pixelSize != font.pixelSize() || measured.dpiX != dpiX || measured.dpiY != dpiY
        || measured.bounds.size() >= kMaxKept) {
        measured.bounds.clear();
        measured.pixelSize = font.pixelSize();
        measured.dpiX = dpiX;
        measured.dpiY = dpiY;
    }
    const auto it = measured.bounds.constFind(text);
    if (it != measured.bounds.constEnd())
        return *it;
    const QRectF bounds = QFontMetricsF(font, device).tightBoundingRect(text);
    measured.bounds.insert(text, bounds);
    return bounds;
}

model::NoteTabs toNoteTabs(const GeneratorData::NoteTabs& tabs)
{
    model::NoteTabs out;
    for (const auto& [name, content] : tabs)
        out.insert(name, content);
    return out;
}

} // namespace

void MapItem::resetStatics()
{
    currentMapItem.reset();
    selectType = QStringLiteral("");
    idSet.clear();
}

void MapItem::useCatalogueNames()
{
    GeneratorData::setCatalogueNameLookup([](const QString& key) -> std::optional<QString> {
        const auto entry = mapItems().get(key);
        if (!entry || entry->getName().isNull())
            return std::nullopt;
        return entry->getName();
    });
}

MapItem::MapItem(const QString& shape_, const QString& label_, const QPoint& location_, const QColor& outlineColor_,
                 const QColor& fillColor_, int width_, int height_, int rotation_, const QColor& labelTextColor_,
                 const QColor& labelBGColor_, const QString& id_)
    : id(id_)
    , shape(shape_)
    , location(location_)
    , fillColor(fillColor_)
    , outlineColor(outlineColor_)
    , labelTextColor(labelTextColor_)
    , labelBGColor(labelBGColor_)
    , height(height_)
    , width(width_)
    , rotation(rotation_)
{
    idSet.insert(id_);
    setLabelx(label_);
}

QString MapItem::generateId(double x, double y, int mapWidth, int mapHeight)
{
    if (x < 0 || y < 0 || x > mapWidth || y > mapHeight) {
        const double r1 = compat::mathRandom();
        const QString first = QString::number(-compat::jtrunc(r1 * 100000000));
        const double r2 = compat::mathRandom();
        const QString second = QString::number(-compat::jtrunc(r2 * 100000000));
        return first + QStringLiteral("x") + second;
    }
    static const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    const int col = compat::jtrunc(x / (double(mapWidth) + 1) * 26);
    const int row = compat::jtrunc(y / (double(mapHeight) + 1) * 26);
    const QString prefix = QString(letters.at(col)) + letters.at(row);
    for (int n = 1;; ++n) {
        QString candidate = prefix + QString::number(n);
        if (idSet.find(candidate) == idSet.end())
            return candidate;
    }
}

QSize MapItem::calculateSize(bool simple) const
{
    const auto entry = mapItems().get(shape);
    return pixelSize(entry ? imageOf(*entry, simple) : QImage(), simple, width, height);
}

QPainterPath MapItem::getFootprint(bool simple) const
{
    const int64_t cellWidth = CellSize::getHexWidth();
    if (cellWidth <= 0)
        throw std::logic_error("A map item's footprint needs the cell width, which is not set yet.");
    const int64_t divisor = simple ? 75 : 300;
    const QSize pixels = calculateSize(simple);
    const int64_t fw = int64_t(pixels.width()) * divisor / cellWidth;
    const int64_t fh = divisor * int64_t(pixels.height()) / cellWidth;
    QPainterPath path;
    path.addRect(QRectF(double(location.x()) - double(fw / 2), double(location.y()) - double(fh / 2), double(fw),
                        double(fh)));
    return turnAbout(location.x(), location.y(), rotation).map(path);
}

void MapItem::paintMapItem(QPainter& g, bool simple, double sx, double sy, bool showLabel) const
{
    if (fillColor.isValid()) {
        QPen pen = g.pen();
        pen.setColor(fillColor);
        g.setPen(pen);
    }
    const auto entry = mapItems().get(shape);
    if (!entry)
        return;
    const int px = compat::jtrunc(sx * location.x());
    const int py = compat::jtrunc(sy * location.y());
    const QImage image = imageOf(*entry, simple);
    if (image.isNull())
        return;
    const QSize size = pixelSize(image, simple, width, height);
    const int64_t w = size.width();
    const int64_t h = size.height();

    // Items far outside the area being painted are skipped; the square is generous so that a
    // turned image is never cut off.
    const int64_t side = (3 * std::max(w, h)) / 2;
    const QRectF cull(double(px - side / 2), double(py - side / 2), double(side), double(side));
    if (g.hasClipping() && !g.clipBoundingRect().intersects(cull))
        return;

    const QTransform kept = g.worldTransform();
    if (rotation != 0)
        g.setWorldTransform(turnAbout(px, py, rotation), true);
    g.drawImage(QRectF(double(px - w / 2), double(py - h / 2), double(w), double(h)), image);
    if (rotation != 0)
        g.setWorldTransform(kept);

    if (showLabel && !label.isEmpty())
        paintLabel(g, px, saturate(py + h / 2));
}

void MapItem::paintLabel(QPainter& g, int x, int y) const
{
    const QFont kept = g.font();
    QFont font(QStringLiteral("Arial"));
    font.setStyleHint(QFont::SansSerif);
    font.setWeight(QFont::Normal);
    font.setItalic(false);
    font.setPixelSize(std::max(1, CellSize::getHexHeight() / 4));
    g.setFont(font);

    const QRectF bounds = labelBounds(font, g.device(), label);
    const double bw = bounds.width();
    const double bh = bounds.height();
    if (labelBGColor.isValid()) {
        g.fillRect(QRect(compat::jtrunc(x - bw / 2), compat::jtrunc(y - bh / 2), compat::jtrunc(bw + 2),
                         compat::jtrunc(bh + 2)),
                   labelBGColor);
    }
    if (labelTextColor.isValid()) {
        QPen pen = g.pen();
        pen.setColor(labelTextColor);
        g.setPen(pen);
    }
    g.drawText(QPointF(compat::jtrunc(x - bw / 2), compat::jtrunc(y + bh / 2)), label);
    g.setFont(kept);
}

void MapItem::paintMapItemHandle(QPainter& g, const MapData& data, bool selectingMapItem) const
{
    // Only an item whose type is selected needs its catalogue entry and note looked up; the rest
    // of a frame's items skip both lookups.
    const bool current = currentMapItem.get() == this;
    const bool typeSelected = selectType == QLatin1String("All") || selectType == shape;
    if (!typeSelected && !selectingMapItem && !current)
        return;
    const auto entry = mapItems().get(shape);
    if (!entry)
        return;

    // Older items carry a cell position in their id ("col"x"row"); their note may sit under that cell.
    const NotesMap& notes = data.getNotesMap();
    std::shared_ptr<model::Note> note;
    const QStringList pieces = compat::split(id, QStringLiteral("x"));
    if (pieces.size() >= 2) {
        try {
            const auto it = notes.find(NoteKey(QPoint(compat::parseInt(pieces[0]), compat::parseInt(pieces[1]))));
            if (it != notes.end())
                note = it->second;
        } catch (const compat::NumberFormatException&) {
            // Not a cell position: only the lookup by id applies.
        }
    }
    if (!note) {
        const auto it = notes.find(NoteKey(id));
        if (it != notes.end())
            note = it->second;
    }

    const bool picked = note && typeSelected;
    if (!picked && !selectingMapItem && !current)
        return;

    const int side = entry->getName().toLower().startsWith(QStringLiteral("token:")) ? 3 : 5;
    const CellSize::Size cell = CellSize::current();
    const int hx = compat::jtrunc(cell.width * location.x() / 300.0);
    const int hy = compat::jtrunc(cell.height * location.y() / 300.0);
    const QTransform kept = g.worldTransform();
    if (rotation != 0)
        g.setWorldTransform(turnAbout(hx, hy, rotation), true);
    const QRect square(hx - side / 2, hy - side / 2, side, side);
    g.fillRect(square, Qt::black);
    QPen pen = g.pen();
    pen.setColor(current ? QColor(Qt::blue) : QColor(Qt::yellow));
    g.setPen(pen);
    const QBrush brush = g.brush();
    g.setBrush(Qt::NoBrush);
    g.drawRect(square);
    g.setBrush(brush);
    if (rotation != 0)
        g.setWorldTransform(kept);
}

std::shared_ptr<model::Note> MapItem::generateData(MapData& document)
{
    const QString name = GeneratorData::getName(shape);
    const auto noteData = GeneratorData::getNoteData(shape);
    const auto entry = mapItems().get(shape);

    std::shared_ptr<model::Note> note;
    if (noteData) {
        note = std::make_shared<model::Note>(-1, -1, name, shape, toNoteTabs(*noteData));
    } else {
        if (!entry || entry->getTags().isNull() || !entry->getTags().contains(QStringLiteral("building")))
            return nullptr;
        QStringList people{GeneratorData::PERSON_HEADER};
        const int count = compat::jtrunc(compat::mathRandom() * 6) + 1;
        const bool ordinary = compat::mathRandom() < 0.9;
        people += GeneratorData::getPerson(count, std::nullopt, ordinary, 0.5);
        model::NoteTabs tabs;
        tabs.insert(QStringLiteral("Description"), QStringLiteral(""));
        tabs.insert(QStringLiteral("People"), people);
        note = std::make_shared<model::Note>(-1, -1, name, shape, tabs);
    }
    document.getNotesMap()[NoteKey(id)] = note;
    // The item's own addition is an undo step; its note is not, and stays when that is undone.
    document.markChangedOutsideHistory();

    const QString folder = document.getBuildingInteriorDir();
    if (!folder.isEmpty()) {
        // The pictures are matched on the catalogue key; an item without an entry uses its own key.
        const QString prefix = (entry ? entry->getKey() : shape).toLower();
        QStringList pictures;
        const QDir dir(folder);
        for (const QString& file : dir.entryList(QDir::Files, QDir::Name)) {
            if (file.startsWith(prefix) && isPictureName(file))
                pictures.append(dir.filePath(file));
        }
        if (!pictures.isEmpty()) {
            const int index = compat::jtrunc(pictures.size() * compat::mathRandom());
            note->setGraphicLink(pictures.at(std::min<qsizetype>(index, pictures.size() - 1)));
        }
    }
    return note;
}

} // namespace mapgen
