#pragma once
// The world book's generator: invents nations, cultures and religions with names built from the
// syllable tables of the name data. The window that shows the result lives in the widget layer.
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

#include "compat/Properties.h"
#include "world/Culture.h"
#include "world/Information.h"
#include "world/NameDataException.h"
#include "world/Nation.h"
#include "world/Religion.h"

namespace worldbook {

class WorldBook {
public:
    static const QString VERSION;
    // The packaged name data.
    static const QString NAME_DATA_RESOURCE;
    // The language names of the name data last loaded, in file order.
    static QStringList NAME_TYPES;

    // Loads the packaged name data; throws NameDataException when it is missing or faulty.
    WorldBook();
    // Loads the name data from the given file or resource path.
    explicit WorldBook(const QString& nameDataPath);
    // Takes name data already read.
    explicit WorldBook(const compat::Properties& props);

    // The top-level entries: "Intro", "Nations", "Cultures", "Religions", "Timelines".
    QList<std::shared_ptr<Information>> generateAllInfo();
    std::shared_ptr<Information> generateNations(int n);
    // A new culture, not yet added to the world's cultures.
    std::shared_ptr<Culture> generateCulture();
    std::shared_ptr<Information> generateReligions(int n);
    std::shared_ptr<Religion> generateReligion();
    std::shared_ptr<Religion> generateReligionPantheon(const QString& language, const QString& cultureName);
    std::shared_ptr<Religion> generateReligionMonotheistic(const QString& language, const QString& cultureName);
    std::shared_ptr<Religion> generateReligionDemonSect(const QString& language, const QString& cultureName);
    std::shared_ptr<Religion> generateReligionSpiritual(const QString& language, const QString& cultureName);
    std::shared_ptr<Religion> generateReligionPantheonGod(const QString& language, const QString& cultureName);
    // Three different domain names.
    QStringList generate3Domains();

    // A name in the language (an empty language: one picked at random); place names use the place rules.
    QString getName(const QString& language, bool place = false);
    // Throws NameDataException when the language's rules name data that is not there or would build
    // a name longer than 200 characters.
    QString getNameDynamic(const QString& language, bool place);

    // Every culture invented so far, in creation order.
    const std::vector<std::shared_ptr<Culture>>& getCultures() const { return cultures; }
    const compat::Properties& getProps() const { return props; }

private:
    static compat::Properties readNameData(const QString& path);
    // Checks that every language's names can be built, then fills NAME_TYPES.
    void loadNameData();
    std::shared_ptr<Religion> generateReligionSingle(const QString& type, const QString& cultureName,
                                                     const QString& language);
    // A pick from k: one draw times k, the fraction dropped.
    static int pick(qsizetype k);
    static int rollDice(int count, int sides);

    std::vector<std::shared_ptr<Culture>> cultures;
    compat::Properties props;
};

} // namespace worldbook
