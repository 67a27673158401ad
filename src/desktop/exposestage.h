#pragma once
// Tells the start-up trace when the window it watches is first exposed
// (mapped and drawn on): the window's and the benchmark's one-label window's.
// Header only, so that the one-label window links nothing of the tool's.

#include "base/startuptrace.h"

#include <QEvent>
#include <QObject>
#include <QWindow>

namespace winscreen {

class ExposeStage : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Expose && !m_seen &&
            static_cast<QWindow*>(watched)->isExposed()) {
            m_seen = true;
            startupStage("exposed (mapped)");
        }
        return false;
    }

private:
    bool m_seen = false;
};

} // namespace winscreen
