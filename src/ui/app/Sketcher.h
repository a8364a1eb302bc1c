#pragma once
// The application base shared by the map tools: the one start-up path (startSketcher creates the
// tool's application object by name from a registry of the tools), the process exit, and the start
// window's panels. The process-wide services and the
// canvas's requests come from ToolApplication.
#include <QImage>
#include <QList>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

#include "base/ToolApplication.h"

class QLabel;
class QPushButton;

namespace mapgen {

class Sketcher : public ToolApplication {
    Q_OBJECT
public:
    enum class Product_List { TOWNSKETCHER, CRYPTSKETCHER, TILESKETCHER };
    static QList<Product_List> productValues();
    static QString productName(Product_List product);
    static std::optional<Product_List> productValueOf(const QString& name);

    using Factory = std::function<Sketcher*()>;

    ~Sketcher() override;

    // ---- start-up ----
    // A tool that startSketcher can create, under its qualified class name ("mapgen.Townsketcher").
    static void registerTool(const QString& qualifiedName, Factory factory);
    // Sets STANDALONE and creates the named application inside its (hidden) base frame. When the
    // tool cannot be created: "The main <className> file was not found." on the error stream and
    // the process ends with -1 (see exitProcess). Returns the new application or null.
    static Sketcher* startSketcher(const std::optional<QString>& firstArgument, const QString& name,
                                   const QString& className);
    static Sketcher* createAppAndFrame(const QString& className);
    // The base frame's size and place on a screen of the given size.
    static QSize baseFrameSize(QSize screen);
    static QPoint baseFramePosition(QSize screen);

    // Ends the process with the code: quits the running event loop, or, before the loop runs,
    // leaves the code for the entry point (pendingExitCode). Tests install their own handler.
    static void exitProcess(int code);
    static void setExitHandler(std::function<void(int)> handler);
    static std::optional<int> pendingExitCode();
    // Deletes every base frame with its application (after the event loop has ended, and by
    // "New" for the application it replaces).
    static void releaseAll();
    // Back to the start-up state: flags, folder, registry, exit handler, pending code (tests).
    static void resetForTests();

    // A row for the start screen's settings: the label (text in Arial plain 11, or a ready
    // widget), the spinner in Arial plain 10 and the unit text in Arial plain 11.
    static QWidget* createSpinnerEditSubPanel(const QString& label, QWidget* spinner, const QString& unit);
    static QWidget* createSpinnerEditSubPanel(QWidget* label, QWidget* spinner, const QString& unit);

    Product_List getProduct() const { return product; }
    QLabel* getImportFilename() const { return importFilename; }
    QPushButton* getStartButton() const { return startButton; }

    // A panel that paints its image at (0, 0) over its normal background.
    class BackgroundPanel : public QWidget {
    public:
        explicit BackgroundPanel(QWidget* parent = nullptr);
        void setBackgroundImage(const QImage& image);
        const QImage& getImage() const { return image; }

    protected:
        void paintEvent(QPaintEvent* event) override;

    private:
        QImage image;
    };

    // A panel whose background shows through: its area is filled in its background colour at 70 %
    // opacity before the panel and its children paint as usual.
    class TranslucentPanel : public QWidget {
    public:
        explicit TranslucentPanel(QWidget* parent = nullptr);

    protected:
        void paintEvent(QPaintEvent* event) override;
    };

protected:
    explicit Sketcher(Product_List product);
    // The constructor steps that call the tool's own overrides: the trace lines, the size, then
    // setupGuiWidgets and setIcons. Each tool's constructor calls it first.
    void initSketcher();
    virtual void setupGuiWidgets() = 0;
    virtual void setIcons();

    Product_List product;
    QPushButton* startButton = nullptr;
    QPushButton* afStartButton = nullptr;
    QPushButton* afHelpButton = nullptr;
    QPushButton* loadButton = nullptr;
    QPushButton* importButton = nullptr;
    QLabel* importFilename = nullptr;
    QImage background;
    BackgroundPanel* bp = nullptr;
    QString backgroundImageFilename;
    QImage iconImage;
};

} // namespace mapgen
