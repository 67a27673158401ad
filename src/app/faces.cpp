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
    for (const QString& family : {KaiTi, KaiTiGb2312}) {
        if (!QFontDatabase::hasFamily(family))
            QFont::insertSubstitutions(family, ukai);
    }
    if (!QFontDatabase::hasFamily(MsSansSerif))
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
