#pragma once
// The world book's window: the tree of entries on the left, the selected entry's page on the right.
#include <QList>
#include <QMainWindow>
#include <QStringList>
#include <memory>
#include <vector>

#include "world/Information.h"

class QTextBrowser;
class QTreeWidget;
class QTreeWidgetItem;

namespace worldbook {

class WorldBookWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit WorldBookWindow(QWidget* parent = nullptr);

    // The tool's start: generates one world and shows it. Returns the process exit code; without
    // name data it reports the cause and returns 1.
    static int main(const QStringList& args);

    // Fills the tree with the top-level entries and everything below them, and shows the window.
    void createAndDisplay(const QList<std::shared_ptr<Information>>& entries);

    QTreeWidget* getTree() const { return tree; }
    QTextBrowser* getEditPane() const { return editPane; }
    // The entry whose page is shown; none before the first selection.
    std::shared_ptr<Information> getCurrentInfo() const { return currentInfo; }
    // The entry a tree item stands for.
    std::shared_ptr<Information> infoOf(const QTreeWidgetItem* item) const;

private:
    void addChildNodes(QTreeWidgetItem* node, const std::shared_ptr<Information>& info);
    QTreeWidgetItem* newNode(const std::shared_ptr<Information>& info);
    void valueChanged(QTreeWidgetItem* selected);

    QTreeWidget* tree = nullptr;
    QTextBrowser* editPane = nullptr;
    std::shared_ptr<Information> currentInfo;
    std::shared_ptr<Information> root;
    // Every entry shown, indexed by the number its tree item carries.
    std::vector<std::shared_ptr<Information>> nodes;
};

} // namespace worldbook
