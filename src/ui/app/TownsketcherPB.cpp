/*
 * Asks the user for a memory ceiling, then runs the city tool as a child process with that ceiling
 * in its environment, and passes on how the child ended. A table of rows pairs each Setting with
 * its name, its display text and the ceiling string the child receives. Every lookup by setting
 * indexes that table with the setting's integer value, so each value must equal its row's
 * position. main installs the scroll-wheel guard, shows the chooser, finds the child program and
 * returns the child's exit code, or 2 when it could not start.
 */
#include "TownsketcherPB.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QProcess>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>
#include <iostream>

#include "compat/MemoryCeiling.h"
#include "base/Prompter.h"
#include "util/ScrollWheelGuard.h"

namespace mapgen {

namespace {

// One memory choice: the name valueOf matches, the text shown in the chooser and the ceiling
// string handed to the child.
struct Row {
    TownsketcherPB::Setting value;
    const char* name;
    const char* text;
    const char* ceiling;
};

const Row kRows[] = {
    {TownsketcherPB::Setting::MB0750, "MB0750", "750 MB", "750m"},
    {TownsketcherPB::Setting::MB1000, "MB1000", "1.0 GB", "1000m"},
    {TownsketcherPB::Setting::MB1500, "MB1500", "1.5 GB", "1500m"},
    {TownsketcherPB::Setting::MB2000, "MB2000", "2.0 GB", "2000m"},
    {TownsketcherPB::Setting::MB2500, "MB2500", "2.5 GB", "2500m"},
    {TownsketcherPB::Setting::MB3000, "MB3000", "3.0 GB", "3000m"},
    {TownsketcherPB::Setting::MB4000, "MB4000", "4.0 GB", "4000m"},
    {TownsketcherPB::Setting::MB5000, "MB5000", "5.0 GB", "5000m"},
    {TownsketcherPB::Setting::MB6000, "MB6000", "6.0 GB", "6000m"},
    {TownsketcherPB::Setting::MB7000, "MB7000", "7.0 GB", "7000m"},
    {TownsketcherPB::Setting::MB8000, "MB8000", "8.0 GB", "8000m"},
    {TownsketcherPB::Setting::MB10000, "MB10000", "10.0 GB", "10000m"},
    {TownsketcherPB::Setting::MB12000, "MB12000", "12.0 GB", "12000m"},
    {TownsketcherPB::Setting::MB14000, "MB14000", "14.0 GB", "14000m"},
    {TownsketcherPB::Setting::MB16000, "MB16000", "16.0 GB", "16000m"},
};

// A plain index, no search: the setting whose integer is 2 gets the third row, "1.5 GB" with
// ceiling "1500m".
const Row& row(TownsketcherPB::Setting s)
{
    return kRows[static_cast<int>(s)];
}

} // namespace

// The settings in table order, which is also the order of the chooser's items.
QList<TownsketcherPB::Setting> TownsketcherPB::values()
{
    QList<Setting> out;
    for (const Row& r : kRows)
        out << r.value;
    return out;
}

QString TownsketcherPB::string(Setting s)
{
    return QString::fromLatin1(row(s).text);
}

QString TownsketcherPB::setting(Setting s)
{
    return QString::fromLatin1(row(s).ceiling);
}

QString TownsketcherPB::name(Setting s)
{
    return QString::fromLatin1(row(s).name);
}

// Matches the row names exactly and case-sensitively, so "MB1500" is found but "1.5 GB" is not;
// unknown text gives nullopt.
std::optional<TownsketcherPB::Setting> TownsketcherPB::valueOf(const QString& n)
{
    for (const Row& r : kRows)
        if (n == QLatin1String(r.name))
            return r.value;
    return std::nullopt;
}

QString TownsketcherPB::whyText()
{
    return QStringLiteral(
        "<html><p>Townsketcher claims, when it starts, all the memory it may need, and it cannot claim more "
        "later.</p><p>Because it works with large images a relatively high value is needed. 1.0 GB is often "
        "enough, except when exporting or printing at one inch per cell (250 to 300 pixels wide) at 300 dots per "
        "inch, which may need 1.5 or 2.0 GB.</p><p>Some older systems allow at most about 1.0 GB.</p><p>The "
        "memory has to be one contiguous block, so after long use a restart of the computer may be needed before "
        "a high setting works.</p></html>");
}

QString TownsketcherPB::abnormalExitText()
{
    return QStringLiteral("<html>Townsketcher exited unusually.  <br><br>If this occurred soon after setting the "
                          "memory, try again with a lower setting.</html>");
}

void TownsketcherPB::explainWhy()
{
    Prompter::instance().message(nullptr, Prompter::Kind::Question, QStringLiteral("Why Set Memory?"), whyText());
}

TownsketcherPB::Setting TownsketcherPB::chooseSetting(Setting preselect)
{
    QDialog box;
    box.setWindowTitle(QStringLiteral("Launch Townsketcher"));
    auto* layout = new QHBoxLayout(&box);
    auto* icon = new QLabel;
    icon->setPixmap(box.style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(32, 32));
    layout->addWidget(icon, 0, Qt::AlignTop);
    auto* panel = new QVBoxLayout;
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Select the amount of memory to use: ")));
    top->addStretch();
    auto* why = new QPushButton(QStringLiteral("Why?"));
    top->addWidget(why);
    panel->addLayout(top);
    auto* list = new QComboBox;
    // Each item keeps the setting's integer as its data; as items follow table order, the
    // preselect's integer is also its item index.
    for (const Setting s : values())
        list->addItem(string(s), static_cast<int>(s));
    list->setCurrentIndex(static_cast<int>(preselect));
    panel->addWidget(list);
    auto* ok = new QDialogButtonBox(QDialogButtonBox::Ok);
    panel->addWidget(ok);
    layout->addLayout(panel);
    QObject::connect(ok, &QDialogButtonBox::accepted, &box, &QDialog::accept);
    QObject::connect(why, &QPushButton::clicked, &box, [] { explainWhy(); });
    box.exec(); // closing the box counts as OK
    // The answer is read from the item's data rather than the dialog's result, so any way of
    // leaving the box returns the current choice.
    return static_cast<Setting>(list->currentData().toInt());
}

QString TownsketcherPB::childProgram()
{
    QString name = QStringLiteral("townsketcher");
#ifdef Q_OS_WIN
    name += QStringLiteral(".exe");
#endif
    // First choice: a program of that name in the launcher's own folder, with ".exe" added on
    // Windows.
    const QString beside = QDir(QCoreApplication::applicationDirPath()).filePath(name);
    if (QFileInfo::exists(beside))
        return beside;
    // Built in a tree: the city tool's own folder next to the launcher's.
    return QDir::cleanPath(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../townsketcher/") + name));
}

int TownsketcherPB::launch(const QString& program, const QStringList& arguments, Setting s)
{
    QProcess child;
    // The child inherits the launcher's whole environment plus the ceiling variable, for example
    // "1500m" after choosing 1.5 GB.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(compat::MemoryCeiling::variableName(), setting(s));
    child.setProcessEnvironment(env);
    // The child writes straight to our standard output and error.
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.setInputChannelMode(QProcess::ForwardedInputChannel);
    child.start(program, arguments);
    // Waits without a time limit. A start failure is written to standard error and shown in a
    // dialog, and the launcher returns 2 without running anything else.
    if (!child.waitForStarted(-1)) {
        std::cerr << "Could not start " << program.toStdString() << ": " << child.errorString().toStdString()
                  << std::endl;
        Prompter::instance().message(nullptr, Prompter::Kind::Error, QStringLiteral("Townsketcher Could Not Start"),
                                     QStringLiteral("Townsketcher could not be started.\n\n%1\n\n%2")
                                         .arg(QDir::toNativeSeparators(program), child.errorString()));
        return 2;
    }
    // Blocks until the child ends. A crash has no meaningful exit code, so it is counted as 1. Any
    // nonzero result, crash or not, shows the abnormal-exit note, and the code is returned as the
    // launcher's own.
    child.waitForFinished(-1);
    const bool crashed = child.exitStatus() != QProcess::NormalExit;
    const int code = crashed ? 1 : child.exitCode();
    if (code != 0)
        Prompter::instance().message(nullptr, Prompter::Kind::Question, QStringLiteral("Townsketcher: Abnormal Exit"),
                                     abnormalExitText());
    return code;
}

int TownsketcherPB::main(const QStringList&)
{
    ::util::ScrollWheelGuard::install();
    const Setting chosen = chooseSetting();
    // The child is started with no arguments; the launcher's own command line is not passed on.
    return launch(childProgram(), {}, chosen);
}

} // namespace mapgen
