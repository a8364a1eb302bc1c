/*
 * Holds the religion tables and renders a religion as HTML. DOMAINS names the domains, and SYMBOLS
 * holds one row per domain: its first entry is the domain name and the rest are that domain's
 * symbols. getHolySymbol finds a row by that first entry and draws one of the remaining entries.
 * getInfo writes the domain, holy symbol and culture lines only when each is present.
 */
#include "Religion.h"

#include <algorithm>

#include "compat/IntMath.h"
#include "compat/Random.h"

namespace worldbook {

const QString Religion::TYPE_MONOTHEISM = "Monotheistic";
const QString Religion::TYPE_PANTHEON = "Pantheon";
const QString Religion::TYPE_MYSTICAL = "Mystical";
const QString Religion::TYPE_DEMONSECT = "Demon Sect";

// The names are in the same order as the SYMBOLS rows, and each equals the first entry of one row.
// So getHolySymbol finds a row for every name drawn from this list.
const QStringList Religion::DOMAINS = {"Air", "Animal", "Artifice", "Chaos", "Charm", "Community", "Darkness", "Death", "Destruction", "Earth", "Evil", "Fire", "Glory", "Good", "Healing", "Knowledge", "Law", "Liberation", "Luck", "Madness", "Magic", "Nobility", "Plant", "Protection", "Repose", "Rune", "Scalykind", "Strength", "Sun", "Travel", "Trickery", "Void", "War", "Water", "Weather"};

const QStringList Religion::SYMBOLS_AIR = {"Air", "Eagle", "Smoke", "White Cloud"};
const QStringList Religion::SYMBOLS_ANIMAL = {"Animal", "Tiger", "Elephant", "Bison"};
const QStringList Religion::SYMBOLS_ARTIFICE = {"Artifice", "Eagle", "Smoke", "Cloud"};
const QStringList Religion::SYMBOLS_CHAOS = {"Chaos", "Starfield", "Hammer Smashing Glass", "Flame"};
const QStringList Religion::SYMBOLS_CHARM = {"Charm", "Heart", "Smile", "Locked Lock"};
const QStringList Religion::SYMBOLS_COMMUNITY = {"Community", "Blue Cross", "Small House", "Bundle of Wheat"};
const QStringList Religion::SYMBOLS_DARKNESS = {"Darkness", "Eclipsed Sun (Yellow Ring)", "Unlit Torch", "Unlit Candle"};
const QStringList Religion::SYMBOLS_DEATH = {"Death", "Skull and Crossbones", "Flaming Skull", "Full Skeleton"};
const QStringList Religion::SYMBOLS_DESTRUCTION = {"Destruction", "Hurricane", "Locust", "Volcano"};
const QStringList Religion::SYMBOLS_EARTH = {"Earth", "Snowy Mountain Peak", "Pile of Dirt", "Green and Blue Globe"};
const QStringList Religion::SYMBOLS_EVIL = {"Evil", "Red Skull", "Knife", "Blood Splatter"};
const QStringList Religion::SYMBOLS_FIRE = {"Fire", "Campfire", "Red and Yellow Flame", "Candle"};
const QStringList Religion::SYMBOLS_GLORY = {"Glory", "Clarion", "Large Bell", "Lance"};
const QStringList Religion::SYMBOLS_GOOD = {"Good", "Tear Drops", "White Angel", "Fist with Thumb Raised"};
const QStringList Religion::SYMBOLS_HEALING = {"Healing", "Pillar with Red and White Stripes", "Hand Raised in Benediction", "Red Cross"};
const QStringList Religion::SYMBOLS_KNOWLEDGE = {"Knowledge", "Lamp", "Open Book", "Three Rolled Scrolls in a Pyramid Shape"};
const QStringList Religion::SYMBOLS_LAW = {"Law", "Measuring Scale", "Blind Woman (Cloth Over Eyes)", "Scholar's Cap"};
const QStringList Religion::SYMBOLS_LIBERATION = {"Liberation", "Broken Chain", "Open Lock", "Sickle"};
const QStringList Religion::SYMBOLS_LUCK = {"Luck", "Pair of Dice", "Deck of Cards", "Rabbit's Foot"};
const QStringList Religion::SYMBOLS_MADNESS = {"Madness", "Mask with Laughing Smile", "Pair of Red Eyes", "Hand with Fingers Cut Off"};
const QStringList Religion::SYMBOLS_MAGIC = {"Magic", "Lightning Bolt", "Scroll with top and Bottom Partially Rolled", "Streaking Comet"};
const QStringList Religion::SYMBOLS_NOBILITY = {"Nobility", "Castle", "Crown", "Jeweled Sceptre"};
const QStringList Religion::SYMBOLS_PLANT = {"Plant", "Yellow Rose", "Oak Tree", "Blue Lily"};
const QStringList Religion::SYMBOLS_PROTECTION = {"Protection", "Shield", "Blue Circle with White Dot in Center", "Stone Tower"};
const QStringList Religion::SYMBOLS_REPOSE = {"Repose", "Mummy", "Hands with Palms Touching", "Coffin"};
const QStringList Religion::SYMBOLS_RUNE = {"Rune", "Quill", "Chisel", "Stone Tablet"};
const QStringList Religion::SYMBOLS_SCALYKIND = {"Scalykind", "Snake's Scales", "Lizard's Tail", "Dragon Head"};
const QStringList Religion::SYMBOLS_STRENGTH = {"Strength", "Arm with Elbow at 90 Degrees", "Fist Enclosed by Palm", "Warhammer"};
const QStringList Religion::SYMBOLS_SUN = {"Sun", "Sun with Face", "Yellow Circle with White Crescent Moon in Rightmost Part", "Sun Surrounded by Stars"};
const QStringList Religion::SYMBOLS_TRAVEL = {"Travel", "Pair of Sandals", "Chariot", "Horse Running"};
const QStringList Religion::SYMBOLS_TRICKERY = {"Trickery", "Wooden Horse", "Die with 3 Sides Showing, all 6's", "Jester's Hat"};
const QStringList Religion::SYMBOLS_VOID = {"Void", "Starfield", "Black Circle", "Eyes without Irises or Pupils"};
const QStringList Religion::SYMBOLS_WAR = {"War", "Crossed Swords", "Catapult", "Drums"};
const QStringList Religion::SYMBOLS_WATER = {"Water", "Fountain", "River", "Octopus"};
const QStringList Religion::SYMBOLS_WEATHER = {"Weather", "Silver Cloud", "Rain Drops", "Cloud"};

// SYMBOLS copies the rows defined above it. They are defined earlier in this same translation
// unit, so they are already built when this list is initialised.
const QList<QStringList> Religion::SYMBOLS = {
    SYMBOLS_AIR,
    SYMBOLS_ANIMAL,
    SYMBOLS_ARTIFICE,
    SYMBOLS_CHAOS,
    SYMBOLS_CHARM,
    SYMBOLS_COMMUNITY,
    SYMBOLS_DARKNESS,
    SYMBOLS_DEATH,
    SYMBOLS_DESTRUCTION,
    SYMBOLS_EARTH,
    SYMBOLS_EVIL,
    SYMBOLS_FIRE,
    SYMBOLS_GLORY,
    SYMBOLS_GOOD,
    SYMBOLS_HEALING,
    SYMBOLS_KNOWLEDGE,
    SYMBOLS_LAW,
    SYMBOLS_LIBERATION,
    SYMBOLS_LUCK,
    SYMBOLS_MADNESS,
    SYMBOLS_MAGIC,
    SYMBOLS_NOBILITY,
    SYMBOLS_PLANT,
    SYMBOLS_PROTECTION,
    SYMBOLS_REPOSE,
    SYMBOLS_RUNE,
    SYMBOLS_SCALYKIND,
    SYMBOLS_STRENGTH,
    SYMBOLS_SUN,
    SYMBOLS_TRAVEL,
    SYMBOLS_TRICKERY,
    SYMBOLS_VOID,
    SYMBOLS_WAR,
    SYMBOLS_WATER,
    SYMBOLS_WEATHER,
};

// The name also goes to Information as its title. The own fields are filled through the setters,
// so the constructor stores exactly what the setters would.
Religion::Religion(const QString& name, const QString& type, const std::optional<QString>& cultureSource,
                   const QStringList& domains, const std::optional<QString>& holySymbol, const QString& text,
                   Children children)
    : Information(name, text, std::move(children))
{
    setName(name);
    setType(type);
    setCultureSource(cultureSource);
    setDomains(domains);
    setHolySymbol(holySymbol);
}

QString Religion::getInfo() const
{
    QString s = "<h2>" + name + " (" + type + ")</h2>\n<ul>\n";
    if (!domains.isEmpty()) {
        s += "<li>Domains: ";
        // All domains but the last are joined with ", ", then "and" precedes the last. Air, Fire,
        // Luck gives "Air, Fire, and Luck", and a single domain Air gives "and Air".
        for (qsizetype i = 0; i + 1 < domains.size(); ++i)
            s += domains[i] + ", ";
        s += "and " + domains.last() + "</li>\n";
    }
    // A pantheon parent is built with no domains and no symbol, so it shows only its heading and
    // culture line.
    if (holySymbol)
        s += "<li>Holy Symbol: " + *holySymbol + "</li>\n";
    if (cultureSource)
        s += "<li>From the " + *cultureSource + " culture.</li>\n";
    return s + "</ul>";
}

QString Religion::getHolySymbol(const QString& domain)
{
    // A linear search compares each row's first entry, the domain name, with the argument; the
    // match is exact and case-sensitive.
    const auto row = std::find_if(SYMBOLS.begin(), SYMBOLS.end(), [&](const QStringList& r) { return r[0] == domain; });
    // Every DOMAINS name has a row, so the generators, which draw domains from DOMAINS, never
    // receive this text.
    if (row == SYMBOLS.end())
        return "Domain not found.";
    const double r = compat::mathRandom();
    // A draw of exactly 0 would land on entry 0, the domain's own name: it counts as the first symbol.
    const int i = std::max(1, compat::jtrunc(row->size() * r - 1) + 1);
    return (*row)[i];
}

} // namespace worldbook
