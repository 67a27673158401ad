#include "app/hallmodule.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLibrary>

#include <utility>

namespace winscreen {

namespace {

const HallModule* s_module = nullptr;
QString s_recordPath;

#ifdef WINSCREEN_HALL_MODULE
// The module's file: beside the program in the build tree, else where the
// package installs it (WINSCREEN_HALL_FROM_BIN, from the program's folder).
QStringList moduleFiles() {
    const QDir bin(QCoreApplication::applicationDirPath());
    return {bin.filePath(QStringLiteral(WINSCREEN_HALL_FILE)),
            QDir::cleanPath(
                bin.filePath(QStringLiteral(WINSCREEN_HALL_FROM_BIN "/" WINSCREEN_HALL_FILE)))};
}
#endif

} // namespace

void provideHallModule(const HallModule* module) {
    s_module = module;
}

const HallModule* hallModule(QString* why) {
#ifdef WINSCREEN_HALL_MODULE
    if (!s_module) {
        QStringList reasons;
        for (const QString& file : moduleFiles()) {
            if (!QFile::exists(file)) continue;
            // Loaded once and kept: its windows' code stays until the end.
            QLibrary library(file);
            library.setLoadHints(QLibrary::ResolveAllSymbolsHint);
            if (library.load()) break; // the module provides itself as it loads
            reasons << library.errorString();
        }
        if (!s_module && why)
            *why = reasons.isEmpty() ? QStringLiteral("找不到 %1").arg(moduleFiles().join(u'、'))
                                     : reasons.join(u'；');
    }
#endif
    if (!s_module) {
        if (why && why->isEmpty()) *why = QStringLiteral("程序中没有现场批量设置");
        return nullptr;
    }
    if (!s_recordPath.isEmpty()) s_module->useRecord(std::exchange(s_recordPath, QString()));
    return s_module;
}

void useHallRecord(const QString& path) {
    if (s_module)
        s_module->useRecord(path);
    else
        s_recordPath = path;
}

bool hallReadingLeftBehind() {
    return s_module && s_module->readingLeftBehind();
}

} // namespace winscreen
