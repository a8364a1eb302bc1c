#include "Culture.h"

namespace worldbook {

Culture::Culture(const QString& name, const QString& language, const QString& text)
    : Information(name, text)
{
    setName(name);
    setLanguage(language);
}

QString Culture::getInfo() const
{
    // Two lists opened and one closed, as the pages have always been written.
    return "<h2>" + name + "</h2>\n<ul>\n<ul>\n<li>Language is based on " + language + "</li>\n" + "</ul>";
}

} // namespace worldbook
