#include "app/dialogs.h"

#include <QMessageBox>

namespace winscreen {

void QtDialogs::showMessage(const QString& text) {
    QMessageBox box(QMessageBox::NoIcon, ApplicationTitle, text, QMessageBox::Ok, m_owner);
    box.exec();
}

void QtDialogs::showError(const QString& text) {
    QMessageBox box(QMessageBox::Critical, ApplicationTitle, text, QMessageBox::Ok, m_owner);
    box.exec();
}

bool QtDialogs::confirm(const QString& question) {
    QMessageBox box(QMessageBox::Question, ApplicationTitle, question,
                    QMessageBox::Yes | QMessageBox::No, m_owner);
    return box.exec() == QMessageBox::Yes;
}

} // namespace winscreen
