/*
 * Declares the texture dialog. It adds per-column widget lists for images, fallback colours,
 * filenames and picker buttons, each indexed by row like the base's key fields.
 */
#pragma once
// The texture dialog: one row per entry of the texture table.
#include <QList>

#include "dialogs/config/SettingsUI.h"
#include "model/TextureSetting.h"

class QLabel;

namespace util {
class ColorChooser;
}

namespace mapgen {

class TextureSettingsUI : public SettingsUI {
    Q_OBJECT
public:
    explicit TextureSettingsUI(const model::TextureSetting::Table& table);

    QString getSettingsAsString() const override;

    // The text of the image column when a row has no image.
    static QString noImageText() { return QStringLiteral("Select & 'apply&close'."); }

    // Each list holds one entry per grid row in row order, including rows marked for removal.
    const QList<QLabel*>& getImageLabels() const { return imageLabels; }
    const QList<util::ColorChooser*>& getFallbackColorChoosers() const { return fallbackColorChoosers; }
    const QList<QLineEdit*>& getFileFields() const { return fileTFs; }
    const QList<QPushButton*>& getFileChooserButtons() const { return fileChooserButtons; }

protected:
    void addRow() override;
    void readIntoTable(const compat::Properties& props, bool clear) override;
    QString headerKey() const override { return QStringLiteral("textures"); }
    void refresh() override;
    QString tableWord() const override { return QStringLiteral("textures"); }
    void tracePressed(QAbstractButton* source) override;

private:
    void createTexturePanel(int row, const model::TextureSetting& setting);
    // Opens a file dialog for one row and puts the chosen path into that row's filename field.
    void chooseFile(int row);

    QList<QPushButton*> fileChooserButtons;
    QList<QLineEdit*> fileTFs;
    QList<util::ColorChooser*> fallbackColorChoosers;
    QList<QLabel*> imageLabels;
    // The framed rows panel, which is the parent of the fallback colour choosers.
    QWidget* texturepanel = nullptr;
};

} // namespace mapgen
