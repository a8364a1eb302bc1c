/*
 * Exports the city's notes as an HTML page, with a PNG picture beside it for each note that
 * belongs to a map item. collectEntries pairs items with notes under a readable key, and
 * pictureNames turns those keys into distinct file names. cropFor places a crop around each item,
 * writePictures renders and saves the crops, and page builds HTML that links them. exportNotes
 * runs writePictures on a worker through NotesExportJob, which shows progress, honours Cancel and
 * writes the page on the GUI thread after the worker ends. write does the same work synchronously.
 */
#include "canvas/CityNotesExport.h"

#include <QDir>
#include <QFileInfo>
#include <QLayout>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <mutex>
#include <set>
#include <vector>
#include <stdexcept>

#include "base/AppServices.h"
#include "base/Prompter.h"
#include "canvas/HexMapPanel.h"
#include "canvas/MapPanel.h"
#include "compat/SaveFile.h"
#include "compat/TextSplit.h"
#include "compat/Trace.h"
#include "dialogs/MapRenderJob.h"
#include "dialogs/ProgressWindow.h"
#include "dialogs/SaveChooser.h"
#include "io/NotesHtml.h"
#include "io/Util.h"
#include "model/CellSize.h"
#include "model/MapData.h"
#include "render/MapRenderer.h"

