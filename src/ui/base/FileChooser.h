#pragma once
// The file choosers of every window and every program: each opens at the process-wide last used
// folder, wide enough for its Size, Type and Date columns, and moves that folder to where the
// user chose. They ask through the installed prompter, so tests answer them without a screen;
// the default prompter shows them with `exec`. GUI thread only.
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <optional>

class QFileDialog;
class QWidget;

namespace mapgen {

class FileChooser {
public:
    FileChooser() = delete;

    // Where a chooser opens: the last used folder, followed by the proposed file name when
    // there is one. Before any folder was used, the user's home folder.
    static QString startPath(const QString& proposedName = QString());
    // The folder of a chosen or written file becomes the last used folder.
    static void rememberFile(const QString& path);

    // One file to open; the chosen file's folder is remembered.
    static std::optional<QString> openFile(QWidget* parent, const QString& title, const QStringList& filters = {});
    // A folder; its parent is remembered, so that the next chooser shows it among its siblings.
    static std::optional<QString> openFolder(QWidget* parent, const QString& title);
    // A file to write, proposing `proposedName` in the last used folder. The folder is not
    // remembered here: the caller does that once the file is written (a failed write keeps it).
    static std::optional<QString> saveFile(QWidget* parent, const QString& title, const QString& proposedName,
                                           const QStringList& filters);

    // ---- the chooser window itself, as the default prompter shows it ----
    enum class Mode { OpenFile, OpenFolder, SaveFile };
    // `start` is a folder or a proposed file path; `nameFilters` as QFileDialog takes them.
    // Nothing on cancel.
    static std::optional<QString> exec(QWidget* parent, const QString& title, const QString& start,
                                       const QString& nameFilters, Mode mode);
    // The chooser window, titled and sized, not yet shown (exec shows it modally).
    static QFileDialog* make(QWidget* parent, const QString& title, const QString& start, const QString& nameFilters,
                             Mode mode);
    // The size a chooser opens at: at least kMinimumWidth wide or its own size hint, whichever
    // is larger, and never larger than the available screen area (when it is known).
    static QSize openingSize(QSize hint, QRect available);
    static constexpr int kMinimumWidth = 900;
    static constexpr int kMinimumHeight = 500;
};

} // namespace mapgen
