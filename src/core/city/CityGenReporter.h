#pragma once
// What the city generator tells its caller. The generator never opens a window: the widget
// layer turns these calls into message boxes, dialogs, progress bars and repaints; tests
// record them.
#include <QString>

namespace mapgen {

class CityGenReporter {
public:
    virtual ~CityGenReporter() = default;

    // A modal error or information message with its title (e.g. "No Major Roads Intersect").
    virtual void message(const QString& title, const QString& text) = 0;
    // The highway phase asks for its dialog again with this message line.
    virtual void reopenMainRoadsDialog(const QString& messageLine) = 0;
    // Progress of a long phase (the building phase's bar): start with the total, then values.
    virtual void progressStart(int total, const QString& status) = 0;
    virtual void progressUpdate(int value, const QString& status) = 0;
    virtual void progressEnd() = 0;
    // A phase has changed the document and the canvas should repaint.
    virtual void repaint() = 0;
    // A whole city: phase `number` of `count` (from 1) begins; `status` says what it adds.
    virtual void phaseStarted(int number, int count, const QString& status)
    {
        (void)number;
        (void)count;
        (void)status;
    }
};

// Prints messages as trace lines and ignores the rest: for headless runs and benchmarks.
class TraceReporter : public CityGenReporter {
public:
    void message(const QString& title, const QString& text) override;
    void reopenMainRoadsDialog(const QString& messageLine) override;
    void progressStart(int, const QString&) override {}
    void progressUpdate(int, const QString&) override {}
    void progressEnd() override {}
    void repaint() override {}
};

} // namespace mapgen
