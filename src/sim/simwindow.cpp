/*
 * Shows a running simulator in a window: the LED picture on top, a line of state below it, the log
 * at the bottom. LedView redraws all screens from the simulator's state on a timer of its own,
 * while SimWindow follows the simulator's signals to add log lines and refresh the state. Both
 * hold a reference to the simulator, not a copy, so it must outlive them.
 */
#include "sim/simwindow.h"

#include "sim/render.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace winscreen::sim {

LedView::LedView(const ScreenSimulator& sim, QWidget* parent)
    : QWidget(parent)
    , m_sim(sim) {
    // A line longer than the screen runs through; the scroll speed (1-15)
    // sets how fast.
    auto* timer = new QTimer(this);
    // The interval is set anew on each tick, so a speed from a parameter frame takes effect
    // without a restart: speed 1 gives 150 ms a dot, speed 15 gives 10 ms. The first screen's
    // speed drives the whole hall.
    connect(timer, &QTimer::timeout, this, [this, timer] {
        ++m_scroll;
        timer->setInterval(qBound(10, 160 - 10 * m_sim.screen().speed, 160));
        update();
    });
    timer->start(100);
    // Each screen claims 32 * 4 + 16 = 144 pixels, so ten need 1440. The scroll area respects this
    // minimum and scrolls instead of squeezing the picture.
    setMinimumHeight(int(m_sim.screens().size()) * (Rows * 4 + 16));
}

QSize LedView::sizeHint() const {
    return renderHall(m_sim.screens(), 0).size();
}

void LedView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QColor(20, 20, 20));
    const QImage img = renderHall(m_sim.screens(), m_scroll);
    // Scaled to fit with its proportions kept; the space left over is split evenly, so a picture
    // 400 wide in a view of 600 starts at 100.
    const QImage shown = img.scaled(size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
    p.drawImage((width() - shown.width()) / 2, (height() - shown.height()) / 2, shown);
}

SimWindow::SimWindow(ScreenSimulator& sim, QWidget* parent)
    : QWidget(parent)
    , m_sim(sim)
    , m_view(new LedView(sim, this))
    , m_state(new QLabel(this))
    , m_log(new QPlainTextEdit(this)) {
    setWindowTitle(
        Sim::tr("winscreen-sim — simulated window screen — %1").arg(sim.line()->portPath()));
    m_log->setReadOnly(true);
    // The view drops its oldest lines beyond this, but saving writes the simulator's own log,
    // which can hold more than is seen here.
    m_log->setMaximumBlockCount(5000);
    for (const QString& line : sim.log())
        m_log->appendPlainText(line);
    auto* save = new QPushButton(Sim::tr("Save log…"), this);
    connect(save, &QPushButton::clicked, this, [this] {
        const QString path = QFileDialog::getSaveFileName(this, Sim::tr("Save log"),
                                                          QStringLiteral("winscreen-sim.log"));
        // An empty path means the dialog was cancelled, which is no error.
        if (!path.isEmpty() && !m_sim.saveLog(path))
            QMessageBox::warning(this, windowTitle(), Sim::tr("Cannot write %1").arg(path));
    });
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_state, 1);
    bottom->addWidget(save);
    // The screens scroll: a hall of ten is taller than a laptop's display.
    auto* screens = new QScrollArea(this);
    screens->setObjectName(QStringLiteral("SimScreens"));
    screens->setWidget(m_view);
    screens->setWidgetResizable(true);
    screens->setFrameShape(QFrame::NoFrame);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(screens, 2);
    layout->addLayout(bottom);
    layout->addWidget(m_log, 1);
    // Connected after the earlier lines were copied above, so no line appears twice.
    connect(&sim, &ScreenSimulator::logged, m_log, &QPlainTextEdit::appendPlainText);
    connect(&sim, &ScreenSimulator::screenChanged, this, &SimWindow::showState);
    connect(&sim, &ScreenSimulator::logged, this, &SimWindow::showState);
    showState();
    // Room for a screen's picture and a few lines of its log, small enough
    // to stand beside the tool's window; within the display it opens on.
    QSize size(600, 400);
    // A display with 640 x 400 available limits the window to 576 x 360.
    if (const QScreen* shown = screen())
        size = size.boundedTo(shown->availableGeometry().size() * 9 / 10);
    resize(size);
}

// The addresses of all screens are listed, but length, window number and speed are those of the
// first.
void SimWindow::showState() {
    const ScreenState& s = m_sim.screen();
    QStringList addresses;
    for (const ScreenState& each : m_sim.screens())
        addresses << QString::number(each.address);
    m_state->setText(
        Sim::tr("Port %1 · address %2 · length %3 dots · window number %4 · speed %5%6")
            .arg(m_sim.line()->portPath())
            .arg(addresses.join(u','))
            .arg(s.lengthDots)
            .arg(s.windowNumber)
            .arg(s.speed)
            .arg(m_sim.module().kind
                     ? Sim::tr(" · radio module of kind %1").arg(*m_sim.module().kind)
                     : QString()));
    m_view->update();
}

} // namespace winscreen::sim
