#pragma once
// Shared by the shell and canvas suites: a prompter that answers from a script and records what
// it was asked, and a guard that puts the application's process-wide state back.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QString>
#include <QStringList>
#include <QWheelEvent>
#include <QWidget>
#include <algorithm>
#include <deque>
#include <functional>
#include <optional>

#include "app/Sketcher.h"
#include "app/Townsketcher.h"
#include "base/Prompter.h"

namespace shelltest {

struct Asked {
    QString kind; // "message", "yesno", "okcancel", "item", "open", "folder", "save"
    mapgen::Prompter::Kind type = mapgen::Prompter::Kind::Plain;
    QString title;
    QString text;         // a chooser's start folder or proposed path
    QStringList filters;  // a chooser's name filters, or the items offered
};

class ScriptedPrompter : public mapgen::Prompter {
public:
    std::vector<Asked> asked;
    std::deque<bool> answers;                  // yes/no and ok/cancel, in order; default false
    std::deque<std::optional<QString>> files;  // chooser results, in order; default cancel
    // OK/Cancel questions that can tell a closed box, in order; when empty they take `answers`.
    std::deque<Answer> okCancelCloses;
    std::deque<std::optional<QString>> items; // picked items, in order; default cancel

    void message(QWidget*, Kind kind, const QString& title, const QString& text) override
    {
        asked.push_back({QStringLiteral("message"), kind, title, text, {}});
    }
    bool askYesNo(QWidget*, Kind kind, const QString& title, const QString& text) override
    {
        asked.push_back({QStringLiteral("yesno"), kind, title, text, {}});
        return next();
    }
    bool askOkCancel(QWidget*, Kind kind, const QString& title, const QString& text) override
    {
        asked.push_back({QStringLiteral("okcancel"), kind, title, text, {}});
        return next();
    }
    Answer askOkCancelOrClose(QWidget*, Kind kind, const QString& title, const QString& text) override
    {
        asked.push_back({QStringLiteral("okcancel"), kind, title, text, {}});
        if (okCancelCloses.empty())
            return next() ? Answer::Ok : Answer::Cancel;
        const Answer a = okCancelCloses.front();
        okCancelCloses.pop_front();
        return a;
    }
    // Recorded as kind "item" with the offered items as filters.
    std::optional<QString> askItem(QWidget*, Kind kind, const QString& title, const QString& text,
                                   const QStringList& offered) override
    {
        asked.push_back({QStringLiteral("item"), kind, title, text, offered});
        if (items.empty())
            return std::nullopt;
        auto picked = items.front();
        items.pop_front();
        return picked;
    }
    std::optional<QString> chooseOpen(QWidget*, const QString& title, const QString& start,
                                      const QStringList& filters, bool foldersOnly) override
    {
        asked.push_back({foldersOnly ? QStringLiteral("folder") : QStringLiteral("open"), Kind::Plain, title, start,
                         filters});
        return nextFile();
    }
    std::optional<QString> chooseSave(QWidget*, const QString& title, const QString& start,
                                      const QStringList& filters) override
    {
        asked.push_back({QStringLiteral("save"), Kind::Plain, title, start, filters});
        return nextFile();
    }

private:
    bool next()
    {
        if (answers.empty())
            return false;
        const bool a = answers.front();
        answers.pop_front();
        return a;
    }
    std::optional<QString> nextFile()
    {
        if (files.empty())
            return std::nullopt;
        auto f = files.front();
        files.pop_front();
        return f;
    }
};

// One file chooser as the user should see it: its kind ("open", "folder", "save"), title and
// name filters. The first chooser the prompter recorded must match.
struct ChooserCase {
    const char* name;
    std::function<void()> open;
    QString kind;
    QString title;
    QStringList filters;
};

inline void expectChoosers(ScriptedPrompter& prompter, const std::vector<ChooserCase>& cases)
{
    for (const ChooserCase& c : cases) {
        SCOPED_TRACE(c.name);
        prompter.asked.clear();
        prompter.files.clear(); // every chooser is cancelled
        c.open();
        const auto it = std::find_if(prompter.asked.begin(), prompter.asked.end(), [](const Asked& a) {
            return a.kind == QLatin1String("open") || a.kind == QLatin1String("folder")
                   || a.kind == QLatin1String("save");
        });
        ASSERT_NE(it, prompter.asked.end()) << "no chooser was shown";
        EXPECT_EQ(it->kind, c.kind);
        EXPECT_EQ(it->title, c.title);
        EXPECT_EQ(it->filters, c.filters);
    }
}

// Installs the scripted prompter and an exit recorder; puts everything back afterwards.
class ShellGuard {
public:
    ShellGuard()
        : prompter(std::make_shared<ScriptedPrompter>())
    {
        mapgen::Sketcher::resetForTests();
        mapgen::Prompter::setInstance(prompter);
        mapgen::Sketcher::setExitHandler([this](int code) { exits.push_back(code); });
    }
    ~ShellGuard()
    {
        mapgen::Sketcher::resetForTests();
        mapgen::Prompter::setInstance(nullptr);
        QApplication::processEvents();
    }
    std::shared_ptr<ScriptedPrompter> prompter;
    std::vector<int> exits;
};

// Runs the event loop until the condition holds or the time is up.
inline bool waitFor(const std::function<bool()>& condition, int milliseconds = 120000)
{
    QDeadlineTimer deadline(milliseconds);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        // deleteLater outside a running loop waits for this.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

// Notches of the mouse wheel turned towards the user (downwards) over the middle of the widget.
inline void wheelDown(QWidget* target, int notches)
{
    for (int i = 0; i < notches; ++i) {
        const QPointF at = QRectF(target->rect()).center();
        QWheelEvent event(at, target->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(target, &event);
    }
}

// Starts the city tool the way its entry point does.
inline mapgen::Townsketcher* startApp()
{
    mapgen::Townsketcher::registerTool();
    return static_cast<mapgen::Townsketcher*>(mapgen::Sketcher::startSketcher(
        std::nullopt, QStringLiteral("Townsketcher"), mapgen::Townsketcher::qualifiedName()));
}

} // namespace shelltest
