#pragma once
// Counts the layout passes a widget tree asks for while the event loop runs with nothing to do.
// An idle window asks for none; a layout that keeps re-requesting itself shows here as hundreds.
#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QPointer>
#include <QWidget>

namespace testsupport {

class LayoutPassCounter : public QObject {
public:
    // Watches the root and every widget inside it now.
    explicit LayoutPassCounter(QWidget* root)
    {
        root->installEventFilter(this);
        for (QWidget* w : root->findChildren<QWidget*>())
            w->installEventFilter(this);
    }

    // The layout requests delivered while the event loop ran for `ms` milliseconds.
    int idleFor(int ms)
    {
        count_ = 0;
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < ms)
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        return count_;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::LayoutRequest)
            ++count_;
        return QObject::eventFilter(watched, event);
    }

private:
    int count_ = 0;
};

} // namespace testsupport