namespace mapgen {

namespace {

QString esc(const QString& text) { return NotesHtml::escaped(text); }

// Above this many pixels the map is not rendered whole: each picture is rendered on its own.
constexpr qint64 kWholeMapPixels = 40LL * 1000 * 1000;

// Rows are tab-separated. Before a table starts, a row with fewer than three fields, and not
// starting with "Item", becomes a paragraph. The first row with three or more fields, or starting
// with "Item", becomes the header, and every later row becomes a table row whatever its field
// count. Example: "Notes", "Item\tCost", "Sword\t10" gives one paragraph, a header Item|Cost and a
// row Sword|10.
QString sectionRows(const QString& section, const QStringList& rows)
{
    QString out = QStringLiteral("<h3>") + esc(section) + QStringLiteral("</h3>\n");
    bool table = false;
    for (const QString& row : rows) {
        const QStringList fields = compat::split(row, QStringLiteral("\t"));
        // The isEmpty test keeps first() from being called on an empty split.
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
    // A label that is null or only whitespace falls back to the id. Example: label "  ", id "B12",
    // title "Inn" gives "B12 Inn".
    const QString name = !label.isNull() && !label.trimmed().isEmpty() ? label : item.getId();
    return name + QStringLiteral(" ") + note.getTitle();
}

CityNotesExport::Entries CityNotesExport::collectEntries(const MapData& data)
{
    Entries entries;
    const NotesMap& notes = data.getNotesMap();
    // Items that are null, have no note under their id, or whose note is null are skipped.
    for (const MapItemPtr& item : const_cast<MapData&>(data).getMapItemsx()) {
        if (!item)
            continue;
        const auto found = notes.find(NoteKey(item->getId()));
        if (found == notes.end() || !found->second)
            continue;
        // When two items give the same key, the later one replaces the earlier entry, so only one
        // of them is exported.
        entries[entryKey(*item, *found->second)] = Entry{found->second, item};
    }
    return entries;
}

namespace {

// The key as one file name of at most the longest a folder allows, with `tag` and ".png" after it.
QString fileNameOf(const QString& key, const QString& tag = QString())
{
    QString name = key;
    // '/' and NUL become '_', so the key stays one file name inside the page's folder. Example:
    // key "A/B Inn" with tag " (2)" gives "A_B Inn (2).png".
    name.replace(QLatin1Char('/'), QLatin1Char('_')).replace(QChar(u'\0'), QLatin1Char('_'));
    const QString ending = tag + QStringLiteral(".png");
    // The room for the ending is measured in encoded bytes, so the cut name plus the ending stays
    // within kLongestName.
    return SaveFile::cutFileName(name, SaveFile::kLongestName - QFile::encodeName(ending).size()) + ending;
}

} // namespace

std::map<QString, QString> CityNotesExport::pictureNames(const Entries& entries)
{
    // Names that are their key as it is come first; distinct keys give distinct names.
    std::map<QString, QString> names;
    std::set<QString> taken;
    std::vector<QString> changed;
    for (const auto& [key, entry] : entries) {
        if (!entry.item)
            continue;
        const QString name = fileNameOf(key);
        if (name == key + QStringLiteral(".png")) {
            names[key] = name;
            taken.insert(name);
        } else {
            changed.push_back(key);
        }
    }
    for (const QString& key : changed) {
        QString name = fileNameOf(key);
        for (int n = 2; taken.count(name); ++n)
            name = fileNameOf(key, QStringLiteral(" (%1)").arg(n));
        names[key] = name;
        taken.insert(name);
    }
    return names;
}

QString CityNotesExport::pictureSource(const QString& fileName)
{
    // Control characters, DEL, the characters in special, and a space at the first or last
    // position become %XX in upper-case hex, so the src attribute names the file itself. Example:
    // "a#b.png" becomes "a%23b.png". Other characters, non-ASCII included, pass through, and the
    // result is then HTML-escaped.
    static const QString special = QStringLiteral("%#?:\\");
    QString link;
    for (qsizetype i = 0; i < fileName.size(); ++i) {
        const QChar c = fileName.at(i);
        const bool blankAtEnd = c == QLatin1Char(' ') && (i == 0 || i == fileName.size() - 1);
        if (c.unicode() < 0x20 || c.unicode() == 0x7f || special.contains(c) || blankAtEnd)
            link += QStringLiteral("%%1").arg(c.unicode(), 2, 16, QLatin1Char('0')).toUpper();
        else
            link += c;
    }
    return esc(link);
}

QRect CityNotesExport::cropFor(QPoint location, int percent, int cellWidth, int cellHeight, QSize image)
{
    // The location counts 300 units per cell. The crop is four cells wide scaled by percent, three
    // quarters as tall, and centred on the point. Example: cellWidth 100, cellHeight 90, percent
    // 50, location (600,300) gives w 200, h 150, x0 200-100=100, y0 90-75=15, so the crop is
    // (100,15,200,150) on a 1000x800 map.
    const qint64 w = (qint64(cellWidth) * 4 * percent) / 100;
    const qint64 h = (3 * w) / 4;
    qint64 x0 = (qint64(location.x()) * cellWidth) / 300 - w / 2;
    x0 = std::max<qint64>(x0, 0);
    // The right and bottom clamps keep the crop one pixel inside the image edge; on a map narrower
    // than the crop they go negative, which the next clamp repairs.
    x0 = std::min<qint64>(x0, image.width() - w - 1);
    qint64 y0 = (qint64(location.y()) * cellHeight) / 300 - (3 * w) / 8;
    y0 = std::max<qint64>(y0, 0);
    y0 = std::min<qint64>(y0, image.height() - h - 1);
    // A picture larger than the map is cut to the map.
    x0 = std::max<qint64>(x0, 0);
    y0 = std::max<qint64>(y0, 0);
    const QRect imageRect(QPoint(0, 0), image);
    const auto clampInt = [](qint64 v) { return int(std::clamp<qint64>(v, 0, INT32_MAX)); };
    // Sizes are clamped into int range, and the intersection trims a crop larger than the map to
    // the map.
    return QRect(clampInt(x0), clampInt(y0), clampInt(w), clampInt(h)) & imageRect;
}

QString CityNotesExport::page(const Entries& entries, const std::function<QRect(const QString& key)>& pictureOf)
{
    QString html = QStringLiteral("<html>\n<head>\n<title>City Notes</title>\n</head>\n<body>\n\n");
    // These names are computed again from the same entries in writePictures, so the links here
    // match the files it wrote.
    const std::map<QString, QString> files = pictureNames(entries);
    for (const auto& [key, entry] : entries) {
        html += QStringLiteral("<h2>") + esc(key) + QStringLiteral("</h2>\n");
        if (entry.item) {
            const QRect r = pictureOf(key);
            // An empty rectangle, meaning no picture was saved for this key, leaves the image out;
            // the width and height are the crop's pixel size.
            if (!r.isEmpty())
                html += QStringLiteral("<img src=\"") + pictureSource(files.at(key)) + QStringLiteral("\" width=\"")
                    + QString::number(r.width()) + QStringLiteral("\" height=\"") + QString::number(r.height())
                    + QStringLiteral("\"/>\n");
        }
        const model::Note& note = *entry.note;
        // The hex coordinates are written only when both are non-negative.
        if (note.getHexX() >= 0 && note.getHexY() >= 0)
            html += QStringLiteral("<p>") + QString::number(note.getHexX()) + QStringLiteral(",")
                + QString::number(note.getHexY()) + QStringLiteral("</p>\n");
        const model::NoteDescription& description = note.getDescription();
        if (const auto* text = std::get_if<QString>(&description)) {
            html += QStringLiteral("<p>") + esc(*text) + QStringLiteral("</p>\n\n");
        } else if (const auto* tabs = std::get_if<model::NoteTabs>(&description)) {
            for (const auto& [section, content] : tabs->entries()) {
                // A text section is written as a bare paragraph without its section name; only row
                // sections get an h3 heading.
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

QString CityNotesExport::writePictures(MapData& data, const QString& htmlPath, int W, int H, const RenderState& state,
                                       const Progress& progress)
{
    // The pictures are written into the folder that holds the HTML page.
    const QString folder = QFileInfo(htmlPath).absolutePath();
    const Entries entries = collectEntries(data);
    const QSize mapSize = MapRenderer::mapSize(data, state, W, H);
    // Maps of at most kWholeMapPixels are rendered once and cropped; larger ones are rendered crop
    // by crop to bound memory.
    const bool wholeAtOnce = qint64(mapSize.width()) * mapSize.height() <= kWholeMapPixels;
    int total = 0;
    for (const auto& [key, entry] : entries)
        total += entry.item ? 1 : 0;

    // The map with a transparent ground, as the pictures show it.
    struct PaintingImage {
        MapData& data;
        explicit PaintingImage(MapData& d)
            : data(d)
        {
            // The flag is set for the whole rendering and cleared by the destructor on every exit,
            // including the Cancelled and Failure throws below.
            data.setPaintingImage(true);
        }
        ~PaintingImage() { data.setPaintingImage(false); }
    } paintingImage(data);
    // The first report, (0, total), lets the caller show a count before any rendering starts; a
    // false answer cancels.
    if (progress && !progress(0, total))
        throw Cancelled{};
    QImage whole;
    std::map<QString, QRect> pictures;
    const std::map<QString, QString> files = pictureNames(entries);
    // The whole map is rendered only when it fits, there is a picture to make and the map is not
    // empty; otherwise whole stays null and each crop is rendered alone.
    if (wholeAtOnce && total > 0 && !mapSize.isEmpty())
        whole = MapRenderer::renderImage(data, state, QRect(QPoint(0, 0), mapSize), W, H);
    int written = 0;
    for (const auto& [key, entry] : entries) {
        if (!entry.item)
            continue;
        const QRect crop = cropFor(entry.item->getLocation(), entry.item->getWidth(), W, H, mapSize);
        traceLine(QStringLiteral("ptxy:%1,%2 image:%3,%4").arg(crop.x()).arg(crop.y()).arg(mapSize.width()).arg(mapSize.height()));
        if (!crop.isEmpty()) {
            const QImage picture =
                !whole.isNull() ? whole.copy(crop) : MapRenderer::renderImage(data, state, crop, W, H);
            try {
                Util::saveBufferedImage(picture, QStringLiteral("png"), folder + QLatin1Char('/') + files.at(key));
            } catch (const std::exception& e) {
                traceLine(QString::fromUtf8(e.what()));
                throw Failure(QStringLiteral("Save Image Error"),
                              QStringLiteral("There was an error saving your file.\n") + QString::fromUtf8(e.what()));
            }
            // Only crops that were saved are recorded, and page links only those.
            pictures[key] = crop;
        }
        // Progress is reported for every item, including those with an empty crop, so written ends
        // equal to total.
        if (progress && !progress(++written, total))
            throw Cancelled{};
    }
    return page(entries, [&](const QString& key) {
        const auto found = pictures.find(key);
        return found == pictures.end() ? QRect() : found->second;
    });
}

void CityNotesExport::writePage(const QString& htmlPath, const QString& html)
{
    SaveFile file(htmlPath);
    // Any failing step (open, write or commit) raises one Failure carrying the file's error text.
    if (!file.open(QIODevice::WriteOnly) || file.write(html.toUtf8()) < 0 || !file.commit()) {
        traceLine(file.errorString());
        throw Failure(QStringLiteral("Error writing notes"),
                      QStringLiteral("There was an error while writing your notes.\n\n") + file.errorString());
    }
}

bool CityNotesExport::write(MapData& data, const QString& htmlPath, int W, int H, const RenderState& state,
                            QWidget* parent)
{
    // Runs with no progress callback, so Cancelled cannot arise here. A Failure is shown and gives
    // false, while other exceptions pass to the caller.
    try {
        writePage(htmlPath, writePictures(data, htmlPath, W, H, state));
    } catch (const Failure& f) {
        Prompter::instance().message(parent, Prompter::Kind::Error, f.title, f.text);
        return false;
    }
    return true;
}

namespace {

// The running export of one canvas: its rendering job, the progress window with its Cancel
// button, and what the worker tells the GUI thread (under the mutex: the count and the wish to
// stop). Deletes itself once the job has ended.
class NotesExportJob : public QObject {
public:
    // The canvas is the parent, so the job is deleted with the canvas. The object name is how
    // running finds it.
    NotesExportJob(MapPanel* canvas, QString path)
        : QObject(canvas)
        , canvas_(canvas)
        , path_(std::move(path))
    {
        setObjectName(QStringLiteral("cityNotesExport"));
    }
    // The worker uses the members below: it is joined (by the job's end) before they go.
    ~NotesExportJob() override
    {
        // The render job is deleted first, and its end joins the worker, before the members the
        // worker uses go away.
        delete job_;
        if (progress_)
            delete progress_.data();
    }

    void start()
    {
        MapPanel* canvas = canvas_;
        // The cell size and render state are taken now, on the GUI thread, and captured by value
        // for the worker.
        const int W = CellSize::getHexWidth(), H = CellSize::getHexHeight();
        // What the worker paints with is made now: it calls into no widget.
        RenderState state = MapRenderJob::renderStateFor(canvas, QSize(W, H));

        progress_ = new ProgressWindow(QStringLiteral("Exporting"), QStringLiteral("Creating the pictures..."));
        QPushButton* cancel = progress_->addCancelButton();
        // Cancel only sets the flag. The worker notices it at its next progress report, and
        // writePictures then throws Cancelled.
        connect(cancel, &QPushButton::clicked, this, [this, cancel] {
            {
                const std::lock_guard lock(mutex_);
                cancelled_ = true;
            }
            cancel->setEnabled(false);
            progress_->setText(QStringLiteral("Cancelling..."));
        });
        progress_->show();
        // The worker never touches the window: every 100 ms the GUI thread reads the count it left
        // under the mutex.
        ticker_.setInterval(100);
        connect(&ticker_, &QTimer::timeout, this, &NotesExportJob::showCount);
        ticker_.start();

        job_ = new MapRenderJob(canvas, QSize(), this);
        // The worker holds its own shared_ptr to the map data for as long as it runs.
        std::shared_ptr<MapData> data = canvas->getData();
        job_->start(
            [this, data, state, W, H] {
                html_ = CityNotesExport::writePictures(*data, path_, W, H, state, [this](int written, int total) {
                    const std::lock_guard lock(mutex_);
                    written_ = written;
                    total_ = total;
                    return !cancelled_;
                });
            },
            [this](std::exception_ptr failure) { finish(failure); });
    }

private:
    void showCount()
    {
        int written = 0, total = 0;
        {
            const std::lock_guard lock(mutex_);
            // Once Cancel is pressed, updates stop, so "Cancelling..." stays visible.
            if (cancelled_)
                return;
            written = written_;
            total = total_;
        }
        if (progress_ && total > 0)
            progress_->setText(QStringLiteral("Creating the pictures...\n%L1 of %L2").arg(written).arg(total));
    }

    // GUI thread, after the worker has been joined: html_ is the GUI thread's now.
    void finish(std::exception_ptr failure)
    {
        ticker_.stop();
        if (progress_) {
            progress_->hide();
            progress_->deleteLater();
        }
        bool cancelled = false;
        {
            const std::lock_guard lock(mutex_);
            cancelled = cancelled_;
        }
        QWidget* parent = canvas_;
        Prompter& prompter = Prompter::instance();
        try {
            // A failure from the worker is rethrown so that one set of handlers covers it.
            // Cancelled ends quietly, a Failure shows its own title and text, and any other
            // exception gets a generic box.
            if (failure)
                std::rethrow_exception(failure);
            // A cancel that came after the last picture still leaves the page unwritten.
            if (!cancelled) {
                CityNotesExport::writePage(path_, html_);
                prompter.message(parent, Prompter::Kind::Information, QStringLiteral("File Saved"),
                                 QStringLiteral("File saved successfully:\n") + path_);
                AppServices::setLastUsedDirectory(QFileInfo(path_).absolutePath());
            }
        } catch (const CityNotesExport::Cancelled&) {
        } catch (const CityNotesExport::Failure& f) {
            prompter.message(parent, Prompter::Kind::Error, f.title, f.text);
        } catch (const std::exception& e) {
            traceLine(QString::fromUtf8(e.what()));
            prompter.message(parent, Prompter::Kind::Error, QStringLiteral("Error writing notes"),
                             QStringLiteral("There was an error while writing your notes.\n\n")
                                 + QString::fromUtf8(e.what()));
        }
        // The job removes itself on every handled outcome; the progress window is already
        // scheduled for deletion above.
        deleteLater();
    }

    QPointer<MapPanel> canvas_;
    const QString path_;
    MapRenderJob* job_ = nullptr;
    QPointer<ProgressWindow> progress_;
    QTimer ticker_;
    QString html_; // written by the worker, read after the join
    std::mutex mutex_;
    bool cancelled_ = false; // guarded by mutex_
    int written_ = 0;        // guarded by mutex_
    int total_ = 0;          // guarded by mutex_
};

} // namespace

QObject* CityNotesExport::running(const MapPanel* canvas)
{
    // Finds the canvas's direct child named "cityNotesExport", or gives null for a null canvas.
    return canvas ? canvas->findChild<NotesExportJob*>(QStringLiteral("cityNotesExport"), Qt::FindDirectChildrenOnly)
                  : nullptr;
}

void CityNotesExport::exportNotes(MapPanel* canvas)
{
    // While an export or print job renders the document, it is the job's.
    if (!canvas || MapRenderJob::isBusy(canvas) || canvas->isJobRunning())
        return;
    Prompter& prompter = Prompter::instance();
    const std::optional<QString> chosen = SaveChooser::choose(canvas, QStringLiteral("Export Notes as basic HTML"),
                                                              QStringLiteral("mymap.html"), HexMapPanel::htmlFileFilter());
    if (!chosen)
        return;
    const QString path = *chosen;
    // The job is parented to the canvas. If start throws, the job is deleted at once, along with
    // any progress window it already showed, and the error is reported.
    auto* job = new NotesExportJob(canvas, path);
    try {
        job->start();
    } catch (const std::exception& e) {
        delete job;
        traceLine(QString::fromUtf8(e.what()));
        prompter.message(canvas, Prompter::Kind::Error, QStringLiteral("Error writing notes"),
                         QStringLiteral("There was an error while writing your notes.\n\n") + QString::fromUtf8(e.what()));
    }
}

} // namespace mapgen
