/*
 * Builds a top-level window with a read-only HTML view above a right-aligned button; the button
 * closes the window, and closing deletes it.
 */
#include "util/MessageDialog.h"
#include "base/WidgetUtil.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace util {

MessageDialog::MessageDialog(const QString& title, const QString& text, const QString& buttonLabel, QWidget* parent)
    : QWidget(parent, Qt::Window)
{
    // Because of this, a close through actionPerformed also frees the window and its children.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(title);
    auto* layout = new QVBoxLayout(this);
    view_ = new QTextBrowser(this);
    view_->setReadOnly(true);
    // Links in the text do not replace the shown text when clicked.
    view_->setOpenLinks(false);
    view_->setHtml(text);
    // Stretch 1 gives the view all extra height, so the button row keeps its own height.
    layout->addWidget(view_, 1);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    closeButton_ = new QPushButton(buttonLabel, this);
    row->addWidget(closeButton_);
    layout->addLayout(row);
    connect(closeButton_, &QPushButton::clicked, this, [this] { actionPerformed(); });
    mapgen::WidgetUtil::closeOnEscape(this, closeButton_);
}

void MessageDialog::actionPerformed()
{
    close();
}

} // namespace util
