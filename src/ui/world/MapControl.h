#pragma once
// The window content of the world-map builder: the map panel in a scroll pane, the generation
// settings, the terrain and nation palettes, the view switch and the file actions.
#include <QColor>
#include <QImage>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <thread>

class QAbstractButton;
class QButtonGroup;
class QComboBox;
class QPushButton;
class QScrollArea;
class QTimer;

namespace mapgen {
class ProgressWindow;
}

namespace worldbook {

class Map;
class MapView;

class MapControl : public QWidget {
    Q_OBJECT
public:
    explicit MapControl(QWidget* parent = nullptr);
    ~MapControl() override;

    // The frame title of the tool.
    static QString frameTitle();
    // "Min" 1, "Low" 3, "High" 7, "Max" 9, anything else 5.
    static int getFrequency(const QString& text);

    Map* map() const { return m_.get(); }
    MapView* view() const { return view_; }
    QComboBox* hexWidthBox() const { return hexWidthBox_; }
    QComboBox* sizeBox() const { return sizeBox_; }
    QComboBox* landFrequencyBox() const { return landFrequencyBox_; }
    QComboBox* mountainFrequencyBox() const { return mountainFrequencyBox_; }
    QComboBox* vegetationFrequencyBox() const { return vegetationFrequencyBox_; }
    QComboBox* temperatureFrequencyBox() const { return temperatureFrequencyBox_; }
    QComboBox* typeCombo() const { return typeCombo_; }
    QPushButton* regenerateButton() const { return regenerateButton_; }
    QPushButton* exportButton() const { return exportButton_; }
    QPushButton* exportImageButton() const { return exportImageButton_; }
    QPushButton* saveButton() const { return saveButton_; }
    QPushButton* loadButton() const { return loadButton_; }
    QButtonGroup* buttonGroup() const { return buttonGroup_; }
    // True while a planet is being made off the GUI thread.
    bool isGenerating() const;

    void saveDesign();
    void loadDesign();
    void exportTileMap();
    void exportImage();
    // "Recreate": reads the settings and makes a new planet on a worker thread.
    void regenerate();

signals:
    // A new planet has replaced the old one (or its generation failed).
    void generationFinished();
    // The PNG export has ended, written or failed.
    void exportFinished();

private:
    void paletteChosen(QAbstractButton* button);
    // Runs work on a worker thread with the window disabled and a progress window once it takes more
    // than a moment (work may report what it does), then done(error) on the GUI thread; error is
    // empty on success.
    using Report = std::function<void(const QString&)>;
    void runJob(const QString& title, const QString& text, std::function<QString(const Report&)> work,
                std::function<void(const QString&)> done);
    void pollJob();
    void jobDone();
    // The save chooser of the design and the tile map, with its title and a preset name, listing
    // every file; the extension appended; an existing file confirmed. Empty when cancelled.
    QString chooseFileToWrite(const QString& title, const QString& presetName, const QString& extension);
    void exportFailed(const QString& cause);

    std::unique_ptr<Map> m_;
    MapView* view_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QComboBox* hexWidthBox_ = nullptr;
    QComboBox* sizeBox_ = nullptr;
    QComboBox* modeBox_ = nullptr;
    QComboBox* landFrequencyBox_ = nullptr;
    QComboBox* mountainFrequencyBox_ = nullptr;
    QComboBox* vegetationFrequencyBox_ = nullptr;
    QComboBox* temperatureFrequencyBox_ = nullptr;
    QComboBox* typeCombo_ = nullptr;
    QPushButton* regenerateButton_ = nullptr;
    QPushButton* exportButton_ = nullptr;
    QPushButton* exportImageButton_ = nullptr;
    QPushButton* saveButton_ = nullptr;
    QPushButton* loadButton_ = nullptr;
    QButtonGroup* buttonGroup_ = nullptr;

    struct Job;
    std::shared_ptr<Job> job_;
    // The worker of the running job; started and joined, so the thread sanitizer sees the hand-over.
    std::thread worker_;
    QTimer* poll_ = nullptr;
    mapgen::ProgressWindow* progress_ = nullptr;
};

} // namespace worldbook
