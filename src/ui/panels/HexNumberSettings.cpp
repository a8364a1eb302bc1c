/*
 * Builds the cell-numbering settings panel and moves values between its widgets and the map. The
 * constructor lays out three groups (font, position, sequencing) and an Apply button inside
 * `panel`. Getters read the widgets, setters write them, and values() gathers everything into one
 * NumberSettings for a given cell height. setMapPanel links a canvas, and a hex canvas also gets
 * this object back so its painter can read it. Apply asks the linked canvas to refresh; `mapPanel`
 * is a QPointer, so once the canvas is destroyed it reads as null and Apply does nothing.
 */
#include "panels/HexNumberSettings.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>

#include "canvas/HexMapPanel.h"
#include "compat/IntMath.h"
#include "compat/NumberText.h"
#include "util/ColorChooser.h"
#include "util/FontCellRenderer.h"

namespace mapgen {

namespace {

// Each combo box in the panel comes from this helper; `selected` is the index of the item shown at
// start.
QComboBox* choiceBox(const QStringList& items, int selected)
{
    auto* box = new QComboBox;
    box->addItems(items);
    box->setCurrentIndex(selected);
    return box;
}

// A sign and digits only, as every number the map's files hold; anything else counts as 0.
int integerOrZero(const QString& text)
{
    try {
        return compat::parseInt(text);
    } catch (const compat::NumberFormatException&) {
        // A failed parse is caught here and turned into 0, so the exception never reaches the
        // painter or the notes export.
        return 0;
    }
}

} // namespace

HexNumberSettings::HexNumberSettings()
{
    // `fontset` is a set, so duplicate family names collapse into one entry; a set keeps no order,
    // which is why the list is sorted below.
    for (const QString& family : util::FontCellRenderer::families())
        fontset.insert(family);
    const QColor color(Qt::black);
    const QString face = QStringLiteral("Arial");
    const int size = 25;

    panel = new QWidget;
    auto* outer = new QVBoxLayout(panel);
    auto* numbering = new QWidget;
    auto* numberingLayout = new QVBoxLayout(numbering);

    auto* font = new QGroupBox(QStringLiteral("Font Settings"));
    auto* fontLayout = new QHBoxLayout(font);
    // Arial is added when it is not installed, so indexOf finds the default face and the list
    // opens with it selected. Sorting comes before indexOf, so the index refers to the sorted
    // position.
    QStringList faces(fontset.begin(), fontset.end());
    if (!faces.contains(face))
        faces << face;
    std::sort(faces.begin(), faces.end());
    hexNumberFontFaceList = choiceBox(faces, static_cast<int>(faces.indexOf(face)));
    hexNumberFontColorChooser = new util::ColorChooser(QStringLiteral("Color"), color, QSize(30, 15), panel);
    hexNumberFontStyleList = choiceBox({QStringLiteral("Plain"), QStringLiteral("Bold"), QStringLiteral("Italic")}, 0);
    hexNumberFontSizeSpinner = new QSpinBox;
    // The range is a percentage of the hex height. QSpinBox clamps setValue to this range, so
    // setHexNumberFontSize(150) shows 100.
    hexNumberFontSizeSpinner->setRange(5, 100);
    hexNumberFontSizeSpinner->setValue(size);
    fontLayout->addWidget(hexNumberFontFaceList);
    fontLayout->addWidget(hexNumberFontColorChooser);
    fontLayout->addWidget(hexNumberFontStyleList);
    fontLayout->addWidget(hexNumberFontSizeSpinner);
    fontLayout->addWidget(new QLabel(QStringLiteral("% of hex size")));
    numberingLayout->addWidget(font);

    auto* position = new QGroupBox(QStringLiteral("Position Settings"));
    auto* positionLayout = new QHBoxLayout(position);
    hexNumberTopBottomList = choiceBox({QStringLiteral("Bottom"), QStringLiteral("Top")}, 0);
    hexNumberXYYXList = choiceBox({QStringLiteral("Col Row"), QStringLiteral("Row Col")}, 0);
    positionLayout->addWidget(new QLabel(QStringLiteral("Hex #'s on:")));
    positionLayout->addWidget(hexNumberTopBottomList);
    positionLayout->addWidget(new QLabel(QStringLiteral("Order #'s:")));
    positionLayout->addWidget(hexNumberXYYXList);
    numberingLayout->addWidget(position);

    auto* sequencing = new QGroupBox(QStringLiteral("Sequencing Settings"));
    auto* sequencingLayout = new QHBoxLayout(sequencing);
    // Each field is as wide as `columns` copies of "M" in its own font plus 12 pixels of margin.
    // For example, the start fields fit two characters and the separator field fits one.
    auto field = [](const QString& text, int columns) {
        auto* f = new QLineEdit(text);
        f->setFixedWidth(f->fontMetrics().horizontalAdvance(QLatin1Char('M')) * columns + 12);
        return f;
    };
    hexNumberXStartTF = field(QStringLiteral("0"), 2);
    hexNumberSeparatorTF = field(QStringLiteral("."), 1);
    hexNumberYStartTF = field(QStringLiteral("0"), 2);
    // Zero padding starts on "0" (index 1), not "No".
    prePadZero = choiceBox({QStringLiteral("No"), QStringLiteral("0"), QStringLiteral("00")}, 1);
    sequencingLayout->addWidget(new QLabel(QStringLiteral("1st column #:")));
    sequencingLayout->addWidget(hexNumberXStartTF);
    sequencingLayout->addWidget(new QLabel(QStringLiteral("Row/Column separator:")));
    sequencingLayout->addWidget(hexNumberSeparatorTF);
    sequencingLayout->addWidget(new QLabel(QStringLiteral("1st row #:")));
    sequencingLayout->addWidget(hexNumberYStartTF);
    sequencingLayout->addWidget(new QLabel(QStringLiteral("Pre-pad #'s:")));
    sequencingLayout->addWidget(prePadZero);
    numberingLayout->addWidget(sequencing);

    applyButton = new QPushButton(QStringLiteral("Apply"));
    // "Close" exists with its listener but is not placed in the panel.
    closeButton = new QPushButton(QStringLiteral("Close"), panel);
    closeButton->hide();
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(applyButton);
    outer->addWidget(numbering);
    outer->addLayout(buttons);
    // Both buttons go through actionPerformed, which tells them apart by comparing the sender with
    // the stored pointers.
    connect(applyButton, &QPushButton::clicked, this, [this] { actionPerformed(applyButton); });
    connect(closeButton, &QPushButton::clicked, this, [this] { actionPerformed(closeButton); });
}

HexNumberSettings::~HexNumberSettings()
{
    // The panel goes with its window when it has one.
    if (panel && !panel->parentWidget())
        delete panel;
}

void HexNumberSettings::setMapPanel(MapPanel* p)
{
    mapPanel = p;
    // Only a hex canvas is told about these settings; any other canvas is just stored as the
    // target for Apply.
    if (auto* hex = qobject_cast<HexMapPanel*>(p))
        hex->setNumberSettings(this);
}

void HexNumberSettings::actionPerformed(QObject* s)
{
    if (s == applyButton) {
        if (mapPanel)
            mapPanel->updateTemplates();
    } else if (s == closeButton) {
        // window() returns the panel itself when it has no parent. In that case nothing is hidden,
        // so Close only acts when the panel sits inside another window.
        if (panel && panel->window() != panel)
            panel->window()->hide();
    }
}

QColor HexNumberSettings::getHexNumberFontColor() const
{
    return hexNumberFontColorChooser->getSelectedColor();
}

QString HexNumberSettings::getHexNumberFontFace() const
{
    return hexNumberFontFaceList->currentText();
}

int HexNumberSettings::getHexNumberFontSize() const
{
    return hexNumberFontSizeSpinner->value();
}

int HexNumberSettings::getHexNumberFontStyle() const
{
    const QString s = hexNumberFontStyleList->currentText();
    // The mapping matches the item order in the style list (Plain, Bold, Italic), so
    // setHexNumberFontStyle can select by index with the same numbers.
    if (s == QLatin1String("Bold"))
        return 1;
    if (s == QLatin1String("Italic"))
        return 2;
    return 0;
}

QString HexNumberSettings::getHexNumberTopBottom() const
{
    return hexNumberTopBottomList->currentText();
}

QString HexNumberSettings::getHexNumberOrder() const
{
    return hexNumberXYYXList->currentText();
}

QString HexNumberSettings::getPrePadOption() const
{
    return prePadZero->currentText();
}

QString HexNumberSettings::getHexNumberSeparator() const
{
    return hexNumberSeparatorTF->text();
}

int HexNumberSettings::getHexNumberXStart() const
{
    return integerOrZero(hexNumberXStartTF->text());
}

int HexNumberSettings::getHexNumberYStart() const
{
    return integerOrZero(hexNumberYStartTF->text());
}

void HexNumberSettings::setHexNumberFontColor(const QColor& c)
{
    hexNumberFontColorChooser->setSelectedColor(c);
}

void HexNumberSettings::setHexNumberFontFace(const QString& face)
{
    // A face that is not in the list is appended (unsorted) so it can still be selected, for
    // example a family read from a map whose font is not installed here.
    if (hexNumberFontFaceList->findText(face) < 0)
        hexNumberFontFaceList->addItem(face);
    hexNumberFontFaceList->setCurrentText(face);
}

void HexNumberSettings::setHexNumberFontSize(int size)
{
    hexNumberFontSizeSpinner->setValue(size);
}

void HexNumberSettings::setHexNumberFontStyle(int style)
{
    if (style >= 0 && style <= 2)
        hexNumberFontStyleList->setCurrentIndex(style);
}

void HexNumberSettings::setHexNumberOrder(const QString& order)
{
    // The match is exact and case-sensitive; on no match the current choice stays, so "col row"
    // leaves the order unchanged.
    const int at = hexNumberXYYXList->findText(order, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (at >= 0)
        hexNumberXYYXList->setCurrentIndex(at);
}

void HexNumberSettings::setHexNumberTopBottom(const QString& place)
{
    const int at = hexNumberTopBottomList->findText(place, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (at >= 0)
        hexNumberTopBottomList->setCurrentIndex(at);
}

void HexNumberSettings::setHexNumberSeparator(const QString& s)
{
    hexNumberSeparatorTF->setText(s);
}

// The start numbers are stored as raw text; parsing waits until the getter runs, so text that is
// not a number is kept in the field but reads as 0.
void HexNumberSettings::setHexNumberXStart(const QString& text)
{
    hexNumberXStartTF->setText(text);
}

void HexNumberSettings::setHexNumberYStart(const QString& text)
{
    hexNumberYStartTF->setText(text);
}

void HexNumberSettings::setPrePadOption(const QString& option)
{
    const int at = prePadZero->findText(option, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (at >= 0)
        prePadZero->setCurrentIndex(at);
}

NumberSettings HexNumberSettings::values(int cellHeight) const
{
    NumberSettings v;
    v.fontFace = getHexNumberFontFace();
    v.fontStyle = getHexNumberFontStyle();
    // The spinner holds a percentage of the cell height, and dividing by 100.0 keeps the fraction
    // until jtrunc turns it into an int. For example, 25% of a 60-pixel cell gives 25 × 60 / 100.0
    // = 15.0, and 25% of 50 passes 12.5 to jtrunc.
    v.fontSize = compat::jtrunc(getHexNumberFontSize() * cellHeight / 100.0);
    v.fontColor = getHexNumberFontColor();
    v.separator = getHexNumberSeparator();
    // A start field that does not parse gives 0 here, as integerOrZero does.
    v.firstColumn = getHexNumberXStart();
    v.firstRow = getHexNumberYStart();
    v.order = getHexNumberOrder();
    v.place = getHexNumberTopBottom();
    v.prePadding = getPrePadOption();
    return v;
}

} // namespace mapgen
