#pragma once
// "One Page Dungeon Wizard": turns a square-grid map into a one-page handout, a PNG picture of the
// map (or of the selected area) at a chosen print scale and an HTML page with the map's title,
// the picture floated right and every note as a paragraph.
#include <QImage>
#include <QPointer>
#include <QWidget>

#include "util/ActionEvent.h"

class QComboBox;
class QPushButton;

namespace mapgen {

class MapPanel;

class OnePageDungeonFrame : public QWidget {
    Q_OBJECT
public:
    // The largest picture the wizard writes, in pixels; a larger map is refused with a message.
    static constexpr qint64 MAX_PIXELS = qint64(16384) * 16384;

    // Builds and shows the window; the document's area selection goes on.
    OnePageDungeonFrame(MapPanel* mapPanel, bool isArea);

    void actionPerformed(const util::ActionEvent& e);

    // The entries of the two lists, in order.
    static QStringList squaresPerInchEntries();
    static QStringList dotsPerInchEntries();
    // The number an entry starts with ("5 (matches some graph paper)" gives 5).
    static int entryNumber(const QString& entry);
    // The introduction at the top of the window.
    static QString introText(bool isArea);

    QComboBox* getSquaresPerInchList() const { return squaresPerInchList; }
    QComboBox* getDotsPerInchList() const { return dotsPerInchList; }
    QPushButton* getSaveButton() const { return saveButton; }
    QPushButton* getCancelButton() const { return cancelButton; }

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void exportMap();
    // The picture at cell size c (old cell width w0), cut to the selected area in area mode.
    QImage renderPicture(int c, int w0);

    QPointer<MapPanel> mapPanel;
    QComboBox* squaresPerInchList = nullptr;
    QComboBox* dotsPerInchList = nullptr;
    QPushButton* saveButton = nullptr;
    QPushButton* cancelButton = nullptr;
    bool isArea;
};

} // namespace mapgen
