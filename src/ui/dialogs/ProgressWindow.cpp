#include "dialogs/ProgressWindow.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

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

} // namespace mapgen
