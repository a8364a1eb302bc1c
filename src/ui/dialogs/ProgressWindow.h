#pragma once
// The small progress window of long jobs ("Creating Map", "Loading Map"): 300 x 150 pixels,
// centred on the screen, one status text in its middle. GUI thread only; workers post to it.
#include <QPointer>
#include <QWidget>

class QLabel;
class QPushButton;

namespace mapgen {

class ProgressWindow : public QWidget {
    Q_OBJECT
public:
    ProgressWindow(const QString& title, const QString& text, QWidget* parent = nullptr);

    void setText(const QString& text);
    QString text() const;
    QLabel* label() const { return label_; }

    // A "Cancel" button below the text for a job that can stop. The close box and Escape press
    // it too while it is enabled; the window itself stays until its job has ended and closes it.
    QPushButton* addCancelButton();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QLabel* label_;
    QPointer<QPushButton> cancel_;
};

} // namespace mapgen
