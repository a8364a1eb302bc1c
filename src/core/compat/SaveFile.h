#pragma once
// A whole file saved at once: written to a temporary file beside the target and put in the
// target's place only when everything was written (commit). A save that fails or is cancelled
// leaves the target as it was and removes its temporary file.
//
// A save that is killed leaves its temporary file. Its name says whose it is: the target's name
// (its beginning, when the whole would make the name longer than a folder allows), then
// ".saving-", the machine, the process and a count ("map.twx.saving-atlas-4711-1"). Every
// save removes the ones beside its target that are surely stale: of exactly that naming, regular
// files of this user, left by a process of this machine that has ended. Another process's save
// in progress, another machine's (a shared folder) and any other file are left alone. A folder's
// names are read at most once every ten seconds in a process (an export saves thousands of
// pictures into one), so what a save killed meanwhile left goes at a later save.
#include <QFile>
#include <QString>

namespace mapgen {

class SaveFile : public QFile {
public:
    explicit SaveFile(const QString& target = QString());
    ~SaveFile() override; // an uncommitted save is dropped

    // The file to save; set before open().
    void setTarget(const QString& target) { target_ = target; }
    const QString& target() const { return target_; }

    // Opens a new temporary file for writing (WriteOnly, optionally Unbuffered or Text), after
    // removing the stale temporary files of the target. A symbolic link at the target is
    // followed: the file it leads to is replaced. False, with errorString(), when the target is a
    // folder, exists but is not writable, or no temporary file can be made beside it.
    bool open(OpenMode mode) override;
    // Puts the written file in the target's place. False, with errorString(), when a write failed,
    // the save was cancelled, or it cannot be put in place; the temporary file is then removed.
    bool commit();
    // Makes the coming commit() fail: the target stays as it was.
    void cancelWriting();
    // Drops the save, as cancelWriting() and the end of the object do.
    void close() override;

    // The stale temporary files of the target that were removed.
    static int removeStaleTemporaries(const QString& target);
    // The name of this process's temporary file number `count` for the target.
    static QString temporaryName(const QString& target, int count);

    // The most bytes a file name may take in a folder.
    static constexpr qsizetype kLongestName = 255;
    // The longest beginning of a file name that takes at most `bytes` bytes on disk; a character
    // is never split.
    static QString cutFileName(const QString& name, qsizetype bytes);

protected:
    qint64 writeData(const char* data, qint64 length) override;

private:
    void drop();

    QString target_;
    QString final_; // the target, its symbolic links followed
    bool failed_ = false;
};

} // namespace mapgen
