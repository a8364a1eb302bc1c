// Saving through a temporary file beside the target: a save that was killed leaves its temporary
// file, and the next save of that target removes it, and only what is surely a stale one of its
// own; the target's permissions and a link at its place are kept as a save always kept them.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include <functional>
#include <string>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "compat/OutputFile.h"
#include "compat/SaveFile.h"
#include "io/MapLoadSave.h"
#include "io/PngStreamWriter.h"
#include "io/Util.h"

using mapgen::SaveFile;

namespace {

QStringList filesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Dirs | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot,
        QDir::Name);
}

QByteArray contentOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// A process that starts a save of the target, writes part of it and ends without finishing, as a
// save killed at the wrong moment does. Its number, for the temporary file it left.
qint64 killedSave(const QString& target)
{
    std::fflush(stdout);
    const pid_t child = ::fork();
    if (child == 0) {
        SaveFile file(target);
        const bool opened = file.open(QIODevice::WriteOnly);
        if (opened) {
            file.write(QByteArray(100000, 'x'));
            file.flush();
        }
        ::_exit(opened ? 0 : 1); // no destructor runs, as under a kill
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    return child;
}

// This process's temporary file name for the target with another process's number in it.
QString temporaryOf(const QString& target, qint64 pid)
{
    QString name = SaveFile::temporaryName(target, 7);
    const QString mine = QStringLiteral("-%1-7").arg(::getpid());
    EXPECT_TRUE(name.endsWith(mine));
    name.chop(mine.size());
    return name + QStringLiteral("-%1-7").arg(pid);
}

} // namespace

// Every writer that saves through a temporary file removes the stale ones of its target that a
// killed save left; a user's file that looks like one, another process's save in progress,
// another machine's, another target's, and whatever is not a regular file stay.
TEST(SaveFile, TheNextSaveRemovesWhatAKilledSaveOfItsTargetLeft)
{
    const struct {
        const char* name;
        const char* target;
        std::function<void(const QString&)> save;
    } writers[] = {
        {"map file", "map.twx",
         [](const QString& path) { mapgen::MapLoadSave::writeFile(path, "<townsketcher-map/>\n"); }},
        {"PNG", "export.png",
         [](const QString& path) {
             QImage image(4, 3, QImage::Format_ARGB32);
             image.fill(Qt::darkGreen);
             mapgen::Util::writePngFile(image, path, 300);
         }},
        {"streamed PNG", "large.png",
         [](const QString& path) {
             QImage band(4, 3, QImage::Format_ARGB32);
             band.fill(Qt::darkBlue);
             mapgen::PngStreamWriter png(path, 4, 3, 300, 6, 1);
             png.writeRows(band);
             png.finish();
         }},
        {"command-line output", "out.txt",
         [](const QString& path) {
             util::OutputFile out(path);
             ASSERT_TRUE(out.open());
             ASSERT_TRUE(out.write(QByteArray("written\n")));
             ASSERT_TRUE(out.commit());
         }},
    };
    for (const auto& w : writers) {
        SCOPED_TRACE(w.name);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString target = dir.filePath(QLatin1String(w.target));
        writeBytes(target, "before");
        const qint64 killed = killedSave(target);
        const QStringList leftovers = filesIn(dir.path()).filter(QStringLiteral(".saving-"));
        ASSERT_EQ(leftovers.size(), 1) << filesIn(dir.path()).join(' ').toStdString();
        const QString left = dir.filePath(leftovers.first());
        EXPECT_TRUE(left.contains(QStringLiteral("-%1-").arg(killed))) << left.toStdString();
        EXPECT_EQ(QFileInfo(left).size(), 100000);
        EXPECT_EQ(contentOf(target), "before") << "a killed save leaves the target as it was";

        // What must stay.
        const QString machine = QFileInfo(left).fileName().section(QLatin1Char('-'), 1, 1);
        const QStringList kept = {
            target + QStringLiteral(".backup"),                         // a user's copy
            target + QStringLiteral(".AbCdEf"),                         // another program's naming
            temporaryOf(target, ::getppid()),                           // a save in progress
            QString(left).replace(QStringLiteral("-") + machine + QStringLiteral("-"),
                QStringLiteral("-") + machine + QStringLiteral("x-")), // another machine's
            left + QStringLiteral("-2"),                                // not exactly the naming
            temporaryOf(dir.filePath(QStringLiteral("other.twx")), killed), // another target's
        };
        for (const QString& path : kept)
            writeBytes(path, "keep");
        const QString folder = temporaryOf(target, killed).replace(QStringLiteral("-7"), QStringLiteral("-8"));
        ASSERT_TRUE(QDir().mkdir(folder));
        const QString link = temporaryOf(target, killed).replace(QStringLiteral("-7"), QStringLiteral("-9"));
        ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("other.twx")), link));
        QStringList expected = filesIn(dir.path());
        expected.removeOne(QFileInfo(left).fileName());

        w.save(target);
        EXPECT_FALSE(QFileInfo::exists(left));
        EXPECT_NE(contentOf(target), "before");
        EXPECT_EQ(filesIn(dir.path()), expected);
        for (const QString& path : kept)
            EXPECT_EQ(contentOf(path), "keep") << path.toStdString();
    }
}

