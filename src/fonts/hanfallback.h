#pragma once
// Chinese in the sans and monospace texts drawn from a scalable face.
//
// A Latin face (DejaVu Sans, the desktop's "Sans Serif") has no Han
// characters; fontconfig's fallback for them is, on a Debian desktop with
// xfonts-wqy, WenQuanYi Bitmap Song, whose strikes stop at 12 pt: at 1.5 or 2
// times scale the Chinese then draws at half size with gaps. Naming a scalable
// Chinese face as the families' substitute makes Qt try it before
// fontconfig's own list for every character the family lacks.

#include <QString>
#include <QStringList>

namespace winscreen {

// The scalable Chinese faces tried for sans texts, the first installed first
// (the package depends on WenQuanYi Micro Hei and AR PL UKai).
QStringList hanSansFaces();
QStringList hanMonoFaces();

// Makes the first installed face of sansFaces (hanMonoFaces() for a
// monospace family) the Han fallback of each family; returns the face chosen
// for sans texts, empty when none is installed.
QString installHanFallback(const QStringList& sansFamilies, const QStringList& monoFamilies,
                           const QStringList& sansFaces = hanSansFaces());

} // namespace winscreen
