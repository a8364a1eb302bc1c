/*
 * Builds an overview entry whose race list defaults to seven standard races, each with a single
 * empty subtype, and renders it as HTML. The HTML holds the title, the text and, when races exist,
 * one list item naming them.
 */
#include "Overview.h"

namespace worldbook {

// Only an absent argument takes genRaces(). An explicitly empty list stays empty, and getInfo then
// writes no races line.
Overview::Overview(const QString& title, const QString& text, Children children, const std::optional<QList<Race>>& races)
    : Information(title, text, std::move(children)), races(races ? *races : genRaces())
{
}

QList<Race> Overview::genRaces()
{
    const QStringList subtypes = {QString("")};
    return {
        Race("Human", subtypes, "human desc"),         Race("Elf", subtypes, "elf desc"),
        Race("Dwarf", subtypes, "dwarf desc"),         Race("Halfling", subtypes, "halfling desc"),
        Race("Gnome", subtypes, "gnome desc"),         Race("Half-Orc", subtypes, "half-orc desc"),
        Race("Half-Elf", subtypes, "half-elf desc"),
    };
}

QString Overview::getInfo() const
{
    QString s = "<h2>" + title + "</h2>\n<ul>\n" + "<p>" + text + "</p>\n<ul>\n";
    if (!races.isEmpty()) {
        QStringList names;
        for (const Race& r : races)
            names << r.getName();
        s += nameList("<li>Races: ", names);
    }
    return s + "</ul>";
}

} // namespace worldbook
