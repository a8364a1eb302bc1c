/*
 * A small status window with a centred label that setText and text read and write. An optional
 * Cancel button takes over the close box, so a job that can stop decides when the window goes.
 */
#include "dialogs/ProgressWindow.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "base/WidgetUtil.h"

namespace mapgen {

ProgressWindow::ProgressWindow(const QString& title, const QString& text, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , label_(new QLabel(text))
{
    setWindowTitle(title);
    auto* layout = new QVBoxLayout(this);
    label_->setAlignment(Qt::AlignCenter);
    layout->addWidget(label_);
    resize(300, 150);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        // Centres the 300 x 150 window on the primary screen; on a 1920 x 1080 screen at the
        // origin it lands at (810, 465).
        move(area.x() + (area.width() - 300) / 2, area.y() + (area.height() - 150) / 2);
    }
}

void ProgressWindow::setText(const QString& text)
{
    label_->setText(text);
}

QString ProgressWindow::text() const
{
    return label_->text();
}

QPushButton* ProgressWindow::addCancelButton()
{
    if (!cancel_) {
        cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
        layout()->addWidget(cancel_);
        WidgetUtil::closeOnEscape(this, cancel_);
    }
    return cancel_;
}

void ProgressWindow::closeEvent(QCloseEvent* event)
{
    if (!cancel_) {
        QWidget::closeEvent(event);
        return;
    }
    // Closing asks the job to stop, as Cancel does; the job closes the window when it has.
    if (cancel_->isEnabled())
        cancel_->click();
    // The close is refused even when Cancel is disabled, so a job that is already stopping keeps
    // its window until it closes it.
    event->ignore();
}

} // namespace mapgen
