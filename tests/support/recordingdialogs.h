#pragma once
// Message boxes that tests answer: every box is recorded, questions get the
// answer the test set.

#include "app/dialogs.h"

#include <QStringList>

#include <algorithm>
#include <functional>

namespace winscreen::test {

struct DialogLog {
    QStringList messages;
    QStringList errors;
    QStringList questions;
    QStringList open;      // the message boxes open now, innermost last
    qsizetype deepest = 0; // the most message boxes ever open at once
    QStringList retexts;   // texts given to an open box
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
        m_log.open << text;
        m_log.deepest = std::max(m_log.deepest, m_log.open.size());
        if (m_log.whileMessageOpen) m_log.whileMessageOpen(text);
        m_log.open.removeLast();
    }
    bool retextMessage(const QString& shown, const QString& text) override {
        for (qsizetype i = m_log.open.size() - 1; i >= 0; --i) {
            if (m_log.open[i] == shown) {
                m_log.open[i] = text;
                m_log.retexts << text;
                return true;
            }
        }
        return false;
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
