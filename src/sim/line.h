#pragma once
// The simulated screen's end of the serial line: a pseudo-terminal it makes
// itself (the tool opens the other end), or an existing serial port.

#include <QByteArray>
#include <QElapsedTimer>
#include <QTimer>
#include <QObject>
#include <QSerialPort>
#include <QString>

class QSocketNotifier;

namespace winscreen::sim {

class SimLine : public QObject {
    Q_OBJECT
public:
    // Bytes waiting to go out at most; a reply that does not fit is dropped
    // (a tool that stopped reading must not make the simulator grow).
    static constexpr qsizetype MaxOutgoing = 64 * 1024;
    // Bytes taken from the line in one go, so that a flood cannot starve the rest.
    static constexpr qsizetype ReadChunk = 64 * 1024;

    using QObject::QObject;
    // The port the tool opens.
    virtual QString portPath() const = 0;
    virtual bool isOpen() const = 0;
    virtual void write(const QByteArray& bytes) = 0;
    qint64 droppedBytes() const { return m_dropped; }
signals:
    void received(const QByteArray& bytes);

protected:
    qint64 m_dropped = 0;
};

// A new pseudo-terminal: its slave is the port the tool opens.
class PtyLine : public SimLine {
    Q_OBJECT
public:
    explicit PtyLine(QObject* parent = nullptr);
    ~PtyLine() override;
    QString portPath() const override { return m_slavePath; }
    bool isOpen() const override { return m_master >= 0; }
    void write(const QByteArray& bytes) override;
    // Bytes go out at the line's rate, as a screen's UART sends them: 9600
    // baud, ten bits a byte, 1.04 ms each. Off, they go out at once.
    void setPaced(bool paced) { m_paced = paced; }
    bool paced() const { return m_paced; }
    static constexpr qint64 NanosecondsPerByte = 1'000'000'000LL * 10 / 9600;

private:
    void readMaster();
    void flush(qsizetype maxBytes = -1);
    void pace();
    int m_master = -1;
    bool m_paced = true;
    QTimer* m_pace = nullptr;  // ticks while paced bytes wait
    QElapsedTimer m_paceClock; // since the first byte of the present burst
    qint64 m_pacedSent = 0;    // bytes of the present burst gone out
    QByteArray m_outgoing; // not yet taken by the line, from m_sent on
    qsizetype m_sent = 0;
    QSocketNotifier* m_writable = nullptr;
    int m_slave = -1; // kept open: the tool may close and reopen its end
    QString m_slavePath;
    QSocketNotifier* m_notifier = nullptr;
};

// An existing serial port (a null-modem cable to the tool, or a radio pair).
class SerialLine : public SimLine {
    Q_OBJECT
public:
    explicit SerialLine(const QString& port, QObject* parent = nullptr);
    QString portPath() const override { return m_port.portName(); }
    bool isOpen() const override { return m_port.isOpen(); }
    QString errorString() const { return m_openFault; }
    void write(const QByteArray& bytes) override {
        if (m_port.bytesToWrite() + bytes.size() > MaxOutgoing)
            m_dropped += bytes.size();
        else
            m_port.write(bytes);
    }

private:
    QString m_openFault; // why the port did not open
    QSerialPort m_port;
};

} // namespace winscreen::sim
