#pragma once
// The real window in a fresh program folder of its own, with message boxes the
// test answers, and the operator's ways of typing and clicking.

#include "app/form1.h"
#include "support/files.h"
#include "support/pty.h"
#include "support/recordingdialogs.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace winscreen::test {

// Where tests leave pictures and logs to look at: build/test-output.
QString outputDir();

// A fresh program and working folder, with a "Setup.ini" when one is given.
struct PreparedFolder {
    QTemporaryDir folder;
    explicit PreparedFolder(const QByteArray& setupIni) {
        if (setupIni.isEmpty()) return;
        QFile f(folder.filePath(QStringLiteral("Setup.ini")));
        if (f.open(QIODevice::WriteOnly)) f.write(setupIni);
    }
};

class TestWindow : public PreparedFolder {
public:
    DialogLog log;
    TForm1 form{Places{folder.path(), folder.path()}};

    explicit TestWindow(const QByteArray& setupIni = {})
        : PreparedFolder(setupIni) {
        form.setDialogs(std::make_unique<RecordingDialogs>(log));
    }

    void openPort(const QString& name) {
        form.ComboBox1->setEditText(name);
        click(form.OpenCom);
    }
    static void click(QAbstractButton* b) { QTest::mouseClick(b, Qt::LeftButton); }

    // Types a text as an operator does: ASCII by key presses, Chinese as the
    // input method commits it.
    static void type(QLineEdit* field, const QString& text) {
        field->clear();
        for (QChar c : text) {
            if (c.unicode() < 0x80) {
                QTest::keyClick(field, c.toLatin1());
            } else {
                QInputMethodEvent commit;
                commit.setCommitString(QString(c));
                QCoreApplication::sendEvent(field, &commit);
            }
        }
    }
    static void typeCombo(QComboBox* box, const QString& text) { type(box->lineEdit(), text); }

    QString path(const QString& name) const { return folder.filePath(name); }
    bool exists(const QString& name) const { return QFile::exists(path(name)); }
    void writeFile(const QString& name, const QByteArray& bytes) const {
        test::writeFile(path(name), bytes);
    }
    QByteArray readFile(const QString& name) const { return test::readFile(path(name)); }
    bool nothingShown() const { return log.messages.isEmpty() && log.errors.isEmpty(); }
};

// The window with its port open on a fresh pseudo-terminal, whose far end
// plays the screen.
struct OpenWindow {
    PtyPair pty;
    TestWindow w;
    explicit OpenWindow(const QByteArray& setupIni = {})
        : w(setupIni) {
        w.openPort(pty.slavePath());
    }
};

} // namespace winscreen::test
