#pragma once
// The simulated screen's end of the serial line: a pseudo-terminal it makes
// itself (the tool opens the other end), or an existing serial port.

#include <QByteArray>
#include <QObject>
#include <QSerialPort>
#include <QString>

class QSocketNotifier;

namespace winscreen::sim {

class SimLine : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // The port the tool opens.
    virtual QString portPath() const = 0;
    virtual bool isOpen() const = 0;
    virtual void write(const QByteArray& bytes) = 0;
signals:
    void received(const QByteArray& bytes);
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

private:
    void readMaster();
    int m_master = -1;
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
    void write(const QByteArray& bytes) override { m_port.write(bytes); }

private:
    QString m_openFault; // why the port did not open
    QSerialPort m_port;
};

} // namespace winscreen::sim
