#pragma once
// The memory-size launcher: asks how much memory the city tool may use, starts the city tool as a
// child process with that ceiling, passes its output through, waits for it and reports an
// abnormal end.
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

class QWidget;

namespace mapgen {

class TownsketcherPB {
public:
    enum class Setting {
        MB0750, MB1000, MB1500, MB2000, MB2500, MB3000, MB4000, MB5000,
        MB6000, MB7000, MB8000, MB10000, MB12000, MB14000, MB16000
    };
    static QList<Setting> values();
    // "2.5 GB": what the list shows.
    static QString string(Setting s);
    // "2500m": the ceiling handed to the child.
    static QString setting(Setting s);
    static QString name(Setting s);
    static std::optional<Setting> valueOf(const QString& name);
    static Setting defaultSetting() { return Setting::MB2500; }

    // The launcher's entry: the choice box, then the child. The arguments are ignored.
    static int main(const QStringList& arguments);

    // The box "Launch Townsketcher"; closing it counts as OK. preselect: the setting shown first.
    static Setting chooseSetting(Setting preselect = defaultSetting());
    // The city tool beside this program.
    static QString childProgram();
    // Starts the program with the ceiling, its standard output and error passed through to ours,
    // and waits for it. Returns its exit code. A child that cannot start is explained in a box and
    // gives 2; a child that ends abnormally (non-zero code or a crash) gets the "Abnormal Exit" box.
    static int launch(const QString& program, const QStringList& arguments, Setting s);

    // "Why?": the box "Why Set Memory?".
    static void explainWhy();
    static QString whyText();
    static QString abnormalExitText();
};

} // namespace mapgen
