#pragma once
// Small helpers shared by the palette and the side panels: their fonts, button captions, the
// packaged button images, when their number fields report a value, and clearing the tool group.
#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QButtonGroup>
#include <QFont>
#include <QIcon>
#include <QString>
#include <QToolButton>

namespace mapgen::panels {

// Arial, plain or bold, at a size in pixels (the sizes the panels give are pixel sizes).
QFont panelFont(int pixels, bool bold = false);

// A caption written with HTML line breaks ("<html>Select<br>Line</html>") as the plain
// two-line text a tool button shows ("Select\nLine").
QString plainCaption(const QString& html);

// The packaged button image at a path such as "resources/pan.png"; a null icon when it cannot
// be read (the button then keeps its text).
QIcon packagedIcon(const QString& path);

// A tool button with the caption under its icon (text alone when the image is missing).
QToolButton* makeToolButton(const QString& htmlCaption, const QString& iconPath, const QString& tooltip,
                            bool toggle, QWidget* parent = nullptr);

// A number field whose owner acts on `valueChanged` hears of a value when it is committed (Enter,
// leaving the field, the arrows or the wheel), not at every keystroke of a half-typed number, so
// typing "300" makes one edit of the map rather than three.
void commitTypedValues(QAbstractSpinBox* box);

// Leaves no member of the group selected (an exclusive group will not uncheck its last member).
void clearSelection(QButtonGroup* group);

// A row: the label, the widget and an optional unit text.
QWidget* labelledRow(const QString& label, QWidget* widget, const QString& unit = QString(),
                     QWidget* parent = nullptr);

} // namespace mapgen::panels
