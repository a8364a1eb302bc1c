#pragma once
// The cell-numbering settings: font, colour, size, place and order of the numbers, the first
// column and row numbers, the separator and the zero padding. The hex canvas's number painter
// and its notes export read them.
#include <QColor>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QWidget>

#include "render/RenderState.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace util {
class ColorChooser;
}

namespace mapgen {

class MapPanel;

class HexNumberSettings : public QObject {
    Q_OBJECT
public:
    HexNumberSettings();
    ~HexNumberSettings() override;

    QWidget* getPanel() const { return panel; }
    void setMapPanel(MapPanel* mapPanel);
    // "Apply" refreshes the canvas; "Close" hides the window that holds the panel.
    void actionPerformed(QObject* source);

    QColor getHexNumberFontColor() const;
    QString getHexNumberFontFace() const;
    int getHexNumberFontSize() const;
    // "Plain" 0, "Bold" 1, "Italic" 2.
    int getHexNumberFontStyle() const;
    QString getHexNumberTopBottom() const;
    QString getHexNumberOrder() const;
    QString getPrePadOption() const;
    QString getHexNumberSeparator() const;
    // The field's text as an integer; 0 when it is not one.
    int getHexNumberXStart() const;
    int getHexNumberYStart() const;

    void setHexNumberFontColor(const QColor& c);
    void setHexNumberFontFace(const QString& face);
    void setHexNumberFontSize(int size);
    // 0, 1, 2 select "Plain", "Bold", "Italic"; other values are ignored.
    void setHexNumberFontStyle(int style);
    // Exactly "Col Row" or "Row Col"; anything else is ignored.
    void setHexNumberOrder(const QString& order);
    // Exactly "Bottom" or "Top"; anything else is ignored.
    void setHexNumberTopBottom(const QString& place);
    void setHexNumberSeparator(const QString& s);
    void setHexNumberXStart(const QString& text);
    void setHexNumberYStart(const QString& text);
    void setPrePadOption(const QString& option);

    // The values as the painter and the notes export take them. The font size is a percentage
    // of the cell height.
    NumberSettings values(int cellHeight) const;

    QPushButton* getApplyButton() const { return applyButton; }
    QPushButton* getCloseButton() const { return closeButton; }
    QComboBox* getFontFaceList() const { return hexNumberFontFaceList; }

private:
    QWidget* panel = nullptr;
    util::ColorChooser* hexNumberFontColorChooser = nullptr;
    QSpinBox* hexNumberFontSizeSpinner = nullptr;
    QComboBox* hexNumberFontStyleList = nullptr;
    QComboBox* hexNumberFontFaceList = nullptr;
    QComboBox* hexNumberTopBottomList = nullptr;
    QComboBox* hexNumberXYYXList = nullptr;
    QComboBox* prePadZero = nullptr;
    QLineEdit* hexNumberSeparatorTF = nullptr;
    QLineEdit* hexNumberXStartTF = nullptr;
    QLineEdit* hexNumberYStartTF = nullptr;
    QPushButton* applyButton = nullptr;
    QPushButton* closeButton = nullptr;
    QSet<QString> fontset;
    QPointer<MapPanel> mapPanel;
};

} // namespace mapgen
