/*
 * Builds a Token from its table entry: the text before the first semicolon chooses the picture,
 * and the text after it, when not empty, is the colour.
 */
#include "model/Token.h"

#include <stdexcept>

#include "compat/NumberText.h"
#include "model/TableLoader.h"

namespace mapgen::model {

Token::Token(const QString& name_, const QString& spec)
    : name(name_)
{
    const qsizetype semicolon = spec.indexOf(QLatin1Char(';'));
    setImage(semicolon >= 0 ? spec.left(semicolon) : spec);
    const QString rgb = semicolon >= 0 ? spec.mid(semicolon + 1) : QString();
    if (!rgb.isEmpty()) {
        try {
            // Alpha is forced opaque: "a.png;255" parses to 0x000000FF, and the OR gives
            // 0xFF0000FF, an opaque blue.
            color = QColor::fromRgb(static_cast<QRgb>(compat::parseInt(rgb)) | 0xFF000000u);
        } catch (const std::exception&) {
            // Whatever std::exception the number parse throws is replaced by one that names the
            // token.
            throw std::invalid_argument("token " + name.toStdString() + ": the colour is not an integer");
        }
    }
}

// The ending check is case-sensitive: "a.PNG" or any other ending leaves a null image.
void Token::setImage(const QString& packagedPath)
{
    // Only PNG and GIF pictures are token images.
    if (packagedPath.endsWith(QLatin1String(".png")) || packagedPath.endsWith(QLatin1String(".gif")))
        image = TableLoader::packagedImage(packagedPath);
    else
        image = QImage();
}

} // namespace mapgen::model
