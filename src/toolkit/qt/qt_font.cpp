#include "toolkit/qt/qt_font.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QHash>
#include <QStringList>
#include <fontconfig/fontconfig.h>

#include <clocale>
#include <system_error>

#include "toolkit/qt/qt_text.h"

namespace zaro::tk::qt {
namespace {

int mulDiv(int a, int b, int c) {
    const long long p = static_cast<long long>(a) * b;
    return static_cast<int>(p >= 0 ? (p + c / 2) / c : (p - c / 2) / c);
}

void installSubstitutes() {
    static const bool done = [] {
        QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"),
                                   QStringList() << "Microsoft Sans Serif" << "DejaVu Sans" << "Liberation Sans");
        QFont::insertSubstitutions(QStringLiteral("Microsoft Sans Serif"),
                                   QStringList() << "DejaVu Sans" << "Liberation Sans");
        return true;
    }();
    (void)done;
}

// Asked of the font database's list of families: matching a font to learn
// the same would load a font engine (a face file, its fontconfig settings).
bool faceInstalled(const QString& face) { return QFontDatabase::families().contains(face, Qt::CaseInsensitive); }

// The face Qt is asked for. A face it does not have would cost, at each size
// and weight first used, a fontconfig sort of fallbacks before the
// substitutes are tried; the substitute it would end on is asked at once.
// Remembered per face: the running program's fonts do not change.
QString installedFace(const QString& face) {
    static QHash<QString, QString> chosen;
    const auto known = chosen.constFind(face);
    if (known != chosen.constEnd()) return *known;
    QString use = face;
    if (!faceInstalled(face)) {
        for (const QString& substitute : QFont::substitutes(face)) {
            if (faceInstalled(substitute)) {
                use = substitute;
                break;
            }
        }
    }
    chosen.insert(face, use);
    return use;
}

QString askedFace(const LogFont& lf) {
    return toQString(lf.faceName.empty() ? std::string("MS Sans Serif") : lf.faceName);
}

}  // namespace

QFont toQFont(const LogFont& lf) {
    installSubstitutes();
    QFont font(installedFace(askedFace(lf)));
    font.setStyleHint(QFont::SansSerif);
    if (lf.height < 0) {
        font.setPixelSize(-lf.height);
    } else if (lf.height > 0) {
        // A cell height: scale the em so that ascent + descent come to it.
        QFont probe = font;
        probe.setPixelSize(100);
        const int cell = QFontMetrics(probe).height();
        font.setPixelSize(std::max(1, mulDiv(lf.height, 100, cell > 0 ? cell : 100)));
    }
    if (lf.weight > 0) font.setWeight(static_cast<QFont::Weight>(std::clamp(lf.weight, 100, 900)));
    font.setItalic(lf.italic != 0);
    font.setUnderline(lf.underline != 0);
    font.setStrikeOut(lf.strikeOut != 0);
    return font;
}

QFont toQFont(const FontHandle& font, const QFont& fallback) {
    return font ? toQFont(font->logFont) : fallback;
}

LogFont toLogFont(const FontSpec& font, int dpi) {
    LogFont lf;
    lf.faceName = font.face;
    lf.height = font.pointSize > 0 ? -pointsToPixels(font.pointSize, dpi) : 0;
    lf.weight = font.bold ? FW_BOLD : FW_NORMAL;
    lf.italic = font.italic ? 255 : 0;
    return lf;
}

// Qt's font database starts with FcInit too: once this one is done, that
// one finds the configuration loaded. Had they met, fontconfig keeps one of
// the two and frees the other.
FontConfigurationPreload::FontConfigurationPreload() {
    // The application object sets the locale from the environment as it
    // starts, while fontconfig's parser reads the decimal point: it is set
    // to the same here, before the thread runs, so that nothing changes
    // under it.
    std::setlocale(LC_ALL, "");
    try {
        thread_ = std::thread([] { (void)FcInit(); });
    } catch (const std::system_error&) {
        // No thread to spare: Qt loads the configuration when it needs it.
    }
}

DialogUnits dialogUnitsOf(const LogFont& logFont) {
    const QFont font = toQFont(logFont);
    const int pixels = font.pixelSize() > 0 ? font.pixelSize() : QFontInfo(font).pixelSize();
    if (!faceInstalled(askedFace(logFont)))
        return DialogUnits{mulDiv(pixels, 6, 11), mulDiv(pixels, 13, 11)};
    const QFontMetrics metrics(font);
    const int letters = metrics.horizontalAdvance("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    return DialogUnits{(letters / 26 + 1) / 2, metrics.height()};
}

}  // namespace zaro::tk::qt
