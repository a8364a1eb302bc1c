#pragma once
// "Add Custom Map Object": the user names a new map object and picks its picture; the object
// joins the map-item catalogue and the palette's map items.
#include <QPointer>
#include <QWidget>

class QLineEdit;
class QPushButton;

namespace mapgen {

class HexBar;

class ImportMapObjectFrame : public QWidget {
    Q_OBJECT
public:
    explicit ImportMapObjectFrame(HexBar* hexBar, QWidget* parent = nullptr);

    void actionPerformed(QObject* source);

    QLineEdit* getNameField() const { return nameTF; }
    QLineEdit* getFilenameField() const { return filenameTF; }
    QPushButton* getBrowseButton() const { return browseButton; }
    QPushButton* getCloseButton() const { return closeButton; }
    QPushButton* getSaveButton() const { return saveButton; }

private:
    void save();

    QPointer<HexBar> hexBar;
    QLineEdit* nameTF = nullptr;
    QLineEdit* filenameTF = nullptr;
    QPushButton* browseButton = nullptr;
    QPushButton* closeButton = nullptr;
    QPushButton* saveButton = nullptr;
    QWidget* centerPanel = nullptr;
    QWidget* bottomPanel = nullptr;
};

} // namespace mapgen
