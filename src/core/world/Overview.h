#pragma once
// An overview entry listing the world's races. The generator makes none; it is kept for hand-built books.
#include <QList>
#include <optional>

#include "world/Information.h"
#include "world/Race.h"

namespace worldbook {

class Overview : public Information {
public:
    // Without races the seven standard ones are taken.
    Overview(const QString& title, const QString& text, Children children,
             const std::optional<QList<Race>>& races = std::nullopt);

    QString getInfo() const override;
    static QList<Race> genRaces();
    QList<Race> getRaces() const { return races; }
    void setRaces(const QList<Race>& v) { races = v; }

private:
    QList<Race> races;
};

} // namespace worldbook
