#include "canvas/CityNotesExport.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>
#include <stdexcept>

#include "app/Sketcher.h"
#include "canvas/HexMapPanel.h"
#include "canvas/MapPanel.h"
#include "compat/TextSplit.h"
#include "dialogs/MapRenderJob.h"
#include "dialogs/Prompter.h"
#include "dialogs/SaveChooser.h"
#include "io/NotesHtml.h"
#include "model/CellSize.h"
#include "model/MapData.h"
#include "model/Trace.h"
#include "render/MapRenderer.h"
#include "util/WidgetUtil.h"

namespace mapgen {

namespace {

QString esc(const QString& text) { return NotesHtml::escaped(text); }

// Above this many pixels the map is not rendered whole: each picture is rendered on its own.
constexpr qint64 kWholeMapPixels = 40LL * 1000 * 1000;

QString sectionRows(const QString& section, const QStringList& rows)
{
    QString out = QStringLiteral("<h3>") + esc(section) + QStringLiteral("</h3>\n");
    bool table = false;
    for (const QString& row : rows) {
        const QStringList fields = compat::split(row, QStringLiteral("\t"));
        if (!table && fields.size() < 3 && (fields.isEmpty() || fields.first() != QLatin1String("Item"))) {
            out += QStringLiteral("<p>") + esc(row) + QStringLiteral("</p>\n");
            continue;
        }
        if (!table) {
            table = true;
            out += QStringLiteral("<table><tr>");
            for (const QString& f : fields)
                out += QStringLiteral("<th>") + esc(f) + QStringLiteral("</th>");
            out += QStringLiteral("</tr>\n");
            continue;
        }
        out += QStringLiteral("<tr>");
        for (const QString& f : fields)
            out += QStringLiteral("<td>") + esc(f) + QStringLiteral("</td>");
        out += QStringLiteral("</tr>\n");
    }
    if (table)
        out += QStringLiteral("</table>\n");
    return out;
}

} // namespace

QString CityNotesExport::entryKey(const MapItem& item, const model::Note& note)
{
    const QString label = item.getLabel();
    const QString name = !label.isNull() && !label.trimmed().isEmpty() ? label : item.getId();
    return name + QStringLiteral(" ") + note.getTitle();
}

CityNotesExport::Entries CityNotesExport::collectEntries(const MapData& data)
{
    Entries entries;
    const NotesMap& notes = data.getNotesMap();
    for (const MapItemPtr& item : const_cast<MapData&>(data).getMapItemsx()) {
        if (!item)
            continue;
        const auto found = notes.find(NoteKey(item->getId()));
        if (found == notes.end() || !found->second)
            continue;
        entries[entryKey(*item, *found->second)] = Entry{found->second, item};
    }
    return entries;
}

QString CityNotesExport::safeFileName(const QString& key)
{
    static const QString refused = QStringLiteral("/\\:*?\"<>|#%");
    QString name;
    name.reserve(key.size());
    for (const QChar c : key)
        name += (c.unicode() < 0x20 || c.unicode() == 0x7f || refused.contains(c)) ? QChar(u'_') : c;
    // Trailing dots and blanks vanish on some file systems; a leading dot hides the file or,
    // with another, names a parent folder.
    while (name.endsWith(QLatin1Char('.')) || name.endsWith(QLatin1Char(' ')))
        name.chop(1);
    if (name.isEmpty() || name.startsWith(QLatin1Char('.')))
        name.prepend(QLatin1Char('_'));
    // Most file systems take at most 255 bytes per name; ".png" follows.
    while (name.toUtf8().size() > 240)
        name.chop(1);
    return name;
}

QRect CityNotesExport::cropFor(QPoint location, int percent, int cellWidth, int cellHeight, QSize image)
{
    const qint64 w = (qint64(cellWidth) * 4 * percent) / 100;
    const qint64 h = (3 * w) / 4;
    qint64 x0 = (qint64(location.x()) * cellWidth) / 300 - w / 2;
    x0 = std::max<qint64>(x0, 0);
    x0 = std::min<qint64>(x0, image.width() - w - 1);
    qint64 y0 = (qint64(location.y()) * cellHeight) / 300 - (3 * w) / 8;
    y0 = std::max<qint64>(y0, 0);
    y0 = std::min<qint64>(y0, image.height() - h - 1);
    // A picture larger than the map is cut to the map.
    x0 = std::max<qint64>(x0, 0);
    y0 = std::max<qint64>(y0, 0);
    const QRect imageRect(QPoint(0, 0), image);
    const auto clampInt = [](qint64 v) { return int(std::clamp<qint64>(v, 0, INT32_MAX)); };
    return QRect(clampInt(x0), clampInt(y0), clampInt(w), clampInt(h)) & imageRect;
}

QString CityNotesExport::page(const Entries& entries, const std::function<QRect(const QString& key)>& pictureOf)
{
    QString html = QStringLiteral("<html>\n<head>\n<title>City Notes</title>\n</head>\n<body>\n\n");
    for (const auto& [key, entry] : entries) {
        html += QStringLiteral("<h2>") + esc(key) + QStringLiteral("</h2>\n");
        if (entry.item) {
            const QRect r = pictureOf(key);
            if (!r.isEmpty())
                html += QStringLiteral("<img src=\"") + esc(safeFileName(key)) + QStringLiteral(".png\" width=\"")
                    + QString::number(r.width()) + QStringLiteral("\" height=\"") + QString::number(r.height())
                    + QStringLiteral("\"/>\n");
        }
        const model::Note& note = *entry.note;
        if (note.getHexX() >= 0 && note.getHexY() >= 0)
            html += QStringLiteral("<p>") + QString::number(note.getHexX()) + QStringLiteral(",")
                + QString::number(note.getHexY()) + QStringLiteral("</p>\n");
        const model::NoteDescription& description = note.getDescription();
        if (const auto* text = std::get_if<QString>(&description)) {
            html += QStringLiteral("<p>") + esc(*text) + QStringLiteral("</p>\n\n");
        } else if (const auto* tabs = std::get_if<model::NoteTabs>(&description)) {
            for (const auto& [section, content] : tabs->entries()) {
                if (const auto* t = std::get_if<QString>(&content))
                    html += QStringLiteral("<p>") + esc(*t) + QStringLiteral("</p>\n");
                else if (const auto* rows = std::get_if<QStringList>(&content))
                    html += sectionRows(section, *rows);
            }
        }
    }
    html += QStringLiteral("</body>\n</html>");
    return html;
}

bool CityNotesExport::write(MapData& data, const QString& htmlPath, int W, int H, const RenderState& state,
                            QWidget* parent)
{
    const QString folder = QFileInfo(htmlPath).absolutePath();
    const Entries entries = collectEntries(data);
    const QSize mapSize = MapRenderer::mapSize(data, state, W, H);
    const bool wholeAtOnce = qint64(mapSize.width()) * mapSize.height() <= kWholeMapPixels;

    // The map with a transparent ground, as the pictures show it.
    data.setPaintingImage(true);
    QImage whole;
    std::map<QString, QRect> pictures;
    try {
        if (wholeAtOnce && !entries.empty() && !mapSize.isEmpty())
            whole = MapRenderer::renderImage(data, state, QRect(QPoint(0, 0), mapSize), W, H);
        for (const auto& [key, entry] : entries) {
            if (!entry.item)
                continue;
            const QRect crop = cropFor(entry.item->getLocation(), entry.item->getWidth(), W, H, mapSize);
            traceLine(QStringLiteral("ptxy:%1,%2 image:%3,%4").arg(crop.x()).arg(crop.y()).arg(mapSize.width()).arg(mapSize.height()));
            if (crop.isEmpty())
                continue;
            const QImage picture =
                !whole.isNull() ? whole.copy(crop) : MapRenderer::renderImage(data, state, crop, W, H);
            if (WidgetUtil::saveBufferedImage(picture, QStringLiteral("png"),
                                              folder + QLatin1Char('/') + safeFileName(key) + QStringLiteral(".png"),
                                              parent)
                < 0) {
                data.setPaintingImage(false);
                return false;
            }
            pictures[key] = crop;
        }
    } catch (...) {
        data.setPaintingImage(false);
        throw;
    }
    data.setPaintingImage(false);

    const QString html = page(entries, [&](const QString& key) {
        const auto found = pictures.find(key);
        return found == pictures.end() ? QRect() : found->second;
    });
    QSaveFile file(htmlPath);
    if (!file.open(QIODevice::WriteOnly) || file.write(html.toUtf8()) < 0 || !file.commit()) {
        traceLine(file.errorString());
        Prompter::instance().message(parent, Prompter::Kind::Error, QStringLiteral("Error writing notes"),
                                     QStringLiteral("There was an error while writing your notes.\n\n")
                                         + file.errorString());
        return false;
    }
    return true;
}

void CityNotesExport::exportNotes(MapPanel* canvas)
{
    // While an export or print job renders the document, it is the job's.
    if (!canvas || MapRenderJob::isBusy(canvas))
        return;
    Prompter& prompter = Prompter::instance();
    const std::optional<QString> chosen = SaveChooser::choose(canvas, QStringLiteral("Export Notes as basic HTML"),
                                                              QStringLiteral("mymap.html"), HexMapPanel::htmlFileFilter());
    if (!chosen)
        return;
    const QString path = *chosen;
    try {
        RenderState state = canvas->renderState();
        state.panelSize = QSize();
        state.paintEditors = nullptr;
        if (!write(*canvas->getData(), path, CellSize::getHexWidth(), CellSize::getHexHeight(), state, canvas))
            return;
    } catch (const std::exception& e) {
        traceLine(QString::fromUtf8(e.what()));
        prompter.message(canvas, Prompter::Kind::Error, QStringLiteral("Error writing notes"),
                         QStringLiteral("There was an error while writing your notes.\n\n") + QString::fromUtf8(e.what()));
        return;
    }
    prompter.message(canvas, Prompter::Kind::Information, QStringLiteral("File Saved"),
                     QStringLiteral("File saved successfully:\n") + path);
    Sketcher::setLastUsedDirectory(QFileInfo(path).absolutePath());
}

} // namespace mapgen
