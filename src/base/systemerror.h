#pragma once
// The system's words for an error number in the program's language: the
// errors a file or a line meets most get the catalogue's translation (the C
// library's own words come in English unless the locale's messages are
// installed, which a desktop with its language chosen in the session often
// lacks); any other, the C library's words.

#include <QCoreApplication>
#include <QString>

namespace winscreen {

struct SystemWords {
    Q_DECLARE_TR_FUNCTIONS(winscreen::SystemWords)
};

QString systemErrorText(int error);

} // namespace winscreen
