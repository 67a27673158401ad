#include "app/logwindow.h"

#include "files/safefile.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

namespace winscreen {

QString logFileFaultText(const QString& path, const QString& reason) {
    return TLogWindow::tr("Could not write the log file %1 (%2); later entries are not in the file")
        .arg(path, reason);
}

namespace {
// The kind filter's items, in the order of TrafficKind, after "All".
QStringList kindItems() {
    return {TLogWindow::tr("All"),          TLogWindow::tr("Test texts"),
            TLogWindow::tr("Parameters"),   TLogWindow::tr("Window-number glyphs"),
            TLogWindow::tr("Radio module"), TLogWindow::tr("Replies"),
            TLogWindow::tr("0x68 echoes"),  TLogWindow::tr("Unknown")};
}
} // namespace

TLogWindow::TLogWindow(TrafficLog& log, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , m_log(log)
    , m_view(new QPlainTextEdit(this))
    , m_direction(new QComboBox(this))
    , m_kind(new QComboBox(this))
    , m_flush(new QTimer(this)) {
    // New lines are shown in batches, 40 ms after the first: the click that
    // wrote a frame does not wait for the text to be laid out.
    m_flush->setSingleShot(true);
    m_flush->setInterval(40);
    connect(m_flush, &QTimer::timeout, this, &TLogWindow::flush);
    setObjectName(QStringLiteral("LogWindow"));
    m_view->setAccessibleName(tr("Traffic log"));
    // Escape closes the log window, as it closes a dialog.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &QWidget::close);
    setWindowTitle(tr("Traffic log"));
    m_view->setObjectName(QStringLiteral("LogView"));
    m_view->setReadOnly(true);
    m_view->setLineWrapMode(
        QPlainTextEdit::WidgetWidth); // long frames wrap: the decoded part stays in sight
    m_view->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    m_view->setMaximumBlockCount(TrafficLog::MaxEntries);
    m_view->setFont(QFont(QStringLiteral("Monospace"), 10));
    m_direction->addItems({tr("All"), tr("Sent"), tr("Received")});
    m_kind->addItems(kindItems());
    auto* copy = new QPushButton(tr("Copy"), this);
    auto* saveButton = new QPushButton(tr("Save…"), this);
    auto* bar = new QHBoxLayout;
    // Each filter named by its label, also for a screen reader (its own
    // text would be the item shown, "All" for both).
    for (const auto& [caption, box] :
         {std::pair{tr("Direction"), m_direction}, std::pair{tr("Kind"), m_kind}}) {
        auto* label = new QLabel(caption, this);
        label->setBuddy(box);
        box->setAccessibleName(caption);
        bar->addWidget(label);
        bar->addWidget(box);
    }
    bar->addStretch(1);
    bar->addWidget(copy);
    bar->addWidget(saveButton);
    // Shown once the log file (winscreen --log) stops taking lines.
    m_fileFault = new QLabel(this);
    m_fileFault->setObjectName(QStringLiteral("LogFileFault"));
    // A dark red on a light palette, a light one on a dark palette: readable on either.
    {
        QPalette pal = m_fileFault->palette();
        const bool darkWindow = pal.color(QPalette::Window).lightness() < 128;
        pal.setColor(QPalette::WindowText,
                     darkWindow ? QColor(0xFF, 0x8A, 0x80) : QColor(0xB0, 0x00, 0x00));
        m_fileFault->setPalette(pal);
    }
    m_fileFault->setWordWrap(true);
    m_fileFault->setVisible(false);
    // The network line the port is on, when it is one.
    m_line = new QLabel(this);
    m_line->setObjectName(QStringLiteral("LogLine"));
    m_line->setWordWrap(true);
    const auto showLine = [this](const QString& text) {
        m_line->setText(text);
        m_line->setVisible(!text.isEmpty());
    };
    showLine(m_log.lineDescription());
    connect(&m_log, &TrafficLog::lineDescriptionChanged, this, showLine);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(m_line);
    layout->addWidget(m_fileFault);
    layout->addWidget(m_view, 1);
    resize(960, 420);

    connect(m_direction, &QComboBox::currentIndexChanged, this, &TLogWindow::refill);
    connect(m_kind, &QComboBox::currentIndexChanged, this, &TLogWindow::refill);
    connect(&m_log, &TrafficLog::added, this, &TLogWindow::append);
    connect(copy, &QPushButton::clicked, this, [this] {
        const QString selected =
            m_view->textCursor().selectedText().replace(QChar::ParagraphSeparator, u'\n');
        QApplication::clipboard()->setText(selected.isEmpty() ? shownLines().join(u'\n')
                                                              : selected);
    });
    connect(saveButton, &QPushButton::clicked, this, &TLogWindow::save);
    connect(&m_log, &TrafficLog::logFileFailed, this, &TLogWindow::showFileFault);
    if (!m_log.logFileFailure().isEmpty()) showFileFault(m_log.logFileFailure());
    refill();
}

void TLogWindow::showFileFault(const QString& reason) {
    m_fileFault->setText(logFileFaultText(m_log.logFilePath(), reason));
    m_fileFault->setVisible(true);
}

bool TLogWindow::passes(const TrafficEntry& e) const {
    const int d = m_direction->currentIndex();
    if ((d == 1 && e.direction != Direction::Out) || (d == 2 && e.direction != Direction::In))
        return false;
    const int k = m_kind->currentIndex();
    return k <= 0 || static_cast<int>(e.kind) == k - 1;
}

QStringList TLogWindow::shownLines() const {
    // (Lines still waiting for the next batch are counted too.)
    QStringList lines;
    for (const TrafficEntry& e : m_log.entries())
        if (passes(e)) lines << e.shownLine();
    return lines;
}

void TLogWindow::refill() {
    m_pending = 0;
    m_view->setPlainText(shownLines().join(u'\n'));
    m_view->verticalScrollBar()->setValue(m_view->verticalScrollBar()->maximum());
}

void TLogWindow::append(int) {
    ++m_pending;
    if (!m_flush->isActive()) m_flush->start();
}

void TLogWindow::flush() {
    const std::deque<TrafficEntry>& entries = m_log.entries();
    const size_t count = std::min<size_t>(size_t(m_pending), entries.size());
    m_pending = 0;
    QStringList lines;
    for (auto it = entries.end() - qsizetype(count); it != entries.end(); ++it)
        if (passes(*it)) lines << it->shownLine();
    if (lines.isEmpty()) return;
    // New lines are followed only while the operator is at the bottom.
    QScrollBar* bar = m_view->verticalScrollBar();
    const bool atBottom = bar->value() >= bar->maximum() - 2;
    const int kept = bar->value();
    m_view->appendPlainText(lines.join(u'\n'));
    bar->setValue(atBottom ? bar->maximum() : kept);
}

FileWrite TLogWindow::saveTo(const QString& path) const {
    QByteArray out;
    const bool csv = path.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive);
    if (csv) out += "time,direction,channel,kind,bytes,decoded\r\n";
    for (const TrafficEntry& e : m_log.entries())
        if (passes(e)) out += (csv ? e.csvRow() : e.line()).toUtf8() + (csv ? "\r\n" : "\n");
    return replaceFile(path, out, WriteOptions{});
}

void TLogWindow::save() {
    const QString path = QFileDialog::getSaveFileName(
        this, tr("Save the traffic log"), tr("traffic-log.txt"), tr("Text (*.txt);;CSV (*.csv)"));
    if (path.isEmpty()) return;
    if (const FileWrite saved = saveTo(path); !saved.ok)
        QMessageBox::warning(this, windowTitle(),
                             tr("Unable to write to %1: %2").arg(path, saved.reason));
}

} // namespace winscreen
