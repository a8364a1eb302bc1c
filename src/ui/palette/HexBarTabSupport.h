#pragma once
// What the palette's tab files (HexBar*.cpp) share: the small widget builders, the feature-tag
// text of the custom lines and texts, and the rebuild of the style buttons. Not for use outside
// the palette.
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QWidget>
#include <algorithm>
#include <cfloat>
#include <initializer_list>

#include "model/Line.h"
#include "palette/HexBar.h"
#include "panels/PanelSupport.h"
#include "util/ButtonGroupWithListener.h"
#include "util/ColorChooser.h"
#include "util/RealSpinner.h"

namespace mapgen {

// Small widget builders and the feature-tag text, shared by the tabs.
namespace palette {

using panels::panelFont;

inline QWidget* row(std::initializer_list<QWidget*> widgets)
{
    auto* r = new QWidget;
    auto* h = new QHBoxLayout(r);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(4);
    for (QWidget* w : widgets)
        h->addWidget(w);
    return r;
}

inline QLabel* label(const QString& text)
{
    auto* l = new QLabel(text);
    l->setFont(panelFont(10));
    return l;
}

// A text field as wide as `columns` letters "m" in its font, plus its frame and margins.
inline void setColumns(QLineEdit* field, int columns)
{
    const QFontMetrics fm(field->font());
    // What the field adds around its text: its size hint is 17 letters "x" plus that.
    const int around = field->sizeHint().width() - 17 * fm.horizontalAdvance(QLatin1Char('x'));
    field->setFixedWidth(columns * fm.horizontalAdvance(QLatin1Char('m')) + std::max(0, around));
}

inline QCheckBox* checkBox(const QString& text)
{
    auto* c = new QCheckBox(text);
    c->setFont(panelFont(10));
    return c;
}

// The "Type:" column of the three feature-tag boxes, as the custom lines and custom texts show it.
inline QWidget* featureTagColumn(QCheckBox* natural, QCheckBox* political, QCheckBox* infrastructure)
{
    auto* tags = new QWidget;
    auto* v = new QVBoxLayout(tags);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    v->addWidget(row({label(QStringLiteral("Type:")), natural}));
    v->addWidget(political);
    v->addWidget(infrastructure);
    return tags;
}

inline QDoubleSpinBox* realSpinner(double value, double min, double max, double step)
{
    auto* s = new util::RealSpinner;
    s->setRange(min, max);
    s->setSingleStep(step);
    s->setValue(value);
    s->setFont(panelFont(10));
    panels::commitTypedValues(s);
    return s;
}

inline util::ColorChooser* chooser(const QString& title, const QColor& color)
{
    auto* c = new util::ColorChooser(title, color, QSize(30, 30));
    return c;
}

inline void fillCreationStyles(QComboBox* combo)
{
    combo->setFont(panelFont(10));
    for (auto s : Line::creationStyleValues())
        combo->addItem(Line::creationStyleName(s));
    combo->setCurrentIndex(0);
}

inline Line::Creation_Style creationStyleAt(const QComboBox* combo)
{
    const auto values = Line::creationStyleValues();
    const int i = combo->currentIndex();
    return i >= 0 && i < values.size() ? values[i] : Line::Creation_Style::BASIC;
}

// The tag string of the ticked feature boxes and the game-master-only box, each word followed by a blank.
inline QString featureTags(const QCheckBox* natural, const QCheckBox* political, const QCheckBox* infrastructure,
                           const QCheckBox* gmOnly)
{
    QString tags;
    if (natural->isChecked())
        tags += QStringLiteral("natural ");
    if (political->isChecked())
        tags += QStringLiteral("political ");
    if (infrastructure->isChecked())
        tags += QStringLiteral("infrastructure ");
    if (gmOnly->isChecked())
        tags += QStringLiteral("gm_only ");
    return tags;
}

} // namespace palette

// Rebuilds one panel's style buttons from its table: the old buttons leave the panel and the tool
// group before they go, so the group never holds a button that no longer exists; the panel's
// other widgets keep their place after the new buttons.
template <typename Button>
void HexBar::rebuildStyleButtons(QWidget* panel, QList<Button*>& buttons, void (HexBar::*create)())
{
    QLayout* l = panel->layout();
    for (Button* b : buttons) {
        l->removeWidget(b);
        group->remove(b);
        b->deleteLater();
    }
    buttons.clear();
    QList<QWidget*> rest;
    while (l->count() > 0) {
        QLayoutItem* item = l->takeAt(0);
        if (item->widget())
            rest.append(item->widget());
        delete item;
    }
    (this->*create)();
    for (QWidget* w : rest)
        addToPanel(panel, w);
    panel->updateGeometry();
}

} // namespace mapgen
