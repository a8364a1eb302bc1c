// The number and key fields of the dialogs and panels: real fields keep what was typed or read,
// so that a table applied without an edit is written back as it was read, and the table
// dialogs' key check covers every row.
#include <gtest/gtest.h>

#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPushButton>
#include <functional>

#include "compat/NumberText.h"
#include "compat/Properties.h"
#include "dialogs/config/LineSettingsUI.h"
#include "dialogs/config/MapItemSettingsUI.h"
#include "dialogs/config/TextSettingsUI.h"
#include "dialogs/config/TextureSettingsUI.h"
#include "panels/SettingsBar.h"
#include "panels/ShowHidePanel.h"
#include "util/ButtonGroupWithListener.h"
#include "util/RealSpinner.h"
#include "util/RotationChooser.h"
#include "test_ui_config_support.h"
#include "test_ui_real_fields.h"

namespace {

// One table dialog under test: a name used only in the failure trace, a factory that builds a
// fresh dialog, and a reader that returns the stored table as text so the test can compare it
// before and after a refused apply.
struct Dialog {
    const char* word;
    std::function<SettingsUI*()> make;
    std::function<QString()> table;
};

const std::vector<Dialog>& dialogs()
{
    // This is a function-local static, so the list is built once on first call. The table readers
    // are lambdas, so each call reads the settings as they stand at that moment. The map items
    // reader calls getSettingsAsString where the others call settingsToString.
    static const std::vector<Dialog> all = {
        {"line styles", [] { return new LineSettingsUI; }, [] { return LineSetting::settingsToString(); }},
        {"text styles", [] { return new TextSettingsUI; }, [] { return TextSetting::settingsToString(); }},
        {"textures", [] { return new TextureSettingsUI(TextureSetting::TEXTURES()); },
         [] { return TextureSetting::settingsToString(); }},
        {"map items", [] { return new MapItemSettingsUI; }, [] { return MapItemSetting::getSettingsAsString(); }},
    };
    return all;
}

// A settings text's lines in sorted order: the dialogs write a row's attributes in their own order.
std::string sameLines(const QString& text)
{
    // When the text ends with a newline, the split leaves a trailing empty element. Sorting moves
    // it to the front in both texts, so they still compare equal. For example, "b=1\na=2\n"
    // becomes "", "a=2", "b=1".
    QStringList lines = text.split(QLatin1Char('\n'));
    lines.sort();
    return lines.join(QLatin1Char('\n')).toStdString();
}

} // namespace

// 12.75, 0.3, 17.1, 2.25 and 12.3 all need more than the one decimal a default double spin box
// shows. For example, 12.75 would come back as 12.8.
TEST_F(Config, SizesReadFromATableAreShownAndWrittenBackAsRead)
{
    // Values that one decimal would round: each must come back exactly, and Apply & Close without
    // an edit must leave the table as it was read.
    TextSetting::parseSettings(compat::Properties::fromText(QStringLiteral(
                                   "textsettings=fine\tcoarse\n"
                                   "fine.tags=\nfine.color=-16777216\nfine.outline-color=-1\nfine.style=0\n"
                                   "fine.size=12.75\nfine.outline-size=0.3\nfine.fontname=Arial\n"
                                   "coarse.tags=\ncoarse.color=-16777216\ncoarse.outline-color=-1\ncoarse.style=1\n"
                                   "coarse.size=17.1\ncoarse.outline-size=2.25\ncoarse.fontname=Arial\n")),
                               true);
    LineSetting::parseSettings(compat::Properties::fromText(QStringLiteral(
                                   "linesettings=thin\twide\n"
                                   "thin.tags=road\nthin.color=-16777216\nthin.style=SOLID\nthin.width=2.25\n"
                                   "thin.texture=\n"
                                   "wide.tags=wall\nwide.color=-16777216\nwide.style=SOLID\nwide.width=12.3\n"
                                   "wide.texture=\n")),
                               true);
    // These snapshots are later compared verbatim, not line-sorted. The save must therefore keep
    // the order of rows and attributes as well as the values.
    const QString texts = TextSetting::settingsToString();
    const QString lines = LineSetting::settingsToString();
    // These are preconditions on the parser and serializer alone. If they already lose a digit,
    // the dialog checks below would fail for the wrong reason.
    ASSERT_TRUE(texts.contains(QStringLiteral("fine.size=12.75\n"))) << texts.toStdString();
    ASSERT_TRUE(lines.contains(QStringLiteral("thin.width=2.25\n"))) << lines.toStdString();

    auto* textUi = new TextSettingsUI;
    auto textWindow = show(textUi);
    EXPECT_EQ(textUi->getSizeSpinners()[0]->text(), QStringLiteral("12.75"));
    EXPECT_EQ(textUi->getOutlineSizeSpinners()[0]->text(), QStringLiteral("0.3"));
    EXPECT_EQ(textUi->getSizeSpinners()[1]->text(), QStringLiteral("17.1"));
    // The dialog's own export may order a row's attributes differently, so only the sorted lines
    // are compared here.
    EXPECT_EQ(sameLines(textUi->getSettingsAsString()), sameLines(texts));
    // Clicking save applies and closes the window. The check after it confirms the window is
    // hidden, not just that the table changed.
    textUi->getSaveButton()->click();
    EXPECT_FALSE(textWindow->isVisible());
    EXPECT_EQ(TextSetting::settingsToString().toStdString(), texts.toStdString());

    auto* lineUi = new LineSettingsUI;
    auto lineWindow = show(lineUi);
    EXPECT_EQ(lineUi->getWidthSpinners()[1]->text(), QStringLiteral("12.3"));
    EXPECT_EQ(sameLines(lineUi->getSettingsAsString()), sameLines(lines));
    lineUi->getSaveButton()->click();
    EXPECT_FALSE(lineWindow->isVisible());
    EXPECT_EQ(LineSetting::settingsToString().toStdString(), lines.toStdString());
    // No prompt may appear during either apply. A refused or warned save would show up here.
    EXPECT_TRUE(prompter->asked.empty());
}

