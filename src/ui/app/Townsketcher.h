#pragma once
// The city tool's application: the entry point, the start window, the two new-city dialogs, the
// loading of the packaged or replacement tables, the one map editor window and the exit.
#include <QImage>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>

#include "app/NewCityJob.h"
#include "dialogs/NewCityOptions.h"
#include "app/Sketcher.h"
#include "app/EditorWindow.h"
#include "app/StartWindow.h"

namespace mapgen {

class CityMapPanel;
class EditorWindow;
class MapData;
class StartWindow;

class Townsketcher : public Sketcher, public NewCityJob::Host {
    Q_OBJECT
public:
    static QString qualifiedName() { return QStringLiteral("mapgen.Townsketcher"); }
    static QString versionLine() { return QStringLiteral("version:1.0.12"); }

    // The program: registers the tool, starts it and runs the event loop; the process's exit code.
    static int main(const QStringList& arguments);
    // Makes the tool known to startSketcher.
    static void registerTool();

    Townsketcher();
    ~Townsketcher() override;

    void firstPrompt();
    void createNewBlank();
    void createNewFull();
    // "Load a City": the map file chooser; a loaded map opens in the editor, else the start window
    // comes back.
    void loadCity();
    // Starts the worker for a confirmed dialog.
    NewCityJob* startNewCity(const NewCityOptions& options);

    // Loads generator data and style tables for a new city (worker thread). Each step reports
    // its status text first and runs in its own guard. options null: every packaged table. A
    // chosen generator data file that cannot be read leaves the data in force as it was and is
    // reported through refused (title, text) when given.
    static void setupData(const NewCityOptions* options, const std::function<void(const QString&)>& status,
                          const std::function<void(const QString&, const QString&)>& refused = {});

    // Opens the editor window on the document and returns its canvas; null (after "Existing Map
    // Open") when a map is open already.
    CityMapPanel* createMap(const std::shared_ptr<MapData>& data, const std::optional<QString>& file);
    // Releases the open canvas: its images, its snapshot, and the canvas itself.
    void reset();
    void restart();

    // The editor window's close request: "Confirm Close", and Yes ends the program with 0.
    void confirmClose();
    // The editor's "New": "Confirm close"; OK drops this map (window, canvas, document, history,
    // worker) and starts the application afresh. Returns the new application or null.
    Sketcher* requestNew();
    void requestNewMap() override { requestNew(); }

    void loadBackground(const QString& resourceName);

    CityMapPanel* getCanvas() const { return hmp; }
    EditorWindow* getEditorWindow() const { return editorWindow_; }
    StartWindow* getStartWindow() const { return startWindow_; }
    NewCityJob* getJob() const { return job_; }
    const QImage& getBackground() const { return background; }
    // The population of the last confirmed new-city dialog.
    std::optional<int> getConfirmedPopulation() const { return confirmedPopulation_; }

    // NewCityJob::Host
    MapPanel* createMapForJob(const std::shared_ptr<MapData>& document) override;
    EditorWindow* editorWindowForJob() override;

protected:
    // Builds the start window (overridable so a failing build can be tried).
    virtual StartWindow* buildStartWindow();
    void setupGuiWidgets() override;
    void setIcons() override;

private:
    void runNewCityDialog(bool complete);
    // Drops the open map: worker, canvas and window. deferred: the window is deleted by the
    // event loop, for callers running inside one of the window's own handlers.
    void releaseMap(bool deferred = true);

    QPointer<StartWindow> startWindow_;
    QPointer<EditorWindow> editorWindow_;
    CityMapPanel* hmp = nullptr;
    QPointer<NewCityJob> job_;
    std::optional<int> confirmedPopulation_;
};

} // namespace mapgen
