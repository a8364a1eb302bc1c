#pragma once
// Shows the entries of a choice list that are labels: with the label's icon, or, without one, a
// blank and the text in the italic variant of the list's font. Other entries show their text.
#include <QFont>
#include <QLabel>
#include <QVariant>
#include <optional>

class QAbstractItemView;

namespace util {

class ComboBoxLabelRenderer : public QLabel {
public:
    ComboBoxLabelRenderer();

    // value: invalid for an absent entry, a QLabel* for a label entry, anything else by its text.
    // Returns null for an absent entry, a new label (owned by the caller) for a non-label, else
    // this renderer set up for the entry.
    QWidget* getListCellRendererComponent(QAbstractItemView* list, const QVariant& value, int index, bool selected,
                                          bool focused);
    // The first call keeps the italic variant of the font; every call shows the text.
    void setUhOhText(const QString& text, const QFont& font);

private:
    std::optional<QFont> uhOhFont;
};

} // namespace util

Q_DECLARE_METATYPE(QLabel*)
