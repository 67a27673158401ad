#include "app/faces.h"

#include <QFontDatabase>
#include <QStringList>

namespace winscreen {

namespace {
const QString KaiTi = QStringLiteral("楷体");
const QString KaiTiGb2312 = QStringLiteral("楷体_GB2312");
const QString MsSansSerif = QStringLiteral("MS Sans Serif");
} // namespace

void installFontSubstitutes() {
    const QStringList ukai = {QStringLiteral("AR PL UKai CN"), QStringLiteral("AR PL UKai TW"),
                              QStringLiteral("AR PL UKai HK")};
    // The installed families, looked up in the list the font database keeps
    // (hasFamily first asks fontconfig to resolve each name as an alias).
    const QStringList installed = QFontDatabase::families();
    for (const QString& family : {KaiTi, KaiTiGb2312}) {
        if (!installed.contains(family, Qt::CaseInsensitive))
            QFont::insertSubstitutions(family, ukai);
    }
    if (!installed.contains(MsSansSerif, Qt::CaseInsensitive))
        QFont::insertSubstitutions(MsSansSerif, {QStringLiteral("DejaVu Sans"),
                                                 QStringLiteral("Liberation Sans")});
}

QFont kaiti(int pixelSize, bool italic) {
    QFont f(KaiTi);
    f.setPixelSize(pixelSize);
    f.setBold(true);
    f.setItalic(italic);
    return f;
}

QFont msSansSerif(int pixelSize) {
    QFont f(MsSansSerif);
    f.setPixelSize(pixelSize);
    f.setBold(true);
    return f;
}

} // namespace winscreen
