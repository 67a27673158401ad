#pragma once
// Things that may stand where the tool expects a plain file: FIFOs, links to
// them or to devices, huge sparse files, folders.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <sys/stat.h>

namespace winscreen::test {

enum class Thing { Fifo, LinkToFifo, LinkToZero, LinkToNull, Sparse, Folder, Missing, Small };

// Makes thing at path (a sparse file of sparseBytes); fails the test when it cannot.
inline void make(Thing thing, const QString& path, qint64 sparseBytes = 30LL << 30) {
    const QByteArray name = QFile::encodeName(path);
    switch (thing) {
    case Thing::Fifo:
        QCOMPARE(::mkfifo(name.constData(), 0644), 0);
        break;
    case Thing::LinkToFifo: {
        const QString fifo = path + QStringLiteral(".fifo");
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0644), 0);
        QVERIFY(QFile::link(fifo, path));
        break;
    }
    case Thing::LinkToZero:
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
        break;
    case Thing::LinkToNull:
        QVERIFY(QFile::link(QStringLiteral("/dev/null"), path));
        break;
    case Thing::Sparse: {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QVERIFY(f.resize(sparseBytes));
        break;
    }
    case Thing::Folder:
        QVERIFY(QFileInfo(path).dir().mkdir(QFileInfo(path).fileName()));
        break;
    case Thing::Missing:
        break;
    case Thing::Small: {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[A]\r\nK=v\r\n");
        break;
    }
    }
}

} // namespace winscreen::test
