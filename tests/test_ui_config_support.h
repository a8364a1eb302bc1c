#pragma once
// The Configure windows' fixture: packaged tables, a prompter that also answers option questions,
// and a small city in its editor window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <deque>
#include <memory>
#include <vector>

#include "model/Line.h"
#include "model/LineSetting.h"
#include "model/MapData.h"
#include "model/MapItem.h"
#include "model/MapItemSetting.h"
#include "model/Point.h"
#include "model/TableLoader.h"
#include "model/TextSetting.h"
#include "model/TextureSetting.h"
#include "dialogs/config/SettingsUI.h"
#include "test_ui_city_window.h"
#include "test_ui_shell_support.h"

using namespace mapgen;
using model::LineSetting;
using model::MapItemSetting;
using model::TextSetting;
using model::TextureSetting;

namespace {

// The scripted prompter, also answering option questions (Import's Yes / No / Cancel).
class ConfigPrompter : public shelltest::ScriptedPrompter {
public:
    std::deque<int> options;
    int askOption(QWidget*, Kind kind, const QString& title, const QString& text, const QStringList&, int) override
    {
        asked.push_back({QStringLiteral("option"), kind, title, text, {}});
        if (options.empty())
            return 2;
        const int o = options.front();
        options.pop_front();
        return o;
    }
    // The boxes shown (file choosers left out).
    std::vector<shelltest::Asked> boxes() const
    {
        std::vector<shelltest::Asked> out;
        for (const auto& a : asked)
            if (a.kind != QLatin1String("open") && a.kind != QLatin1String("folder") && a.kind != QLatin1String("save"))
                out.push_back(a);
        return out;
    }
    QStringList titles() const
    {
        QStringList out;
        for (const auto& a : boxes())
            out << a.title;
        return out;
    }
};

void resetTables()
{
    TextureSetting::resetForTests();
    TextSetting::resetForTests();
    LineSetting::resetForTests();
    MapItemSetting::resetForTests();
}

// A city of 20 x 16 cells of 20 x 18 pixels in its editor window.
struct CityWindow : cityui::CityWindow {
    CityWindow()
        : cityui::CityWindow(smallCity())
    {
    }
    static std::shared_ptr<MapData> smallCity()
    {
        auto doc = std::make_shared<MapData>(20, 16, QString());
        doc->setHexWidth(20);
        doc->setHexHeight(18);
        return doc;
    }
};

// Packaged tables, a scripted prompter, and everything put back afterwards.
class Config : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetTables();
        Sketcher::resetForTests();
        Prompter::setInstance(prompter);
        ASSERT_TRUE(model::TableLoader::setupTextures());
        ASSERT_TRUE(model::TableLoader::setupLineStyles());
        ASSERT_TRUE(model::TableLoader::setupTextStyles());
        ASSERT_TRUE(model::TableLoader::setupMapItems());
        ASSERT_TRUE(dir.isValid());
    }
    void TearDown() override
    {
        Prompter::setInstance(nullptr);
        Sketcher::resetForTests();
        resetTables();
        QApplication::processEvents();
    }
    // Shows a dialog's panel in a window of its own, as the canvas does.
    template <typename Ui>
    std::unique_ptr<QWidget> show(Ui* ui, MapPanel* canvas = nullptr)
    {
        ui->setMapPanel(canvas);
        std::unique_ptr<QWidget> window(ui->getPanel());
        window->show();
        return window;
    }
    QString writeFile(const QString& name, const QByteArray& bytes)
    {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    }
    static QByteArray readFile(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    int rowOf(const SettingsUI& ui, const QString& key)
    {
        for (int i = 0; i < ui.rowCount(); ++i)
            if (ui.getKeyFields()[i]->text() == key)
                return i;
        ADD_FAILURE() << "no row " << key.toStdString();
        return -1;
    }

    std::shared_ptr<ConfigPrompter> prompter = std::make_shared<ConfigPrompter>();
    QTemporaryDir dir;
};

} // namespace
