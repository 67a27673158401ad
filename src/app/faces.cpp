#include "app/faces.h"

#include "fonts/hanfallback.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QStringList>

namespace winscreen {

namespace {
const QString KaiTi = QStringLiteral("楷体");
const QString KaiTiGb2312 = QStringLiteral("楷体_GB2312");
const QString MsSansSerif = QStringLiteral("MS Sans Serif");

// The families kaiti() and msSansSerif() name: the design's own where it is
// installed, else the first installed face it is mapped to. Naming the face
// that draws saves Qt looking up the missing name and its fallbacks for each
// size and style.
QString g_kaiti = KaiTi;
QString g_msSansSerif = MsSansSerif;

QString firstInstalled(const QString& family, const QStringList& substitutes,
                       const QStringList& installed) {
    if (installed.contains(family, Qt::CaseInsensitive)) return family;
    for (const QString& s : substitutes)
        if (installed.contains(s, Qt::CaseInsensitive)) return s;
    return family;
}
} // namespace

void installFontSubstitutes() {
    const QStringList ukai = {QStringLiteral("AR PL UKai CN"), QStringLiteral("AR PL UKai TW"),
                              QStringLiteral("AR PL UKai HK")};
    const QStringList sans = {QStringLiteral("DejaVu Sans"), QStringLiteral("Liberation Sans")};
    // The installed families, looked up in the list the font database keeps
    // (hasFamily first asks fontconfig to resolve each name as an alias).
    const QStringList installed = QFontDatabase::families();
    for (const QString& family : {KaiTi, KaiTiGb2312}) {
        if (!installed.contains(family, Qt::CaseInsensitive))
            QFont::insertSubstitutions(family, ukai);
    }
    if (!installed.contains(MsSansSerif, Qt::CaseInsensitive))
        QFont::insertSubstitutions(MsSansSerif, sans);
    g_kaiti = firstInstalled(KaiTi, ukai, installed);
    g_msSansSerif = firstInstalled(MsSansSerif, sans, installed);
    // The Chinese in the sans texts (the board-type and alignment buttons,
    // the channel box, Qt's own boxes) from a scalable face: the window's own
    // KaiTi face, which is loaded for its captions anyway (a face of its own
    // would cost the window's start some 1.5 MiB); the log window's view,
    // opened later, from a monospace Chinese face where one is installed.
    installHanFallback({g_msSansSerif, QGuiApplication::font().family(),
                        QStringLiteral("Sans Serif"), QStringLiteral("Sans")},
                       {QStringLiteral("Monospace"), QStringLiteral("DejaVu Sans Mono")},
                       QStringList{g_kaiti} + hanSansFaces());
}

QFont kaiti(int pixelSize, bool italic) {
    QFont f(g_kaiti);
    f.setPixelSize(pixelSize);
    f.setBold(true);
    f.setItalic(italic);
    return f;
}

QFont msSansSerif(int pixelSize) {
    QFont f(g_msSansSerif);
    f.setPixelSize(pixelSize);
    f.setBold(true);
    // Said, not left to the parent: the window's own face is italic.
    f.setItalic(false);
    return f;
}

} // namespace winscreen
