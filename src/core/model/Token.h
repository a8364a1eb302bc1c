#pragma once
// A named marker picture with an optional colour, read from a token table entry
// "name=image path;decimal RGB".
#include <QColor>
#include <QImage>
#include <QString>
#include <memory>

namespace mapgen::model {

class Token {
public:
    // spec: a packaged image path, then optionally ";" and a decimal RGB colour. Throws
    // std::invalid_argument when the colour is not an integer.
    Token(const QString& name, const QString& spec);

    QString getName() const { return name; }
    const QImage& getImage() const { return image; }
    // Invalid when the entry gave none.
    QColor getColor() const { return color; }
    void setImage(const QString& packagedPath);

    // Text decoration placed with a token.
    struct FeatureDecoration {
        QPoint loc;
        int size = 0;
        QString text;
        QString face;
        int style = 0;
        QColor color;
    };

private:
    QString name;
    QImage image;
    QColor color;
};

using TokenPtr = std::shared_ptr<Token>;

} // namespace mapgen::model
