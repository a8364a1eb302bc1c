#pragma once
// Shows each entry of a list of font family names in that font, plain, 18 pixels; entries that are
// not selected are black on white.
#include <QFont>
#include <QStyledItemDelegate>

namespace util {

class FontCellRenderer : public QStyledItemDelegate {
public:
    explicit FontCellRenderer(QObject* parent = nullptr);

    // The font an entry with this text is shown in.
    static QFont fontFor(const QString& family);

    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};

} // namespace util
