#pragma once
// Shows each entry of a list of font family names in that font, plain, 18 pixels; entries that are
// not selected are black on white. A symbol font, which would draw its name as pictures, and a
// font without Latin letters show their names in the list's own font instead.
#include <QComboBox>
#include <QFont>
#include <QStringList>
#include <QStyledItemDelegate>

namespace util {

class FontCellRenderer : public QStyledItemDelegate {
public:
    explicit FontCellRenderer(QObject* parent = nullptr);

    // The installed font families, each once: a family that several foundries supply ("C059
    // [urw]", "C059 [UKWN]") is listed under its plain name, which selects it.
    static QStringList families();
    // Whether the family draws its own name in letters: not a symbol font, and Latin letters
    // among its scripts (a family that is not installed is drawn by one that has them).
    static bool drawsItsName(const QString& family);
    // The font an entry with this text is shown in.
    static QFont fontFor(const QString& family);
    // Makes a font list's popup wide enough for every entry, drawn in its own font (call it once
    // the entries are in).
    static void fitPopup(QComboBox* list);

    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};

// A list of font families whose popup shows each in its own font. The popup is set up when it is
// first opened: a table of many rows holds one list per row, and a popup made with each would cost
// its window seconds whenever the rows are laid out or moved.
class FontList : public QComboBox {
public:
    using QComboBox::QComboBox;
    void showPopup() override;

private:
    bool fitted_ = false;
};

} // namespace util
