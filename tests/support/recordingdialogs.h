#pragma once
// Message boxes that tests answer: every box is recorded, questions get the
// answer the test set.

#include "app/dialogs.h"

#include <QStringList>

#include <functional>

namespace winscreen::test {

struct DialogLog {
    QStringList messages;
    QStringList errors;
    QStringList questions;
    bool answer = true;
    // Runs while a message box is open (the real box runs the event loop).
    std::function<void(const QString&)> whileMessageOpen;
};

class RecordingDialogs : public Dialogs {
public:
    explicit RecordingDialogs(DialogLog& log)
        : m_log(log) {}
    void showMessage(const QString& text) override {
        m_log.messages << text;
        if (m_log.whileMessageOpen)
            m_log.whileMessageOpen(text);
    }
    void showError(const QString& text) override { m_log.errors << text; }
    bool confirm(const QString& question) override {
        m_log.questions << question;
        return m_log.answer;
    }

private:
    DialogLog& m_log;
};

} // namespace winscreen::test
