/*
 * Builds a nation's record, renders it as an HTML fragment and sets how many rulers a government
 * gets.
 */
#include "Nation.h"

#include "compat/IntMath.h"
#include "compat/Random.h"

namespace worldbook {

const QStringList Nation::GOVERNMENTS = {
    "Monarchy", "Constitutional Monarchy", "Theocracy", "Representative Democracy", "Republic", "Dictatorial",
    "Oligarchy (eldest)", "Oligarchy (scholars)", "Oligarchy (military)",
};

Nation::Nation(const QString& name, const QStringList& cultures, const QString& government, const QStringList& rulers,
               const QString& text)
    : Information(name, text)
{
    // Nation keeps its own name field, so the name is stored here as well as passed to
    // Information.
    setName(name);
    setGovernment(government);
    setCultures(cultures);
    setRulers(rulers);
}

QString Nation::getInfo() const
{
    QString s = "<h2>" + name + "</h2>\n<ul>\n<ul>\n" + "<li>Government: " + government + "</li>";
    if (!cultures.isEmpty())
        s += nameList("<li>Cultures: ", cultures);
    if (!rulers.isEmpty())
        s += nameList("<li>Rulers: ", rulers);
    return s + "</ul>";
}

void Nation::addCulture(const QString& culture)
{
    cultures.append(culture);
}

int Nation::numRulers(const QString& government)
{
    // The count follows the government's position in GOVERNMENTS: index 1 gets two, the
    // oligarchies at 6 to 8 get three plus a truncated draw scaled by four, the others one.
    const qsizetype i = GOVERNMENTS.indexOf(government);
    if (i < 0)
        return 0;
    if (i == 1)
        return 2;
    if (i >= 6)
        return 3 + compat::jtrunc(compat::mathRandom() * 4);
    return 1;
}

} // namespace worldbook
