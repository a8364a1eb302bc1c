#pragma once
// The colour button: shows its colour as a filled oval and opens a chooser window on a press.
// "Save" in the window takes the chosen colour and tells the listener; "Cancel" keeps the colour.
#include <QColor>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QSize>
#include <QString>

#include "util/ActionEvent.h"

class QColorDialog;
class QTabWidget;

namespace util {

class FixedSwatchChooserPanel;

class ColorChooser : public QPushButton {
public:
    // container: handed in by callers and kept; listener: told when a colour is saved, may be empty.
    ColorChooser(const QString& title, const QColor& color, const QSize& preferredSize,
                 QWidget* container = nullptr, ActionListener listener = {}, QWidget* parent = nullptr);

    QColor getSelectedColor() const { return color_; }
    void setSelectedColor(const QColor& color);
    void setSecondaryTitle(const QString& title) { title_ = title; }
    QString getTitle() const { return title_; }
    void setActionListener(ActionListener listener) { actionListener_ = std::move(listener); }

    // Opens the chooser window, or shows the one that is open already.
    void displayPopup();

    // Draws a black line round the button alone. A style sheet rule without a selector would reach
    // the chooser window too, the button's child: a line round each of its parts and no colour in
    // its preview.
    void setBlackBorder();

    // The palette picture the buttons show; while none is set they show their text.
    static void setPaletteIcon(const QPixmap& icon);
    static QPixmap paletteIcon();
    static void resetPaletteIconForTests() { setPaletteIcon(QPixmap()); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // The chooser window and its parts while the window exists, else null. Defined out of line:
    // reading a QPointer of a forward-declared class needs the full class.
    QWidget* getChooserWindow() const;
    QColorDialog* getColorChooserComponent() const;
    FixedSwatchChooserPanel* getSwatchPage() const;
    QPushButton* getSaveButton() const;
    QPushButton* getCancelButton() const;

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    void pressed();
    void save();
    void closeWindow();

    QColor color_;
    QString title_;
    QSize preferredSize_;
    bool usesIcon_ = false;
    QPointer<QWidget> container_;
    ActionListener actionListener_;
    ActionEvent openActionEvent_;
    QPointer<QWidget> colorChooserFrame_;
    QPointer<QColorDialog> jcc_;
    QPointer<FixedSwatchChooserPanel> swatchPage_;
    QPointer<QPushButton> saveButton_;
    QPointer<QPushButton> cancelButton_;
};

} // namespace util
