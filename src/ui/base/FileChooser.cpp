#include "base/FileChooser.h"

#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHeaderView>
#include <QIcon>
#include <QLocale>
#include <QMimeDatabase>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QTreeView>
#include <algorithm>

#include "base/AppServices.h"
#include "base/Prompter.h"

namespace mapgen {

namespace {

// Each listed file's icon and type, from its name and what stat() tells, never from its content:
// the chooser asks on the event thread, and reading a pipe or a kernel file such as the message
// log waits until something is written to it, which froze the program for good. The platform
// theme's icons are left out for the same reason: some of them look into the files.
class NameOnlyIconProvider : public QFileIconProvider {
public:
    using QFileIconProvider::icon;

    QIcon icon(const QFileInfo& info) const override
    {
        if (info.isRoot())
            return icon(Drive);
        if (info.isDir())
            return icon(Folder);
        const QMimeType mime = byName(info);
        for (const QString& name : {mime.iconName(), mime.genericIconName()})
            if (!name.isEmpty() && QIcon::hasThemeIcon(name))
                return QIcon::fromTheme(name);
        return icon(File);
    }

    QString type(const QFileInfo& info) const override
    {
        if (info.isRoot())
            return QGuiApplication::translate("QAbstractFileIconProvider", "Drive");
        if (info.isDir())
            return QGuiApplication::translate("QAbstractFileIconProvider", "Folder", "All other platforms");
        if (info.isFile() || info.exists()) {
            const QMimeType mime = byName(info);
            if (mime.isDefault())
                return QGuiApplication::translate("QAbstractFileIconProvider", "File");
            return mime.comment().isEmpty() ? mime.name() : mime.comment();
        }
        if (info.isSymLink()) // a link whose target is gone
            return QGuiApplication::translate("QAbstractFileIconProvider", "Shortcut", "All other platforms");
        return QGuiApplication::translate("QAbstractFileIconProvider", "Unknown");
    }

private:
    // Pipes, sockets and devices are told apart by stat(), which does not wait for them.
    QMimeType byName(const QFileInfo& info) const { return mimes_.mimeTypeForFile(info, QMimeDatabase::MatchExtension); }

