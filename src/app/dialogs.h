#pragma once
// The window's message boxes, behind one small interface so that tests can
// answer them. The real ones are modal and keep the event loop running.

#include <QList>
#include <QString>

class QMessageBox;
class QWidget;

namespace winscreen {

// The application's title, the caption of its error boxes.
inline const QString ApplicationTitle = QStringLiteral("双行屏测试");

class Dialogs {
public:
    virtual ~Dialogs() = default;
    // A plain message with an OK button.
    virtual void showMessage(const QString& text) = 0;
    // Changes the text of the open message box that shows `shown` (the
    // innermost one, if several do). False when none is open.
    virtual bool retextMessage(const QString& shown, const QString& text) = 0;
    // The error box: the application title as caption, an error icon, OK.
    virtual void showError(const QString& text) = 0;
    // A question with Yes and No; true for Yes.
    virtual bool confirm(const QString& question) = 0;
};

class QtDialogs : public Dialogs {
public:
    explicit QtDialogs(QWidget* owner)
        : m_owner(owner) {}
    void showMessage(const QString& text) override;
    bool retextMessage(const QString& shown, const QString& text) override;
    void showError(const QString& text) override;
    bool confirm(const QString& question) override;

private:
    QWidget* m_owner;
    QList<QMessageBox*> m_openMessages; // innermost last
};

} // namespace winscreen
