#pragma once
// The application base shared by the map tools: the one start-up path (startSketcher creates the
// tool's application object by name from a registry of the tools), the process-wide stand-alone
// flag and last used folder, packaged image reading, the packaged-table loaders and the start
// window's background panel.
#include <QFont>
#include <QImage>
#include <QList>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QWidget>
#include <QMap>
#include <functional>
#include <memory>
#include <optional>

#include "util/GenericFileFilter.h"

class QLabel;

namespace mapgen::model {
class Token;
}
class QPushButton;

namespace mapgen {

class Sketcher : public QWidget {
    Q_OBJECT
public:
    enum class Product_List { TOWNSKETCHER, CRYPTSKETCHER, TILESKETCHER };
    static QList<Product_List> productValues();
    static QString productName(Product_List product);
    static std::optional<Product_List> productValueOf(const QString& name);

    using Factory = std::function<Sketcher*()>;

    ~Sketcher() override;

    // ---- process-wide state (GUI thread) ----
    static bool isStandalone();
    static std::optional<QString> lastUsedDirectory();
    static void setLastUsedDirectory(const std::optional<QString>& folder);
    // Arial, plain, 12 points.
    static QFont advancedFrameFont();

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

    // Fonts the tables name that are not installed draw in metric-compatible families; the
    // names stored in the tables stay as they are.
    static void installFontFallbacks();

    // ---- images and tables ----
    // The packaged image; null unless the name ends exactly in ".png", ".gif" or ".jpg" and the
    // resource can be read. The owner is accepted for symmetry with the tools and not used.
    static QImage getIcon(const QObject* owner, const QString& name);
    static QImage getIconFromFile(const QObject* owner, const QString& path);
    // Packaged-table loaders: a failure prints its trace and keeps the table as it was.
    static bool setupTextures(const QString& name);
    static bool setupLineStyles(const QString& name);
    static bool setupTextStyles(const QString& name);
    static bool setupRandomData(const QString& name);

    // A row for the start screen's settings: the label (text in Arial plain 11, or a ready
    // widget), the spinner in Arial plain 10 and the unit text in Arial plain 11.
    static QWidget* createSpinnerEditSubPanel(const QString& label, QWidget* spinner, const QString& unit);
    static QWidget* createSpinnerEditSubPanel(QWidget* label, QWidget* spinner, const QString& unit);

    // The packaged picture of a terrain type ("terrain/icons/<name>.png", else ".gif"); null,
    // after "NO read:" and the name, when there is none. The sized forms scale it smoothly.
    static QImage setTerrainIcon(const QString& name);
    // The packaged token table "tokens.properties": name -> token. Without the table (it is not
    // packaged) or with a bad entry, the trace is printed and the tokens read so far are returned.
    static QMap<QString, std::shared_ptr<model::Token>> setupTokens(const QString& name = QStringLiteral("tokens.properties"));
    static QImage setTerrainIcon(const QString& name, int width, int height);
    static QImage setTerrainIcon(const QString& folder, const QString& name, int width, int height);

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

    // PNG files and folders, as the canvas's own PNG filter.
    class PNGFileFilter : public util::GenericFileFilter {
    public:
        PNGFileFilter()
            : GenericFileFilter(QStringLiteral("png"), QStringLiteral("PNG image format."))
        {
        }
    };

    // The map files that both map tools save and open.
    class MapFileFilter : public util::GenericFileFilter {
    public:
        MapFileFilter()
            : GenericFileFilter(QStringLiteral("twx"), QStringLiteral("Map Files"))
        {
        }
    };

protected:
    static QImage setTerrainIconHelper(const QString& path, int width, int height);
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
