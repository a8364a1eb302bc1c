#pragma once
// The window a colour button opens, as the user sees it: its preview shows the button's colour,
// and its Save button is drawn as a plain button, whatever line the button itself has round it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFrame>
#include <QImage>
#include <QPushButton>
#include <QWidget>

#include "util/ColorChooser.h"
#include "util/FixedSwatchChooserPanel.h"

namespace colourwindow {

inline void expectPlainWindow(util::ColorChooser* button, const char* where)
{
    button->click();
    QApplication::processEvents();
    QWidget* window = button->getChooserWindow();
    ASSERT_TRUE(window) << where;
    QFrame* preview = button->getSwatchPage()->getSelectedColorPanel();
    // Seen in the whole window, as the user sees it.
    const QImage shown = window->grab().toImage();
    const QPoint middle = preview->mapTo(window, preview->rect().center());
    EXPECT_EQ(shown.pixelColor(middle), button->getSelectedColor()) << where << ": the preview";
    const QPushButton plain(QStringLiteral("Save"));
    EXPECT_GE(button->getSaveButton()->height(), plain.sizeHint().height()) << where << ": the Save button";
    button->getCancelButton()->click();
    QApplication::processEvents();
}

} // namespace colourwindow
