/*
 * Gives font families that lack Chinese characters a scalable face to fall back on.
 * installHanFallback takes the first face of each preference list that is installed and registers
 * it with Qt as the substitute of the families passed in. The substitutions are held by QFont for
 * the whole program, so they reach fonts beyond this caller's.
 */
#include "fonts/hanfallback.h"

#include <QFont>
#include <QFontDatabase>

namespace winscreen {

QStringList hanSansFaces() {
    return {QStringLiteral("Noto Sans CJK SC"),    QStringLiteral("Source Han Sans SC"),
            QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("WenQuanYi Zen Hei"),
            QStringLiteral("Droid Sans Fallback"), QStringLiteral("AR PL UKai CN")};
}

QStringList hanMonoFaces() {
    // The sans faces follow the monospace ones, so monospace text still gets Chinese, if not of
    // fixed width, where only a sans face is installed.
    return QStringList{QStringLiteral("Noto Sans Mono CJK SC"),
                       QStringLiteral("WenQuanYi Micro Hei Mono"),
                       QStringLiteral("WenQuanYi Zen Hei Mono")} +
           hanSansFaces();
}

namespace {

QString firstInstalled(const QStringList& faces, const QStringList& installed) {
    for (const QString& face : faces)
        if (installed.contains(face, Qt::CaseInsensitive)) return face;
    return {};
}

} // namespace

QString installHanFallback(const QStringList& sansFamilies, const QStringList& monoFamilies,
                           const QStringList& sansFaces) {
    // The installed families from the list the font database keeps (hasFamily
    // would ask fontconfig to resolve each name as an alias first).
    const QStringList installed = QFontDatabase::families();
    const QString sans = firstInstalled(sansFaces, installed);
    const QString mono = firstInstalled(hanMonoFaces(), installed);
    // With no face found nothing is registered; a family is not made its own substitute.
    if (!sans.isEmpty())
        for (const QString& family : sansFamilies)
            if (family.compare(sans, Qt::CaseInsensitive) != 0)
                QFont::insertSubstitution(family, sans);
    if (!mono.isEmpty())
        for (const QString& family : monoFamilies)
            if (family.compare(mono, Qt::CaseInsensitive) != 0)
                QFont::insertSubstitution(family, mono);
    return sans;
}

} // namespace winscreen
