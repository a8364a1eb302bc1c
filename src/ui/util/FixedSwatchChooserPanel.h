#pragma once
// The first page of the colour chooser window: the standard swatch grid with a preview of the
// selected colour, and beside it a grid of the line types' colours under their names.
#include <QColor>
#include <QFrame>
#include <QMap>
#include <QPointer>
#include <QString>
#include <QWidget>

#include "util/NamedColor.h"

class QColorDialog;

namespace util {

class MainSwatchPanel;
class RecentSwatchPanel;

class FixedSwatchChooserPanel : public QWidget {
public:
    // The named grid's heading.
    static const QString recentStr;
    // Line type name -> its colour, sorted by name; refilled whenever a page is built.
    static QMap<QString, NamedColor>& NAMED_COLORS();

    explicit FixedSwatchChooserPanel(const QColor& initialColor, QWidget* parent = nullptr);

    QString getDisplayName() const;
    int getMnemonic() const { return -1; }
    int getDisplayedMnemonicIndex() const { return -1; }

    // Builds the page for the chooser whose colour its cells set.
    void installChooserPanel(QColorDialog* chooser);
    // Detaches the grids' mouse listeners, forgets both grids and empties the page.
    void uninstallChooserPanel(QColorDialog* chooser);
    void updateChooser() {}

    MainSwatchPanel* getSwatchPanel() const { return swatchPanel_; }
    RecentSwatchPanel* getRecentSwatchPanel() const { return recentSwatchPanel_; }
    QFrame* getSelectedColorPanel() const { return selectedColorPanel_; }
    QColor getInitialColor() const { return initialColor_; }

private:
    void buildChooser();
    void select(const QColor& color);

    QPointer<QColorDialog> chooser_;
    MainSwatchPanel* swatchPanel_ = nullptr;
    RecentSwatchPanel* recentSwatchPanel_ = nullptr;
    QFrame* selectedColorPanel_ = nullptr;
    QColor initialColor_;
};

} // namespace util
