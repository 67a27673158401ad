/*
 * Shows modal message boxes and keeps a list of the open plain ones, so that code run from a box's
 * nested event loop can change its text.
 */
#include "app/dialogs.h"

#include <QMessageBox>

namespace winscreen {

void QtDialogs::showMessage(const QString& text) {
    QMessageBox box(QMessageBox::NoIcon, ApplicationTitle, text, QMessageBox::Ok, m_owner);
    m_openMessages.append(&box);
    box.exec();
    // The box lives on this stack frame, so its pointer must leave the list before the return.
    m_openMessages.removeOne(&box);
}

bool QtDialogs::retextMessage(const QString& shown, const QString& text) {
    for (auto it = m_openMessages.rbegin(); it != m_openMessages.rend(); ++it) {
        if ((*it)->text() == shown) {
            (*it)->setText(text);
            return true;
        }
    }
    return false;
}

void QtDialogs::showError(const QString& text) {
    QMessageBox box(QMessageBox::Critical, ApplicationTitle, text, QMessageBox::Ok, m_owner);
    box.exec();
}

bool QtDialogs::confirm(const QString& question) {
    QMessageBox box(QMessageBox::Question, ApplicationTitle, question,
                    QMessageBox::Yes | QMessageBox::No, m_owner);
    // Closing the box with Escape counts as No.
    return box.exec() == QMessageBox::Yes;
}

} // namespace winscreen
