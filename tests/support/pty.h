#pragma once
// A pseudo-terminal pair: the slave is a real serial device for the tool (its
// path is typed into the port field), the master is the screen's end of the line.

#include <QByteArray>
#include <QString>

namespace winscreen::test {

class PtyPair {
public:
    PtyPair();
    ~PtyPair();
    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;

    bool isOpen() const { return m_master >= 0; }
    QString slavePath() const { return m_slavePath; }
    int masterFd() const { return m_master; }

    // Reads from the master until count bytes have come or timeoutMs has passed.
    QByteArray read(qsizetype count, int timeoutMs = 2000);
    // Reads whatever comes until the line has been quiet for quietMs.
    QByteArray readUntilQuiet(int quietMs = 200);
    // True when at least one byte can be read within timeoutMs.
    bool waitReadable(int timeoutMs);
    void write(const QByteArray& bytes);
    // Ends the line: the slave's device disappears, as a pulled USB adapter does.
    void closeMaster();
    // How many times this process holds the slave's device open, the pair's
    // own descriptor aside: what the tool has open on it.
    int toolOpens() const;

private:
    int m_master = -1;
    int m_slave = -1;
    QString m_slavePath;
};

} // namespace winscreen::test
