#pragma once
// A text label that carries a key for its owner.
#include <QIcon>
#include <QLabel>

namespace util {

class KeyedLabel : public QLabel {
public:
    KeyedLabel(const QString& text, const QString& key, QWidget* parent = nullptr)
        : QLabel(text, parent)
        , key(key)
    {
    }
    KeyedLabel(const QString& text, const QIcon& icon, Qt::Alignment horizontalAlignment, const QString& key,
               QWidget* parent = nullptr)
        : QLabel(text, parent)
        , key(key)
        , labelIcon(icon)
    {
        setAlignment(horizontalAlignment | Qt::AlignVCenter);
    }

    // The label's icon (a plain label shows its text; lists show both).
    QIcon getIcon() const { return labelIcon; }
    void setIcon(const QIcon& icon) { labelIcon = icon; }

    QString key;

private:
    QIcon labelIcon;
};

} // namespace util
