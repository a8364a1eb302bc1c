#pragma once
// The small progress window of long jobs ("Creating Map", "Loading Map"): 300 x 150 pixels,
// centred on the screen, one status text in its middle. GUI thread only; workers post to it.
#include <QWidget>

class QLabel;

namespace mapgen {

class ProgressWindow : public QWidget {
    Q_OBJECT
public:
    ProgressWindow(const QString& title, const QString& text, QWidget* parent = nullptr);

    void setText(const QString& text);
    QString text() const;
    QLabel* label() const { return label_; }
private:
    QLabel* label_;
};

} // namespace mapgen
