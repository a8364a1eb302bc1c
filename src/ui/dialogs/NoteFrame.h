#pragma once
// The window in which the user edits one map note: its title, a link to a web page or document,
// a floor-plan picture it previews, and its description as tabs of free text or tables. On the
// city canvas three buttons fill the note from the generator data. The opener shows the window.
//
// The window is owned by the canvas it was opened from (a top-level window with the canvas as
// its parent), so it goes when the canvas goes.
#include <QList>
#include <QMap>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "model/NoteDescription.h"
#include "util/ActionEvent.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QUrl;

namespace mapgen {

class MapData;
class MapPanel;
namespace model {
class Note;
}

class NoteFrame : public QWidget {
    Q_OBJECT
public:
    // Opens the editor for the note of the canvas's document; the settings are the document's
    // cell-numbering settings, held and handed on.
    NoteFrame(std::shared_ptr<model::Note> note, MapPanel* hexMapPanel, std::shared_ptr<void> hexNumberSettings);
    ~NoteFrame() override;

    // The room-description table shared by the editors; null until the first editor loads it.
    static std::shared_ptr<QMap<QString, QString>> cryptsketcher_props;
    // Forget the table so that the next editor loads it again (tests).
    static void resetStatics();

    // How links and files are handed to the desktop (tests install their own); true when the
    // desktop took it.
    using DesktopOpener = std::function<bool(const QUrl&)>;
    static void setDesktopOpener(DesktopOpener opener);

    // The button dispatch.
    void actionPerformed(const util::ActionEvent& e);
    // Fills the tabs from a description value; with a tab name only that tab is rebuilt into the
    // selected tab's place.
    void buildDescriptionTabs(const model::NoteDescription& value, const std::optional<QString>& onlyTab = std::nullopt);
    QWidget* makeLinkPanel(const QString& title, QLineEdit* field);
    QWidget* makeGraphicLinkPanel(const QString& title, const QString& path);
    void updateGraphicLabel(const QString& path);
    // One random room description from the table.
    QString buildRoomDesc(const QString& prefix) const;
    // Keeps the canvas and takes the cell-numbering settings from its document.
    void setHexMapPanel(MapPanel* panel);

    const std::shared_ptr<model::Note>& getNote() const { return note; }
    MapPanel* getHexMapPanel() const;
    const std::shared_ptr<void>& getHexNumberSettings() const { return hexNumberSettings; }
    QLineEdit* getTitleField() const { return titleField; }
    QLineEdit* getLinkField() const { return linkField; }
    QLabel* getGraphicLabel() const { return graphicLabel; }
    QTabWidget* getTabs() const { return tabs; }
    // The widget Save reads for a tab (a QPlainTextEdit or a QTableView), or null.
    QWidget* getDescriptionWidget(const QString& tab) const;
    // Absent for a location-based note.
    QComboBox* getTypeCombo() const { return typeCombo; }
    QSpinBox* getOrderSpinner() const { return orderSpinner; }
    QPushButton* getSaveButton() const { return saveButton; }
    QPushButton* getDeleteButton() const { return deleteButton; }
    QPushButton* getCloseButton() const { return closeButton; }
    // True when the title, the type, the order or a tab differs from what was last saved (or
    // opened): Save would change the note.
    bool hasUnsavedChanges();

    // Absent when the canvas is not the city canvas.
    QPushButton* getGenButton() const { return genButton; }
    QPushButton* getGenTabButton() const { return genTabButton; }
    QPushButton* getGenTitleButton() const { return genTitleButton; }

protected:
    // The close box and Alt+F4 ask as Close does.
    void closeEvent(QCloseEvent* event) override;

private:
    // What Save would store: the title, the tabs as read back, the order and the type.
    struct Edits {
        QString title;
        model::NoteTabs description;
        std::optional<int> order;
        std::optional<int> type;
        bool operator==(const Edits&) const = default;
    };
    Edits readEdits();
    // Close and Escape: with unsaved changes the user is asked first, as the close box does.
    void requestClose();
    void save();
    void deleteNote();
    void regenerate();
    void regenerateTitle();
    void regenerateTab();
    void openLink();
    void editLink();
    void openGraphic();
    void editGraphic();
    // Runs a user action; a failure is shown and the editor carries on.
    void guarded(const QString& title, const std::function<void()>& action);
    // True, after telling the user, while a worker is changing the document.
    bool documentBusy();
    // Whether the document keeps the note (under a key or in a list).
    bool holdsNote(const MapData& doc) const;
    // The note changed in the document: the map window shows it unsaved.
    void markMapUnsaved(MapData& doc);
    void noteChanged();
    bool onCityCanvas() const;
    QWidget* buildTabWidget(const model::NoteTabContent& content, QWidget*& readWidget);
    void recordTabWidget(const QString& name, QWidget* widget);
    QPushButton* button(const QString& text);
    static void loadRoomDescriptions();

    std::shared_ptr<model::Note> note;
    std::shared_ptr<void> hexNumberSettings;
    QLineEdit* titleField = nullptr;
    QLineEdit* linkField = nullptr;
    // Tab name to the widget Save reads, in the order the tabs were built.
    QList<std::pair<QString, QPointer<QWidget>>> descriptionTextAreas;
    QPushButton* saveButton = nullptr;
    QPushButton* deleteButton = nullptr;
    QPushButton* closeButton = nullptr;
    QPushButton* genButton = nullptr;
    QPushButton* genTitleButton = nullptr;
    QPushButton* genTabButton = nullptr;
    QPointer<MapPanel> hexMapPanel;
    // The edits as last saved or opened.
    Edits savedEdits;
    QTabWidget* tabs = nullptr;
    QWidget* middlepanel = nullptr;
    QLabel* graphicLabel = nullptr;
    QComboBox* typeCombo = nullptr;
    QSpinBox* orderSpinner = nullptr;
    QPushButton* linkOpenButton = nullptr;
    QPushButton* linkEditButton = nullptr;
    QPushButton* graphicOpenButton = nullptr;
    QPushButton* graphicEditButton = nullptr;
};

} // namespace mapgen
