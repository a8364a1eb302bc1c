#pragma once
// A nation: its name, the cultures it is made of (the founding one first), its government and rulers.
#include <QStringList>

#include "world/Information.h"

namespace worldbook {

class Nation : public Information {
public:
    static const QStringList GOVERNMENTS;

    Nation(const QString& name, const QStringList& cultures, const QString& government, const QStringList& rulers,
           const QString& text);

    QString getInfo() const override;
    void addCulture(const QString& name);
    QStringList getCultures() const { return cultures; }
    QString getGovernment() const { return government; }
    QString getName() const { return name; }
    QStringList getRulers() const { return rulers; }
    void setCultures(const QStringList& v) { cultures = v; }
    void setGovernment(const QString& v) { government = v; }
    void setName(const QString& v) { name = v; }
    void setRulers(const QStringList& v) { rulers = v; }

    // How many rulers the government has; an oligarchy takes one draw. A text that names no
    // government has none.
    static int numRulers(const QString& government);

private:
    QString name;
    QStringList cultures;
    QString government;
    QStringList rulers;
};

} // namespace worldbook