// A name as long as a folder allows saves too: its temporary files carry the name's beginning, so
// that their names stay within what the folder allows, and what a killed save of it left is found
// and removed as for any other name.
TEST(SaveFile, NamesAsLongAsAFolderAllowsSaveToo)
{
    const QString castle = QString::fromUcs4(U"\U0001F3F0");
    const QString names[] = {
        QString(251, u'x') + QStringLiteral(".png"),       // 255 bytes
        QString(125, QChar(0xFC)) + QStringLiteral(".png"), // 254 bytes, two a character
        castle.repeated(62) + QStringLiteral(".png"),      // 252 bytes, four a character
    };
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        ASSERT_LE(QFile::encodeName(name).size(), SaveFile::kLongestName);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString target = dir.filePath(name);
        const QString temporary = QFileInfo(SaveFile::temporaryName(target, 2147483647)).fileName();
        EXPECT_LE(QFile::encodeName(temporary).size(), SaveFile::kLongestName);
        EXPECT_TRUE(name.startsWith(temporary.left(temporary.indexOf(QStringLiteral(".saving-")))));
        EXPECT_TRUE(temporary.startsWith(name.left(40)));

        killedSave(target);
        ASSERT_EQ(filesIn(dir.path()).filter(QStringLiteral(".saving-")).size(), 1);
        SaveFile file(target);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << file.errorString().toStdString();
        ASSERT_EQ(file.write("saved"), 5);
        ASSERT_TRUE(file.commit()) << file.errorString().toStdString();
        EXPECT_EQ(filesIn(dir.path()), QStringList{name});
        EXPECT_EQ(contentOf(target), "saved");
    }
    // A name is cut between characters, never inside one.
    EXPECT_EQ(SaveFile::cutFileName(QString(4, QChar(0xFC)), 5), QString(2, QChar(0xFC)));
    EXPECT_EQ(SaveFile::cutFileName(castle + castle, 7), castle);
    EXPECT_EQ(SaveFile::cutFileName(QStringLiteral("short"), 255), QStringLiteral("short"));
}

// A save of the target by another process, under way while this one saves, keeps its temporary
// file and finishes after it: the last save wins, and nothing is left beside the target.
TEST(SaveFile, AnotherProcesssSaveInProgressIsLeftAlone)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString target = dir.filePath(QStringLiteral("map.twx"));
    int ready[2], go[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(go), 0);
    std::fflush(stdout);
    const pid_t child = ::fork();
    if (child == 0) {
        SaveFile file(target);
        char byte = file.open(QIODevice::WriteOnly) && file.write("theirs") == 6 ? 'y' : 'n';
        if (::write(ready[1], &byte, 1) != 1 || ::read(go[0], &byte, 1) != 1)
            ::_exit(2);
        ::_exit(file.commit() ? 0 : 1);
    }
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    ASSERT_EQ(byte, 'y');
    const QStringList during = filesIn(dir.path());
    ASSERT_EQ(during.size(), 1);
    EXPECT_TRUE(during.first().startsWith(QStringLiteral("map.twx.saving-")));

    mapgen::MapLoadSave::writeFile(target, "ours");
    EXPECT_EQ(filesIn(dir.path()), QStringList({QStringLiteral("map.twx"), during.first()}));
    EXPECT_EQ(contentOf(target), "ours");

    ASSERT_EQ(::write(go[1], "g", 1), 1);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(contentOf(target), "theirs");
    EXPECT_EQ(filesIn(dir.path()), QStringList{QStringLiteral("map.twx")});
    for (const int fd : {ready[0], ready[1], go[0], go[1]})
        ::close(fd);
}

// As before the temporary files had names of their own: a save keeps the target's permissions,
// replaces the file that a link at the target leads to and keeps the link, and a cancelled or
// dropped save leaves the target as it was and nothing beside it.
TEST(SaveFile, KeepsPermissionsAndLinksAndLeavesNothingWhenDropped)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString target = dir.filePath(QStringLiteral("map.twx"));
    writeBytes(target, "before");
    ASSERT_TRUE(QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    const QString link = dir.filePath(QStringLiteral("link.twx"));
    ASSERT_TRUE(QFile::link(target, link));

    mapgen::MapLoadSave::writeFile(link, "through the link");
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(contentOf(target), "through the link");
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(target).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);

    {
        SaveFile file(target);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("cancelled");
        file.cancelWriting();
        EXPECT_FALSE(file.commit());
        EXPECT_EQ(file.errorString().toStdString(), "Writing canceled by application");
    }
    {
        SaveFile file(target);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("dropped");
    }
    EXPECT_EQ(contentOf(target), "through the link");
    EXPECT_EQ(filesIn(dir.path()), QStringList({QStringLiteral("link.twx"), QStringLiteral("map.twx")}));

    SaveFile folder(dir.path());
    EXPECT_FALSE(folder.open(QIODevice::WriteOnly));
    EXPECT_EQ(folder.errorString().toStdString(), "Filename refers to a directory");
}
