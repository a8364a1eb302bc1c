/*
 * Holds the entries of the world book's tree; children are shared pointers, so one entry can hang
 * under several parents.
 */
#include "Information.h"

#include <QStringList>

namespace worldbook {

Information::Information(const QString& title, const QString& text, Children children)
    : title(title), text(text), children(std::move(children))
{
}

void Information::addChild(std::shared_ptr<Information> child)
{
    children.push_back(std::move(child));
}

// Example: names A, B and C give A, B, and C after the opening; an empty list gives the opening
// alone.
QString Information::nameList(const QString& opening, const QStringList& names)
{
    QString s = opening;
    for (qsizetype i = 0; i + 1 < names.size(); ++i)
        s += names[i] + ", ";
    if (names.size() >= 2)
        s += "and ";
    if (!names.isEmpty())
        s += names.last();
    return s + "</li>\n";
}

} // namespace worldbook
