#pragma once
// What saving and loading a city map file needs from the user: file choosers, questions,
// messages and the "Loading Map" progress window. The widget layer fills these in with dialogs;
// the default here is headless (choosers cancel, questions answer no, messages go to the error
// stream), so the core can save and load without a screen.
#include <QString>
#include <optional>

namespace mapgen {

class MapFileUi {
public:
    // How an OK/Cancel question ended; Closed when its window was closed without an answer.
    enum class Answer { Ok, Cancel, Closed };

    virtual ~MapFileUi() = default;

    // A save chooser (the map file filter, the shared last used folder); nothing on cancel.
    virtual std::optional<QString> chooseSaveFile();
    // An open chooser for a map file, and for a generator data file; nothing on cancel.
    virtual std::optional<QString> chooseOpenFile();
    virtual std::optional<QString> chooseDataFile();

    // An OK/Cancel question shown over the save chooser.
    virtual Answer askOkCancel(const QString& title, const QString& text);
    // A Yes/No question; true for Yes.
    virtual bool askYesNo(const QString& title, const QString& text);
    // An information dialog with Yes and No buttons whose answer is not used.
    virtual void showInformation(const QString& title, const QString& text);
    // An error dialog.
    virtual void showError(const QString& title, const QString& text);
    // An error dialog with Yes and No buttons whose answer is not used; headless, as showError.
    virtual void showErrorYesNo(const QString& title, const QString& text);

    // The small progress window of a load (300 x 150 pixels, centred, the text in its middle).
    // The calls come in this order: show once, any number of texts, close once.
    virtual void showProgress(const QString& title, const QString& text);
    virtual void setProgressText(const QString& text);
    virtual void closeProgress();

    // The shared headless instance.
    static MapFileUi& headless();
};

} // namespace mapgen
