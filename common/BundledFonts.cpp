#include "common/BundledFonts.h"

#include <QApplication>
#include <QDebug>
#include <QFont>
#include <QFontDatabase>
#include <QResource>

namespace BundledFonts {

QString family()
{
    return QStringLiteral("Liberation Sans");
}

bool install()
{
    static bool installed = false;
    if (installed)
        return true;
    for (const char *face : {"Regular", "Bold", "Italic"}) {
        const QString path = QStringLiteral(":/fonts/LiberationSans-%1.ttf").arg(QLatin1String(face));
        // The faces are stored uncompressed, so the font database reads them
        // where the program keeps them: no copy of 1.2 MB on the heap, and
        // only the pages the glyphs need are ever read.
        if (QFontDatabase::addApplicationFontFromData(QResource(path).uncompressedData()) < 0) {
            qWarning().noquote() << "Error! The font " + path + " cannot be loaded";
            return false;
        }
    }
    QFont font(family());
    font.setPixelSize(12);
    QApplication::setFont(font);
    installed = true;
    return true;
}

} // namespace BundledFonts