TEST_F(Config, RealFieldsKeepWhatIsTypedAndStepByHalves)
{
    auto* textUi = new TextSettingsUI;
    auto textWindow = show(textUi);
    // The helper returns how many real fields it exercised. The text dialog must have two per row
    // and the line dialog one per row, so a row whose field was skipped is caught.
    EXPECT_EQ(realfields::expectTypedValuesKept(textWindow.get(), "text styles"), 2 * textUi->rowCount());

    auto* lineUi = new LineSettingsUI;
    auto lineWindow = show(lineUi);
    EXPECT_EQ(realfields::expectTypedValuesKept(lineWindow.get(), "line styles"), lineUi->rowCount());
    // A width typed as 2.25 is exported as typed; the arrows still step by halves from it.
    const int road = rowOf(*lineUi, QStringLiteral("road"));
    // The row keyed "road" is the one whose export line must read "road.width=...".
    QDoubleSpinBox* width = lineUi->getWidthSpinners()[road];
    realfields::typeInto(width, QStringLiteral("2.25"));
    EXPECT_TRUE(lineUi->getSettingsAsString().contains(QStringLiteral("road.width=2.25\n")));
    // Stepping starts from the typed 2.25, not from a value snapped to the step grid. One step of
    // 0.5 gives 2.75, not 2.5 or 3.0.
    width->stepBy(1);
    EXPECT_EQ(width->text(), QStringLiteral("2.75"));
    EXPECT_DOUBLE_EQ(width->singleStep(), 0.5);
    lineUi->getSaveButton()->click();
    // getWidth returns a float, hence the float comparison. After save, the stored line setting
    // holds the stepped value.
    EXPECT_FLOAT_EQ(LineSetting::LINE_SETTINGS().get(QStringLiteral("road"))->getWidth(), 2.75f);
}

TEST_F(Config, EveryRowsKeyIsCheckedForBlanksAlsoOneToBeRemoved)
{
    // Each dialog is tried with two keys: one containing a space and one containing '='. The check
    // must refuse both.
    for (const Dialog& d : dialogs()) {
        for (const QString& bad : {QStringLiteral("shipping route"), QStringLiteral("shipping=route")}) {
            SCOPED_TRACE(std::string(d.word) + " / " + bad.toStdString());
            const QString before = d.table();
            // Prompts are cleared so the counts below cover only this dialog and key.
            prompter->asked.clear();
            SettingsUI* ui = d.make();
            auto window = show(ui);
            // Row 1 is edited below, so at least two rows must exist.
            ASSERT_GT(ui->rowCount(), 1);
            ui->getKeyFields()[1]->setText(bad);
            ui->getRemoveButtons()[1]->click();
            // The button's text changing to the to-be-removed label proves the row is marked. The
            // key check must still look at it.
            ASSERT_EQ(ui->getRemoveButtons()[1]->text(), SettingsUI::toBeRemovedText());

            ui->getSaveButton()->click();
            auto boxes = prompter->boxes();
            // Exactly one box must appear. The joined titles are streamed so that any extra
            // prompts are named when this fails.
            ASSERT_EQ(boxes.size(), 1u) << prompter->titles().join(',').toStdString();
            EXPECT_EQ(boxes[0].title, QStringLiteral("No Spaces in Keys"));
            // checkBlanks builds the expected wording. Its second argument is false here for the
            // apply wording and true below for the export wording, and both share one title.
            EXPECT_EQ(boxes[0].text, SettingsUI::checkBlanks({bad}, false)->text);
            EXPECT_TRUE(window->isVisible()) << "a refused apply keeps the window open";
            // The refused apply stored nothing, not even the removal of the marked row.
            EXPECT_EQ(d.table(), before);

            // Export refuses it too, with its own wording, before any file chooser.
            prompter->asked.clear();
            ui->getSaveSettingsButton()->click();
            // A single message and nothing else proves the export stops before any file chooser is
            // asked for.
            ASSERT_EQ(prompter->asked.size(), 1u);
            EXPECT_EQ(prompter->asked[0].title, QStringLiteral("No Spaces in Keys"));
            EXPECT_EQ(prompter->asked[0].text, SettingsUI::checkBlanks({bad}, true)->text);
            EXPECT_EQ(prompter->asked[0].kind, QStringLiteral("message"));
        }
    }
}

