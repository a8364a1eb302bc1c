/*
 * Builds the swatch page of the colour chooser when it is installed on a dialog. It fills the
 * shared name-to-colour map from the line settings, lays out the main grid with a preview and the
 * named grid in double borders, and routes clicks in either grid through select, which sets the
 * dialog's colour and the preview. Uninstalling detaches the listeners and then deletes the page's
 * contents.
 */
#include "util/FixedSwatchChooserPanel.h"

#include <QColorDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include "model/LineSetting.h"
#include "util/MainSwatchPanel.h"
#include "util/RecentSwatchPanel.h"

namespace util {

namespace {

// A black line border with a white one inside it.
class DoubleBorderPanel : public QWidget {
public:
    explicit DoubleBorderPanel(QWidget* content, QWidget* parent = nullptr) : QWidget(parent)
    {
        auto* layout = new QVBoxLayout(this);
        // The 2-pixel margins leave room for the two 1-pixel lines drawn in paintEvent.
        layout->setContentsMargins(2, 2, 2, 2);
        layout->setSpacing(0);
        layout->addWidget(content);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter g(this);
        g.setPen(Qt::black);
        // A rectangle drawn with a 1-pixel pen covers one pixel more than its size, hence width
        // minus 1 for the outer line and minus 3 for the inner one.
        g.drawRect(0, 0, width() - 1, height() - 1);
        g.setPen(Qt::white);
        g.drawRect(1, 1, width() - 3, height() - 3);
    }
};

} // namespace

const QString FixedSwatchChooserPanel::recentStr = QStringLiteral("Tinctures:");

// A function-local static shared by every panel, so each build overwrites what other open panels
// filled.
QMap<QString, NamedColor>& FixedSwatchChooserPanel::NAMED_COLORS()
{
    static QMap<QString, NamedColor> named;
    return named;
}

FixedSwatchChooserPanel::FixedSwatchChooserPanel(const QColor& initialColor, QWidget* parent)
    : QWidget(parent), initialColor_(initialColor)
{
}

QString FixedSwatchChooserPanel::getDisplayName() const
{
    return QColorDialog::tr("Swatches");
}

void FixedSwatchChooserPanel::installChooserPanel(QColorDialog* chooser)
{
    chooser_ = chooser;
    buildChooser();
}

void FixedSwatchChooserPanel::buildChooser()
{
    auto& named = NAMED_COLORS();
    // The map is cleared first so that line types no longer present drop out.
    named.clear();
    for (const auto& [name, setting] : mapgen::model::LineSetting::LINE_SETTINGS())
        named.insert(name, NamedColor{name, setting->getColor()});

    auto* page = new QHBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(10);

    auto* left = new QVBoxLayout;
    swatchPanel_ = new MainSwatchPanel;
    left->addWidget(new DoubleBorderPanel(swatchPanel_), 0, Qt::AlignLeft | Qt::AlignTop);
    auto* previewRow = new QHBoxLayout;
    previewRow->addWidget(new QLabel(QStringLiteral("Selected: ")));
    selectedColorPanel_ = new QFrame;
    selectedColorPanel_->setFixedSize(100, 30);
    selectedColorPanel_->setFrameStyle(QFrame::Box | QFrame::Plain);
    selectedColorPanel_->setLineWidth(1);
    selectedColorPanel_->setAutoFillBackground(true);
    previewRow->addWidget(selectedColorPanel_);
    previewRow->addStretch(1);
    left->addLayout(previewRow);
    left->addStretch(1);
    page->addLayout(left);

    auto* right = new QVBoxLayout;
    auto* heading = new QLabel(recentStr);
    QFont headingFont(QStringLiteral("Arial"));
    headingFont.setPixelSize(11);
    headingFont.setBold(true);
    heading->setFont(headingFont);
    right->addWidget(heading);
    // values() follows key order, so the named grid lists the colours sorted by name.
    recentSwatchPanel_ = new RecentSwatchPanel(named.values());
    right->addWidget(new DoubleBorderPanel(recentSwatchPanel_), 0, Qt::AlignLeft | Qt::AlignTop);
    right->addStretch(1);
    page->addLayout(right);
    page->addStretch(1);

    // A click in the main grid selects the cell's colour and also hands it to the named grid as
    // the most recent one; an invalid colour, a point outside any cell, does nothing.
    swatchPanel_->setMouseListener([this](QMouseEvent* e) {
        const NamedColor cell = swatchPanel_->getColorForLocation(e->position().toPoint().x(),
                                                                  e->position().toPoint().y());
        if (cell.color.isValid()) {
            select(cell.color);
            recentSwatchPanel_->setMostRecentColor(cell.color);
        }
    });
    recentSwatchPanel_->setMouseListener([this](QMouseEvent* e) {
        const NamedColor cell = recentSwatchPanel_->getColorForLocation(e->position().toPoint().x(),
                                                                        e->position().toPoint().y());
        // A click in the named grid only selects; it does not change that grid's most recent
        // colour.
        if (cell.color.isValid())
            select(cell.color);
    });

    // Starts with the button's colour, so the dialog and the preview agree from the first showing.
    select(initialColor_);
}

void FixedSwatchChooserPanel::select(const QColor& color)
{
    // The guarded pointer is null once the dialog is deleted; the preview is still updated.
    if (chooser_)
        chooser_->setCurrentColor(color);
    QPalette p = selectedColorPanel_->palette();
    p.setColor(QPalette::Window, color);
    p.setColor(QPalette::WindowText, Qt::black);
    selectedColorPanel_->setPalette(p);
    selectedColorPanel_->update();
}

void FixedSwatchChooserPanel::uninstallChooserPanel(QColorDialog*)
{
    // The listeners capture this and reach the grids through its members, so they are removed
    // before the grids are deleted.
    if (swatchPanel_)
        swatchPanel_->setMouseListener({});
    if (recentSwatchPanel_)
        recentSwatchPanel_->setMouseListener({});
    swatchPanel_ = nullptr;
    recentSwatchPanel_ = nullptr;
    selectedColorPanel_ = nullptr;
    delete layout();
    // The bordered grids, the heading and the preview are direct children of the page, so deleting
    // them takes the grids inside them too; the pointers were cleared above.
    qDeleteAll(findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
    chooser_ = nullptr;
}

} // namespace util
