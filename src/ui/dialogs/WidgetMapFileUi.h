#pragma once
// The map file's dialogs as windows: file choosers at the shared last used folder, the
// "Overwrite File?", "Save Complete", "Need Data File" and failure boxes, and the "Loading Map"
// progress window. GUI thread only.
#include <QPointer>
#include <QWidget>

#include "dialogs/ProgressWindow.h"
#include "io/MapFileUi.h"

namespace mapgen {

class WidgetMapFileUi : public MapFileUi {
public:
    explicit WidgetMapFileUi(QWidget* parent = nullptr);
    ~WidgetMapFileUi() override;

    std::optional<QString> chooseSaveFile() override;
    std::optional<QString> chooseOpenFile() override;
    std::optional<QString> chooseDataFile() override;
    Answer askOkCancel(const QString& title, const QString& text) override;
    bool askYesNo(const QString& title, const QString& text) override;
    void showInformation(const QString& title, const QString& text) override;
    void showError(const QString& title, const QString& text) override;
    void showErrorYesNo(const QString& title, const QString& text) override;
    void showProgress(const QString& title, const QString& text) override;
    void setProgressText(const QString& text) override;
    void closeProgress() override;

    ProgressWindow* progressWindow() const { return progress_; }

protected:
    std::optional<QString> chooseOpen(const QString& title, const QStringList& filters);

private:
    QPointer<QWidget> parent_;
    QPointer<ProgressWindow> progress_;
};

} // namespace mapgen
