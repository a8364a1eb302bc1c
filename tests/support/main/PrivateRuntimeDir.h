#pragma once
// The test programs run as on a user's desktop session, where XDG_RUNTIME_DIR is always set:
// each program gets a private one (mode 0700, removed at exit), so runs do not depend on the
// caller's environment and never touch a real session's folder.
#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

namespace testsupport {

class PrivateRuntimeDir {
public:
    PrivateRuntimeDir()
    {
        if (dir_.isValid())
            qputenv("XDG_RUNTIME_DIR", QFile::encodeName(dir_.path()));
    }

    // Gives the offscreen platform one screen of this size instead of its small default (a
    // platform other than plain "offscreen" is left as it is).
    void useOffscreenScreen(int width, int height)
    {
        if (!dir_.isValid() || qgetenv("QT_QPA_PLATFORM") != "offscreen")
            return;
        const QString path = dir_.filePath(QStringLiteral("screens.json"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return;
        file.write(QStringLiteral("{\"screens\": [{\"name\": \"screen\", \"x\": 0, \"y\": 0, \"width\": %1, "
                                  "\"height\": %2, \"logicalDpi\": 96, \"logicalBaseDpi\": 96, \"dpr\": 1}]}\n")
                       .arg(width)
                       .arg(height)
                       .toUtf8());
        file.close();
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(path));
    }

private:
    QTemporaryDir dir_;
};

} // namespace testsupport
