#pragma once
// A culture of the world: its name and the language its names are built in.
#include "world/Information.h"

namespace worldbook {

class Culture : public Information {
public:
    Culture(const QString& name, const QString& language, const QString& text);

    QString getInfo() const override;
    QString getLanguage() const { return language; }
    QString getName() const { return name; }
    void setLanguage(const QString& v) { language = v; }
    void setName(const QString& v) { name = v; }

private:
    QString name;
    QString language;
};

} // namespace worldbook
