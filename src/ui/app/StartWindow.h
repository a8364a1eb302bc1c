#pragma once
// The start window "Townsketcher Start": the splash image behind a welcome line and the three
// ways to begin. Closing it ends the program.
#include <QImage>
#include <QWidget>

class QPushButton;

namespace mapgen {

class StartWindow : public QWidget {
    Q_OBJECT
public:
    explicit StartWindow(const QImage& background, QWidget* parent = nullptr);

    QPushButton* stepByStepButton() const { return stepByStep_; }
    QPushButton* oneStepButton() const { return oneStep_; }
    QPushButton* loadButton() const { return load_; }

signals:
    void closedByUser();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QPushButton* stepByStep_;
    QPushButton* oneStep_;
    QPushButton* load_;
};

} // namespace mapgen
