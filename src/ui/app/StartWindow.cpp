/*
 * Builds the start window: a margin-free background panel holding the splash image, with a welcome
 * label and three buttons stacked in a column. The window is sized 650 by 600 and centred on the
 * primary screen. The buttons get no connections here; other code reaches them through the
 * header's getters. Closing the window accepts the close and emits closedByUser for whoever
 * listens.
 */
#include "app/StartWindow.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "app/Sketcher.h"

namespace mapgen {

StartWindow::StartWindow(const QImage& background, QWidget* parent)
    : QWidget(parent, Qt::Window)
{
    setWindowTitle(QStringLiteral("Townsketcher Start"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* panel = new Sketcher::BackgroundPanel;
    panel->setBackgroundImage(background);
    outer->addWidget(panel);

    auto* column = new QVBoxLayout(panel);
    // The stretch sits only above the content, so the label and buttons gather at the bottom of
    // the panel.
    column->addStretch();
    auto* welcome = new QLabel(QStringLiteral("Welcome to Townsketcher!  How would you like to start?"));
    welcome->setAlignment(Qt::AlignCenter);
    welcome->setAutoFillBackground(true);
    column->addWidget(welcome, 0, Qt::AlignHCenter);
    stepByStep_ = new QPushButton(QStringLiteral("Create a New City Step-by-Step"));
    oneStep_ = new QPushButton(QStringLiteral("Create a New City in Just One Step"));
    load_ = new QPushButton(QStringLiteral("Load a City"));
    for (QPushButton* b : {stepByStep_, oneStep_, load_})
        column->addWidget(b, 0, Qt::AlignHCenter);

    resize(650, 600);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        // Centring uses the same 650 by 600 passed to resize. For example, a 1920 by 1080 screen
        // at origin (0, 0) puts the window at (635, 240).
        move(area.x() + (area.width() - 650) / 2, area.y() + (area.height() - 600) / 2);
    }
}

void StartWindow::closeEvent(QCloseEvent* event)
{
    event->accept();
    emit closedByUser();
}

} // namespace mapgen