    QMimeDatabase mimes_;
};

// One for the whole process: a chooser's model may outlive its window for a moment.
QFileIconProvider* nameOnlyIconProvider()
{
    static NameOnlyIconProvider provider;
    return &provider;
}

// Grows the Size, Type and Date columns of the detail view to what the listed files show; never
// shrinks them, so a column the user widened stays.
void fitColumns(QTreeView* tree)
{
    QHeaderView* header = tree->header();
    for (int column = 1; column < 4 && column < header->count(); ++column) {
        // Public in the base class; the tree view measures its visible rows.
        const int wanted = static_cast<const QAbstractItemView*>(tree)->sizeHintForColumn(column);
        if (wanted > header->sectionSize(column))
            header->resizeSection(column, wanted);
    }
}

// The detail view's own column widths are measured for short English texts ("128.88 GB"); the
// locale's sizes, type names and dates are often wider and were cut off. Each column starts with
// room for a wide sample of what it shows and grows as the folder's files come in.
void widenColumns(QFileDialog& dialog)
{
    auto* tree = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    if (!tree)
        return; // the platform's own chooser
    QHeaderView* header = tree->header();
    const QFontMetrics fm(tree->font());
    const int padding = 3 * fm.horizontalAdvance(QLatin1Char('M'));
    const QLocale locale = QLocale::system();
    const QStringList samples[] = {
        {},
        {locale.formattedDataSize(qint64(1023) * 1024 + 1000), locale.formattedDataSize(qint64(999) * 1024 * 1024 * 1024)},
        {QStringLiteral("properties File"), QStringLiteral("plain text document")},
        {locale.toString(QDateTime(QDate(2026, 12, 28), QTime(23, 59, 59)), QLocale::ShortFormat),
         locale.toString(QDateTime(QDate(2026, 9, 30), QTime(12, 58, 59)), QLocale::ShortFormat)},
    };
    for (int column = 1; column < 4 && column < header->count(); ++column) {
        int width = std::max(header->sectionSize(column), header->sectionSizeHint(column));
        for (const QString& sample : samples[column])
            width = std::max(width, fm.horizontalAdvance(sample) + padding);
        header->resizeSection(column, width);
    }
    // The file details arrive from a worker of the model, a few at a time: fitted once per batch.
    auto* model = dialog.findChild<QFileSystemModel*>();
    if (!model)
        return;
    auto* fit = new QTimer(tree);
    fit->setSingleShot(true);
    fit->setInterval(0);
    QObject::connect(fit, &QTimer::timeout, tree, [tree] { fitColumns(tree); });
    const auto schedule = [fit] { fit->start(); };
    QObject::connect(model, &QAbstractItemModel::rowsInserted, fit, schedule);
    QObject::connect(model, &QAbstractItemModel::dataChanged, fit, schedule);
    QObject::connect(model, &QAbstractItemModel::layoutChanged, fit, schedule);
    QObject::connect(model, &QFileSystemModel::directoryLoaded, fit, schedule);
}

QRect availableArea(QWidget* parent)
{
    QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

} // namespace

QString FileChooser::startPath(const QString& proposedName)
{
    // Until a chooser has picked a folder, choosers open in the user's home folder, not wherever
    // the program happened to be started from.
    QString folder = AppServices::lastUsedDirectory().value_or(QString());
    if (folder.isEmpty())
        folder = QDir::homePath();
    return proposedName.isEmpty() ? folder : QDir(folder).filePath(proposedName);
}

void FileChooser::rememberFile(const QString& path)
{
    if (!path.isEmpty())
        AppServices::setLastUsedDirectory(QFileInfo(path).absolutePath());
}

std::optional<QString> FileChooser::openFile(QWidget* parent, const QString& title, const QStringList& filters)
{
    const std::optional<QString> chosen = Prompter::instance().chooseOpen(parent, title, startPath(), filters, false);
    if (chosen)
        rememberFile(*chosen);
    return chosen;
}

std::optional<QString> FileChooser::openFolder(QWidget* parent, const QString& title)
{
    const std::optional<QString> chosen = Prompter::instance().chooseOpen(parent, title, startPath(), {}, true);
    if (chosen)
        rememberFile(QDir::cleanPath(*chosen)); // the folder's parent
    return chosen;
}

std::optional<QString> FileChooser::saveFile(QWidget* parent, const QString& title, const QString& proposedName,
                                             const QStringList& filters)
{
    return Prompter::instance().chooseSave(parent, title, startPath(proposedName), filters);
}

QSize FileChooser::openingSize(QSize hint, QRect available)
{
    QSize size(std::max(kMinimumWidth, hint.width()), std::max(kMinimumHeight, hint.height()));
    if (available.isValid())
        size = size.boundedTo(available.size());
    return size;
}

QFileDialog* FileChooser::make(QWidget* parent, const QString& title, const QString& start, const QString& nameFilters,
                               Mode mode)
{
    auto* dialog = new QFileDialog(parent, title, start, mode == Mode::OpenFolder ? QString() : nameFilters);
    dialog->setIconProvider(nameOnlyIconProvider());
    switch (mode) {
    case Mode::OpenFile:
        dialog->setAcceptMode(QFileDialog::AcceptOpen);
        dialog->setFileMode(QFileDialog::ExistingFile);
        break;
    case Mode::OpenFolder:
        dialog->setAcceptMode(QFileDialog::AcceptOpen);
        dialog->setFileMode(QFileDialog::Directory);
        dialog->setOption(QFileDialog::ShowDirsOnly, true);
        break;
    case Mode::SaveFile:
        // The callers ask "Overwrite File?" themselves.
        dialog->setAcceptMode(QFileDialog::AcceptSave);
        dialog->setFileMode(QFileDialog::AnyFile);
        dialog->setOption(QFileDialog::DontConfirmOverwrite, true);
        break;
    }
    widenColumns(*dialog);
    dialog->resize(openingSize(dialog->sizeHint(), availableArea(parent)));
    return dialog;
}

std::optional<QString> FileChooser::exec(QWidget* parent, const QString& title, const QString& start,
                                         const QString& nameFilters, Mode mode)
{
    QPointer<QFileDialog> dialog = make(parent, title, start, nameFilters, mode);
    const int result = dialog->exec();
    if (!dialog)
        return std::nullopt; // deleted with its parent meanwhile
    std::optional<QString> chosen;
    const QStringList files = dialog->selectedFiles();
    if (result == QDialog::Accepted && !files.isEmpty() && !files.first().isEmpty())
        chosen = files.first();
    delete dialog.data();
    return chosen;
}

} // namespace mapgen
