// The world book's window: the tree of a generated world and the page of the selected entry.
#include <gtest/gtest.h>

#include <QApplication>
#include <QSplitter>
#include <QTest>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTreeWidget>

#include "TestSupport.h"
#include "compat/Random.h"
#include "world/WorldBook.h"
#include "world/WorldBookWindow.h"

using testsupport::RandomGuard;
using namespace worldbook;

namespace {

int countEntries(const std::shared_ptr<Information>& info)
{
    int n = 1;
    for (const auto& c : info->getChildren())
        n += countEntries(c);
    return n;
}

int countItems(QTreeWidgetItem* item)
{
    int n = 1;
    for (int i = 0; i < item->childCount(); ++i)
        n += countItems(item->child(i));
    return n;
}

QTreeWidgetItem* findItem(QTreeWidget* tree, const std::function<bool(const Information&)>& match,
                          const WorldBookWindow& window)
{
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if (match(*window.infoOf(*it)))
            return *it;
    return nullptr;
}

} // namespace

TEST(WorldBookWindow, ShowsTheWorldAsATreeAndTheSelectedPage)
{
    RandomGuard guard(std::make_shared<compat::SeededRandom>(3));
    WorldBook book;
    const auto entries = book.generateAllInfo();

    WorldBookWindow window;
    window.createAndDisplay(entries);
    EXPECT_EQ(window.windowTitle(), "World Book");
    EXPECT_EQ(window.size(), QSize(600, 400));
    EXPECT_TRUE(window.isVisible());
    // The tree stands left of the page in one split pane.
    auto* split = qobject_cast<QSplitter*>(window.centralWidget());
    ASSERT_TRUE(split);
    EXPECT_EQ(split->orientation(), Qt::Horizontal);
    EXPECT_EQ(split->widget(0), window.getTree());
    EXPECT_EQ(split->widget(1), window.getEditPane());

    // The root is hidden: the five entries are the top level, and every record has its node, depth first.
    QTreeWidget* tree = window.getTree();
    ASSERT_EQ(tree->topLevelItemCount(), 5);
    int entryCount = 0, itemCount = 0;
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(tree->topLevelItem(i)->text(0), entries[i]->toString());
        entryCount += countEntries(entries[i]);
        itemCount += countItems(tree->topLevelItem(i));
    }
    EXPECT_EQ(itemCount, entryCount);
    QTreeWidgetItem* nations = tree->topLevelItem(1);
    for (int i = 0; i < nations->childCount(); ++i)
        EXPECT_EQ(nations->child(i)->text(0), entries[1]->getChildren()[i]->toString());

    EXPECT_FALSE(window.getCurrentInfo());
    EXPECT_TRUE(window.getEditPane()->toPlainText().isEmpty());

    tree->setCurrentItem(tree->topLevelItem(0));
    EXPECT_EQ(window.getCurrentInfo(), entries[0]);
    EXPECT_EQ(window.getEditPane()->toPlainText(), "Intro");
    tree->setCurrentItem(tree->topLevelItem(4));
    EXPECT_EQ(window.getEditPane()->toPlainText(), "Timelines");

    tree->setCurrentItem(nations->child(0));
    EXPECT_EQ(window.getCurrentInfo(), entries[1]->getChildren()[0]);
    const QString page = window.getEditPane()->toPlainText();
    EXPECT_TRUE(page.startsWith(entries[1]->getChildren()[0]->getTitle())) << page.toStdString();
    EXPECT_TRUE(page.contains("Government: ")) << page.toStdString();

    // A god sits below its pantheon and shows its own page.
    QTreeWidgetItem* god = findItem(
        tree,
        [](const Information& i) {
            auto r = dynamic_cast<const Religion*>(&i);
            return r && r->getType() == "Pantheon" && !r->getCultureSource();
        },
        window);
    ASSERT_TRUE(god);
    EXPECT_TRUE(window.infoOf(god->parent())->getTitle().startsWith("Pantheon w/"));
    tree->setCurrentItem(god);
    EXPECT_TRUE(window.getEditPane()->toPlainText().contains("Holy Symbol: "));

    // Clearing the selection keeps the last page.
    tree->setCurrentItem(nullptr);
    EXPECT_EQ(window.getCurrentInfo(), window.infoOf(god));
    EXPECT_TRUE(window.getEditPane()->toPlainText().contains("Holy Symbol: "));
}

// Shown and active, the window gives the tree the focus, and the toolkit makes the first entry the
// tree's current one; the page stays empty until the user chooses an entry.
TEST(WorldBookWindow, OpensWithAnEmptyPageUntilAnEntryIsChosen)
{
    RandomGuard guard(std::make_shared<compat::SeededRandom>(5));
    WorldBook book;
    const auto entries = book.generateAllInfo();

    WorldBookWindow window;
    window.createAndDisplay(entries);
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QApplication::processEvents();
    QTreeWidget* tree = window.getTree();
    ASSERT_TRUE(tree->hasFocus());
    EXPECT_TRUE(tree->selectedItems().isEmpty());
    EXPECT_FALSE(window.getCurrentInfo());
    EXPECT_TRUE(window.getEditPane()->toPlainText().isEmpty()) << window.getEditPane()->toPlainText().toStdString();

    // A click on the first entry chooses it even though it is already the current one.
    const auto click = [tree](QTreeWidgetItem* item) {
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(item).center());
    };
    click(tree->topLevelItem(0));
    EXPECT_EQ(window.getCurrentInfo(), entries[0]);
    EXPECT_EQ(window.getEditPane()->toPlainText(), "Intro");
    click(tree->topLevelItem(4));
    EXPECT_EQ(window.getCurrentInfo(), entries[4]);
    EXPECT_EQ(window.getEditPane()->toPlainText(), "Timelines");
    // The arrow keys choose the entry they move to.
    QTest::keyClick(tree, Qt::Key_Up);
    EXPECT_EQ(window.getCurrentInfo(), entries[3]);
    QTextDocument page;
    page.setHtml(entries[3]->getInfo());
    EXPECT_EQ(window.getEditPane()->toPlainText(), page.toPlainText());
}
