#pragma once
// Opening a serial port for this tool's use alone, and why an open failed.
//
// Exclusive use has two guards on Linux: Qt's lock file in /run/lock
// ("LCK..ttyUSB0", honoured by minicom, picocom and other programs that use
// the UUCP locks) and an advisory flock() on the device itself, taken by every
// open of this tool (the window's port and the direct port alike) and by other
// programs that use it (pyserial with exclusive=True, for one). Neither stops a
// program that takes no lock; TIOCEXCL, which Qt also sets, is ignored for root.

#include <QSerialPort>
#include <QString>
#include <QStringList>

#include <optional>

namespace winscreen {

enum class PortFault {
    None,
    NoSuchDevice, // the device is not there (an adapter unplugged, a wrong name)
    InUse,        // another program (or this one) holds the port
    StaleLock, // a lock file names a process that is gone, and cannot be taken over (detail: path,
               // then PID)
    NoPermission,   // the user may not open the device (not in the dialout group)
    Refused,        // a network serial server refused the connection
    NoHost,         // the server's name is not found (the name server said so)
    LookupTimedOut, // the name server did not answer within the connect time
    Unreachable,    // no route to the server's network
    TimedOut,       // the server did not answer in time
    BadAddress,     // not HOST:PORT after tcp:// or rfc2217://
    Dropped,        // the server closed the connection while it was being set up
    Interrupted,    // the open was given up (SIGINT or SIGTERM) before it ended
    NoNetworkLines, // this build has no transport for network serial servers
    Other,          // anything else; the detail says what
};

struct PortOpenResult {
    PortFault fault = PortFault::None;
    QString detail; // the system's own words, for Other; what the server said, for Dropped
    bool ok() const { return fault == PortFault::None; }
};

// The device file of a port name: "ttyUSB0" is /dev/ttyUSB0, a path stays as it is.
QString portDevicePath(const QString& portName);

// Opens the port (its name already set) with mode and takes the exclusive
// lock. On failure the port is closed and its error cleared.
PortOpenResult openExclusive(QSerialPort& port, QIODevice::OpenMode mode);

// Why an open port went away: the device is gone, it failed a read or a
// write, or the network serial server closed the connection. (Qt's own text
// after a hang-up is whatever errno an earlier call left, "Inappropriate ioctl
// for device".)
struct PortLoss {
    enum Cause {
        Removed,
        ReadFailed,
        WriteFailed,
        Unavailable,
        ServerClosed,
        NetworkFailed,
        Reset
    };
    PortLoss(Cause why = Unavailable, QString systemWords = {}, QString said = {})
        : cause(why)
        , detail(std::move(systemWords))
        , serverSaid(std::move(said)) {}
    Cause cause;
    QString detail; // the system's own words, for NetworkFailed
    // The text the server sent just before it closed or reset the connection
    // ("Port already in use"), when what it sent was text; empty otherwise.
    QString serverSaid;
};
// The printable text in bytes a server sent (CR, LF and tabs as blanks), or
// empty when they are not text: a screen's replies are not quoted.
QString serverTextOf(const QByteArray& bytes);
PortLoss portLossOf(QSerialPort::SerialPortError error, bool deviceStillThere);

// Whether the port's device file is there.
bool portDeviceExists(const QString& portName);

// Whether this user's rights allow opening the port's device (on Linux, read
// and write access to it: the "dialout" group's on most systems).
bool portMayBeOpened(const QString& portName);

// Classifies a failed open from what the system says of the device, for the
// platform files: whether the device exists and may be read and written, and
// Qt's error.
PortFault classifyOpenFailure(bool exists, bool accessible, QSerialPort::SerialPortError error);

// A port's lock file (UUCP style, as the serial library keeps them) that
// names a process no longer running: left by a program that was killed.
struct StaleLock {
    QString path;
    qint64 pid = 0;
};
// The stale lock of a port, looked for in the lock folders given (by
// default the system's).
std::optional<StaleLock> staleLockOf(const QString& portName, const QStringList& lockFolders = {});

} // namespace winscreen
