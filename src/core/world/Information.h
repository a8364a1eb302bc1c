#pragma once
// One entry of the world book's tree: its label, a free text, and the entries below it.
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace worldbook {

class Information {
public:
    using Children = std::vector<std::shared_ptr<Information>>;

    Information(const QString& title, const QString& text, Children children = {});
    virtual ~Information() = default;

    // The label in the tree.
    virtual QString toString() const { return title; }
    virtual void addChild(std::shared_ptr<Information> child);
    // The page shown when the entry is selected: HTML text for the records, the title for a plain entry.
    virtual QString getInfo() const { return title; }
    virtual QString getText() const { return text; }
    virtual QString getTitle() const { return title; }
    virtual void setText(const QString& v) { text = v; }
    virtual void setTitle(const QString& v) { title = v; }

    const Children& getChildren() const { return children; }

protected:
    // A name list line: the opening, the entries separated by ", ", "and " before the last of two or more.
    static QString nameList(const QString& opening, const QStringList& names);

    QString title;
    QString text;
    Children children;
};

} // namespace worldbook
