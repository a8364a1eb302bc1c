/*
 * A push button that paints its colour as an oval and, on a click, builds a separate window with a
 * swatch page and a colour dialog page. Save copies the dialog's colour back and calls the
 * listener with the event recorded at the press; Cancel or Escape only drops the window. The
 * window and its parts sit in guarded pointers that closeWindow clears, so the getters return null
 * and the next press builds a fresh window. The palette picture is shared by all buttons and read
 * at construction, so it affects only buttons made after it is set.
 */
#include "util/ColorChooser.h"
#include "base/WidgetUtil.h"

#include <QColorDialog>
#include <QDebug>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QTabWidget>
#include <QVBoxLayout>
#include <exception>

#include "util/FixedSwatchChooserPanel.h"

namespace util {

namespace {

// One picture is shared by every button; it is read only in the constructor, so changing it later
// leaves existing buttons as they are.
QPixmap& iconStore()
{
    static QPixmap icon;
    return icon;
}

// The colour dialog's own grid of basic colours duplicates the swatch page; hide it and its heading.
void hideBasicColors(QColorDialog* dialog)
{
    // The grid is found by its class name and only the first match is hidden; later matches in
    // findChildren order stay visible.
    for (QWidget* w : dialog->findChildren<QWidget*>()) {
        if (QString::fromLatin1(w->metaObject()->className()).contains(QLatin1String("WellArray"))) {
            w->hide();
            break;
        }
    }
    for (QLabel* label : dialog->findChildren<QLabel*>()) {
        // The heading is compared with the translated text, so it matches under the same
        // translation the dialog uses.
        if (label->text() == QColorDialog::tr("&Basic colors"))
            label->hide();
    }
}

} // namespace

void ColorChooser::setPaletteIcon(const QPixmap& icon)
{
    iconStore() = icon;
}

QPixmap ColorChooser::paletteIcon()
{
    return iconStore();
}

ColorChooser::ColorChooser(const QString& title, const QColor& color, const QSize& preferredSize, QWidget* container,
                           ActionListener listener, QWidget* parent)
    : QPushButton(QStringLiteral("Color"), parent),
      color_(color),
      title_(title),
      preferredSize_(preferredSize),
      container_(container),
      actionListener_(std::move(listener))
{
    const QPixmap icon = iconStore();
    if (!icon.isNull()) {
        usesIcon_ = true;
        setIcon(QIcon(icon));
        setIconSize(icon.size());
        setText(QString());
        // The 4 extra pixels leave a margin round the picture: a 24x24 icon gives a fixed 28x28
        // button.
        preferredSize_ = QSize(icon.width() + 4, icon.height() + 4);
        setFixedSize(preferredSize_);
    }
    connect(this, &QPushButton::clicked, this, [this] { pressed(); });
}

QWidget* ColorChooser::getChooserWindow() const
{
    return colorChooserFrame_;
}

QColorDialog* ColorChooser::getColorChooserComponent() const
{
    return jcc_;
}

FixedSwatchChooserPanel* ColorChooser::getSwatchPage() const
{
    return swatchPage_;
}

QPushButton* ColorChooser::getSaveButton() const
{
    return saveButton_;
}

QPushButton* ColorChooser::getCancelButton() const
{
    return cancelButton_;
}

QSize ColorChooser::sizeHint() const
{
    return preferredSize_.isValid() ? preferredSize_ : QPushButton::sizeHint();
}

QSize ColorChooser::minimumSizeHint() const
{
    return usesIcon_ ? preferredSize_ : QPushButton::minimumSizeHint();
}

void ColorChooser::setSelectedColor(const QColor& color)
{
    color_ = color;
    setText(QStringLiteral("Color"));
    update();
}

void ColorChooser::setBlackBorder()
{
    setProperty("blackBorder", true);
    setStyleSheet(QStringLiteral("*[blackBorder=\"true\"] { border: 1px solid black; }"));
}

void ColorChooser::pressed()
{
    // The event is recorded at the press and delivered only on Save, so the listener gets the
    // event of the press that opened the window.
    openActionEvent_ = ActionEvent{this, ActionEvent::ACTION_PERFORMED, actionCommand(this)};
    displayPopup();
}

void ColorChooser::displayPopup()
{
    if (colorChooserFrame_) {
        colorChooserFrame_->show();
        colorChooserFrame_->raise();
        return;
    }
    // A child with the Window flag is a separate top-level window that is still destroyed with the
    // button.
    auto* frame = new QWidget(this, Qt::Window);
    frame->setObjectName(QStringLiteral("colorChooserFrame"));
    frame->setWindowTitle(QStringLiteral("Color Chooser: ") + title_);
    auto* layout = new QVBoxLayout(frame);

    auto* pages = new QTabWidget(frame);
    auto* swatches = new FixedSwatchChooserPanel(color_);
    auto* dialog = new QColorDialog(color_);
    // The Widget flag embeds the dialog as a tab page instead of its own window; NoButtons because
    // Save and Cancel sit below the tabs.
    dialog->setWindowFlags(Qt::Widget);
    dialog->setOptions(QColorDialog::NoButtons | QColorDialog::DontUseNativeDialog);
    hideBasicColors(dialog);
    // Building the swatch page here ties its cells to this dialog, so a cell click sets the
    // dialog's current colour that save reads.
    swatches->installChooserPanel(dialog);
    pages->addTab(swatches, swatches->getDisplayName());
    pages->addTab(dialog, QColorDialog::tr("HSV / RGB"));
    layout->addWidget(pages, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* saveBtn = new QPushButton(QStringLiteral("Save"), frame);
    auto* cancelBtn = new QPushButton(QStringLiteral("Cancel"), frame);
    buttons->addWidget(saveBtn);
    buttons->addWidget(cancelBtn);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    connect(saveBtn, &QPushButton::clicked, this, [this] { save(); });
    connect(cancelBtn, &QPushButton::clicked, this, [this] { closeWindow(); });
    mapgen::WidgetUtil::closeOnEscape(frame, cancelBtn);

    // The pointers are stored only once the window is complete, so the getters never return a
    // half-built window.
    colorChooserFrame_ = frame;
    jcc_ = dialog;
    swatchPage_ = swatches;
    saveButton_ = saveBtn;
    cancelButton_ = cancelBtn;

    frame->adjustSize();
    mapgen::WidgetUtil::placeOverMapWindow(frame, this);
    frame->show();
}

void ColorChooser::save()
{
    // A null dialog, already deleted, leaves the colour unchanged.
    if (jcc_)
        color_ = jcc_->currentColor();
    update();
    // The window goes first, so that a listener that opens it again gets a fresh one.
    closeWindow();
    if (!actionListener_)
        return;
    // An exception from the listener is logged, not passed on into the click signal's dispatch.
    try {
        actionListener_(openActionEvent_);
    } catch (const std::exception& e) {
        qWarning().noquote() << "Colour listener failed:" << e.what();
    }
}

void ColorChooser::closeWindow()
{
    if (!colorChooserFrame_)
        return;
    QWidget* frame = colorChooserFrame_;
    frame->hide();
    // Deferred deletion, because this runs from a click on a button inside the frame; deleting at
    // once would destroy the sender during its own signal.
    frame->deleteLater();
    // The pointers are cleared now instead of when the deferred deletion runs, so the getters
    // return null at once and displayPopup builds a new window.
    colorChooserFrame_ = nullptr;
    jcc_ = nullptr;
    swatchPage_ = nullptr;
    saveButton_ = nullptr;
    cancelButton_ = nullptr;
}

void ColorChooser::paintEvent(QPaintEvent*)
{
    QStylePainter p(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    // Over the picture the text would only be clipped; the picture stands for it.
    if (usesIcon_)
        option.text.clear();
    p.drawControl(QStyle::CE_PushButton, option);

    const int w = width();
    const int h = height();
    p.setPen(Qt::NoPen);
    p.setBrush(color_);
    if (usesIcon_) {
        const int iw = iconSize().width();
        const int ih = iconSize().height();
        // The oval sits low and right within the picture: for a 20x20 icon on a 24x24 button it is
        // QRect(8, 14, 12, 6).
        p.drawEllipse(QRect((w - iw) / 2 + iw / 3, (h - ih) / 2 - 2 + 7 * ih / 10, 3 * iw / 5, 3 * ih / 10));
    } else {
        // Without a picture the oval is inset by a sixth on each side: a 60x30 button gives
        // QRect(10, 5, 40, 20).
        p.drawEllipse(QRect(w / 6, h / 6, 4 * w / 6, 4 * h / 6));
    }
}

} // namespace util
