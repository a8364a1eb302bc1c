#pragma once
// A playable race of an overview page: its name, subtypes and description.
#include <QString>
#include <QStringList>

namespace worldbook {

class Race {
public:
    Race(const QString& name, const QStringList& subtypes, const QString& description)
        : name(name), subtypes(subtypes), description(description)
    {
    }

    QString getDescription() const { return description; }
    QString getName() const { return name; }
    QStringList getSubtypes() const { return subtypes; }
    void setDescription(const QString& v) { description = v; }
    void setName(const QString& v) { name = v; }
    void setSubtypes(const QStringList& v) { subtypes = v; }

private:
    QString name;
    QStringList subtypes;
    QString description;
};

} // namespace worldbook
