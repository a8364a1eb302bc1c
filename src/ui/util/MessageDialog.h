#pragma once
// A window showing an HTML text with one closing button at the bottom right. The caller sizes and
// shows it; create it with new: closing it deletes it.
#include <QPushButton>
#include <QString>
#include <QTextBrowser>
#include <QWidget>

namespace util {

class MessageDialog : public QWidget {
public:
    MessageDialog(const QString& title, const QString& text, const QString& buttonLabel, QWidget* parent = nullptr);

    // The button's action: hides and disposes of the window.
    void actionPerformed();

    QPushButton* getCloseButton() const { return closeButton_; }
    QTextBrowser* getTextView() const { return view_; }

private:
    QPushButton* closeButton_;
    QTextBrowser* view_;
};

} // namespace util
