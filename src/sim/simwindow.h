#pragma once
// The simulated screen's window: the LED picture, what the screen holds, and
// the log of every frame.

#include "sim/simulator.h"

#include <QWidget>

class QLabel;
class QPlainTextEdit;

namespace winscreen::sim {

class LedView : public QWidget {
    Q_OBJECT
public:
    explicit LedView(const ScreenSimulator& sim, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    const ScreenSimulator& m_sim;
    int m_scroll = 0;
};

class SimWindow : public QWidget {
    Q_OBJECT
public:
    explicit SimWindow(ScreenSimulator& sim, QWidget* parent = nullptr);

private:
    void showState();
    ScreenSimulator& m_sim;
    LedView* m_view;
    QLabel* m_state;
    QPlainTextEdit* m_log;
};

} // namespace winscreen::sim
