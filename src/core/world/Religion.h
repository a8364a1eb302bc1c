#pragma once
// A religion of the world, or one god of a pantheon: its kind, three domains, a holy symbol and
// the culture it came from.
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "world/Information.h"

namespace worldbook {

class Religion : public Information {
public:
    // Kept for callers that name the kinds; the generators store the kind texts themselves.
    static const QString TYPE_MONOTHEISM;
    static const QString TYPE_PANTHEON;
    static const QString TYPE_MYSTICAL;
    static const QString TYPE_DEMONSECT;

    // The 35 domain names, and per domain its name followed by its three holy symbols.
    static const QStringList DOMAINS;
    static const QStringList SYMBOLS_AIR;
    static const QStringList SYMBOLS_ANIMAL;
    static const QStringList SYMBOLS_ARTIFICE;
    static const QStringList SYMBOLS_CHAOS;
    static const QStringList SYMBOLS_CHARM;
    static const QStringList SYMBOLS_COMMUNITY;
    static const QStringList SYMBOLS_DARKNESS;
    static const QStringList SYMBOLS_DEATH;
    static const QStringList SYMBOLS_DESTRUCTION;
    static const QStringList SYMBOLS_EARTH;
    static const QStringList SYMBOLS_EVIL;
    static const QStringList SYMBOLS_FIRE;
    static const QStringList SYMBOLS_GLORY;
    static const QStringList SYMBOLS_GOOD;
    static const QStringList SYMBOLS_HEALING;
    static const QStringList SYMBOLS_KNOWLEDGE;
    static const QStringList SYMBOLS_LAW;
    static const QStringList SYMBOLS_LIBERATION;
    static const QStringList SYMBOLS_LUCK;
    static const QStringList SYMBOLS_MADNESS;
    static const QStringList SYMBOLS_MAGIC;
    static const QStringList SYMBOLS_NOBILITY;
    static const QStringList SYMBOLS_PLANT;
    static const QStringList SYMBOLS_PROTECTION;
    static const QStringList SYMBOLS_REPOSE;
    static const QStringList SYMBOLS_RUNE;
    static const QStringList SYMBOLS_SCALYKIND;
    static const QStringList SYMBOLS_STRENGTH;
    static const QStringList SYMBOLS_SUN;
    static const QStringList SYMBOLS_TRAVEL;
    static const QStringList SYMBOLS_TRICKERY;
    static const QStringList SYMBOLS_VOID;
    static const QStringList SYMBOLS_WAR;
    static const QStringList SYMBOLS_WATER;
    static const QStringList SYMBOLS_WEATHER;
    static const QList<QStringList> SYMBOLS;

    // domains: none (empty) or three names; holySymbol and cultureSource may be absent.
    Religion(const QString& name, const QString& type, const std::optional<QString>& cultureSource,
             const QStringList& domains, const std::optional<QString>& holySymbol, const QString& text,
             Children children = {});

    QString getInfo() const override;
    std::optional<QString> getCultureSource() const { return cultureSource; }
    QStringList getDomains() const { return domains; }
    std::optional<QString> getHolySymbol() const { return holySymbol; }
    QString getName() const { return name; }
    QString getType() const { return type; }
    void setCultureSource(const std::optional<QString>& v) { cultureSource = v; }
    void setDomains(const QStringList& v) { domains = v; }
    void setHolySymbol(const std::optional<QString>& v) { holySymbol = v; }
    void setName(const QString& v) { name = v; }
    void setType(const QString& v) { type = v; }

    // One of the domain's three holy symbols (one draw), or "Domain not found." for an unknown domain.
    static QString getHolySymbol(const QString& domain);

private:
    QString name;
    QString type;
    QStringList domains;
    std::optional<QString> holySymbol;
    std::optional<QString> cultureSource;
};

} // namespace worldbook
