/*
 * Shows a generated world as a tree of entries beside the HTML page of the selected one. main sets
 * the wheel guard and style and generates all entries, then createAndDisplay builds the tree. Each
 * tree item carries an index into nodes, which infoOf maps back to its entry; the selection
 * handler then shows that entry's page. The tree and nodes are rebuilt together, so every stored
 * index stays valid until the next createAndDisplay.
 */
#include "WorldBookWindow.h"

#include <QApplication>
#include <QHeaderView>
#include <QMessageBox>
#include <QSplitter>
#include <QStyleFactory>
#include <QTextBrowser>
#include <QTreeWidget>
#include <cstdio>

#include "util/ScrollWheelGuard.h"
#include "world/WorldBook.h"

namespace worldbook {

namespace {
// The item data role holding the item's index into nodes.
constexpr int NODE_ROLE = Qt::UserRole + 1;
}

WorldBookWindow::WorldBookWindow(QWidget* parent) : QMainWindow(parent)
{
    setWindowTitle("World Book");
    tree = new QTreeWidget;
    tree->setHeaderHidden(true);
    tree->setColumnCount(1);
    editPane = new QTextBrowser;
    editPane->setOpenLinks(false);
    auto* split = new QSplitter(Qt::Horizontal);
    split->addWidget(tree);
    split->addWidget(editPane);
    split->setStretchFactor(1, 1);
    setCentralWidget(split);
    // The page follows the selection, not the current item: the tree makes its first entry current
    // as soon as it takes the focus, before the user has chosen anything.
    connect(tree, &QTreeWidget::itemSelectionChanged, this, [this] {
        const QList<QTreeWidgetItem*> selected = tree->selectedItems();
        // With several items selected, the last one's page is shown.
        if (!selected.isEmpty())
            valueChanged(selected.last());
    });
}

void WorldBookWindow::createAndDisplay(const QList<std::shared_ptr<Information>>& entries)
{
    // Clearing the tree and nodes together keeps item indexes in step with nodes; dropping
    // currentInfo leaves no stale page.
    tree->clear();
    nodes.clear();
    currentInfo.reset();
    editPane->clear();
    // root gathers the top-level entries as children but has no tree item of its own.
    root = std::make_shared<Information>("root", "");
    for (const std::shared_ptr<Information>& entry : entries) {
        root->addChild(entry);
        QTreeWidgetItem* child = newNode(entry);
        tree->addTopLevelItem(child);
        addChildNodes(child, entry);
    }
    resize(600, 400);
    show();
}

QTreeWidgetItem* WorldBookWindow::newNode(const std::shared_ptr<Information>& info)
{
    auto* item = new QTreeWidgetItem(QStringList{info->toString()});
    // The index is the entry's position in nodes before the push, so the third node made carries
    // 2.
    item->setData(0, NODE_ROLE, static_cast<qulonglong>(nodes.size()));
    nodes.push_back(info);
    return item;
}

void WorldBookWindow::addChildNodes(QTreeWidgetItem* node, const std::shared_ptr<Information>& info)
{
    for (const std::shared_ptr<Information>& child : info->getChildren()) {
        QTreeWidgetItem* item = newNode(child);
        node->addChild(item);
        // Depth-first, so nodes is numbered in pre-order: a parent, then all its descendants, then
        // its next sibling.
        addChildNodes(item, child);
    }
}

std::shared_ptr<Information> WorldBookWindow::infoOf(const QTreeWidgetItem* item) const
{
    if (!item)
        return nullptr;
    bool ok = false;
    const qulonglong i = item->data(0, NODE_ROLE).toULongLong(&ok);
    // An item lacking the role, or with an index past the end of nodes, yields null, which
    // valueChanged ignores.
    return ok && i < nodes.size() ? nodes[i] : nullptr;
}

void WorldBookWindow::valueChanged(QTreeWidgetItem* selected)
{
    const std::shared_ptr<Information> info = infoOf(selected);
    if (!info)
        return;
    currentInfo = info;
    editPane->setHtml(info->getInfo());
}

int WorldBookWindow::main(const QStringList&)
{
    ::util::ScrollWheelGuard::install();
    if (QStyle* style = QStyleFactory::create("Fusion"))
        QApplication::setStyle(style);
    else
        std::printf("Nimbus look and feel not found.\n");

    QList<std::shared_ptr<Information>> entries;
    try {
        WorldBook book;
        // If generation throws, no window is built and the catch below ends the tool.
        entries = book.generateAllInfo();
    } catch (const std::exception& e) {
        // Without name data every name would be empty: say why and stop.
        std::fprintf(stderr, "World Book: %s\n", e.what());
        QMessageBox::critical(nullptr, "World Book",
                              "The world book's name data could not be loaded, so no world can be made.\n\n"
                                  + QString::fromStdString(e.what()));
        return 1;
    }
    WorldBookWindow window;
    window.createAndDisplay(entries);
    // Runs the event loop until the window closes; its result becomes the exit code.
    return QApplication::exec();
}

} // namespace worldbook