TEST(RealSpinnerTest, StepsAddInDecimalAndTellOneChange)
{
    // From typed text not yet taken, an arrow steps once and the box tells one change.
    util::RealSpinner box(4.0, 1.0, 10.0, 0.5);
    // With keyboard tracking off, typed text is not taken as the value keystroke by keystroke. The
    // step must first take the pending 4.25 and then add 0.5, so only 4.75 is signalled, not 4.25
    // as well.
    box.setKeyboardTracking(false);
    QList<double> told;
    QObject::connect(&box, &QDoubleSpinBox::valueChanged, [&](double v) { told << v; });
    box.selectAll();
    QTest::keyClicks(&box, QStringLiteral("4.25"));
    box.stepBy(1);
    EXPECT_EQ(told, QList<double>{4.75});
    EXPECT_EQ(box.text(), QStringLiteral("4.75"));
    // 4.75 + 20 × 0.5 = 14.75, which is clamped to the maximum of 10. The text keeps one decimal
    // and reads "10.0".
    box.stepBy(20);
    EXPECT_EQ(box.value(), 10.0) << "the range still bounds the steps";
    EXPECT_EQ(box.text(), QStringLiteral("10.0"));

    struct Case {
        double start, step;
        int steps;
        const char* shown;
    };
    // Each case would drift in plain binary addition: 0.1 added three times is not exactly 0.3 as
    // a double. The spinner must land on the decimal result. 1.05 + 0.5 keeps two decimals (1.55),
    // and 99.95 − 3 × 0.5 = 98.45.
    for (const Case& c : {Case{0.0, 0.1, 3, "0.3"}, Case{0.2, 0.2, 5, "1.2"}, Case{4.0, 0.2, 7, "5.4"},
                          Case{1.05, 0.5, 1, "1.55"}, Case{99.95, 0.5, -3, "98.45"}}) {
        util::RealSpinner s(c.start, 0.0, 100.0, c.step);
        // Steps are taken one at a time so each step's rounding is exercised, not one jump of
        // several steps.
        for (int i = 0; i < std::abs(c.steps); ++i)
            s.stepBy(c.steps > 0 ? 1 : -1);
        EXPECT_EQ(s.text().toStdString(), c.shown) << c.start << " + " << c.steps << " x " << c.step;
        // The value must equal the shown text parsed back, so text and value never disagree.
        EXPECT_EQ(s.value(), QString::fromLatin1(c.shown).toDouble());
    }
}

TEST(RealSpinnerTest, A32BitValueShowsAsWrittenAndComesBackTheSame)
{
    // A float such as 12.3f widens to a double with many extra digits. fromFloat must keep it so
    // that casting back gives the same float while the text matches compat::floatToString of it.
    for (const float v : {12.3f, 0.3f, 17.1f, 12.75f, 1.0e-3f, 99.99f}) {
        util::RealSpinner box(util::RealSpinner::fromFloat(v), 0.0, 100.0, 0.5);
        EXPECT_EQ(static_cast<float>(box.value()), v);
        EXPECT_EQ(box.text(), QString(compat::floatToString(v)));
    }
    // 52 × 70.67307281494141 = 3674.999786…, and dividing by 300 gives about 12.2499993. Six
    // significant digits round that to 12.2500, which compares equal to 12.25.
    EXPECT_EQ(util::RealSpinner::toDigits(52 * 70.67307281494141 / 300.0, 6), 12.25);
}

TEST(RealSpinnerTest, SettingsBarAndRotationChooserKeepWhatIsTyped)
{
    util::ButtonGroupWithListener group;
    QWidget window;
    SettingsBar bar(SettingsBar::HEX, &group, &window, 44, 40, new ShowHidePanel);
    // With no typed value, the underlay width spinner shows 100.0.
    EXPECT_EQ(bar.getUnderlayWidthSpinner()->text(), QStringLiteral("100.0"));
    // The settings bar must expose two real fields to the typed-value check, and the rotation
    // chooser one.
    EXPECT_EQ(realfields::expectTypedValuesKept(&bar, "settings bar"), 2);
    util::RotationChooser rotation(QStringLiteral("Rotate"), 400.5);
    // The chooser is built with 400.5 and shows 40.5, which is one full turn of 360 less.
    EXPECT_EQ(rotation.getSpinner()->text(), QStringLiteral("40.5"));
    EXPECT_EQ(realfields::expectTypedValuesKept(&rotation, "rotation"), 1);
}
