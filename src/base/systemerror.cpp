/*
 * Turns an errno value into words by a switch over the common errors, each with a literal of its
 * own so that Qt's translation tools can collect it, and leaves the rest to strerror. The number
 * is passed in, so a caller has to save errno before another call changes it.
 */
#include "base/systemerror.h"

#include <cerrno>
#include <cstring>

namespace winscreen {

QString systemErrorText(int error) {
    // The English texts are the GNU C library's, so the C locale reads as before.
    switch (error) {
    case ENOENT:
        return SystemWords::tr("No such file or directory");
    case EACCES:
        return SystemWords::tr("Permission denied");
    case EPERM:
        return SystemWords::tr("Operation not permitted");
    case EROFS:
        return SystemWords::tr("Read-only file system");
    case ENOSPC:
        return SystemWords::tr("No space left on device");
#ifdef EDQUOT
    // Not every platform defines this error, hence the test around it. The same goes for ELOOP and
    // the network errors below.
    case EDQUOT:
        return SystemWords::tr("Disk quota exceeded");
#endif
    case EISDIR:
        return SystemWords::tr("Is a directory");
    case ENOTDIR:
        return SystemWords::tr("Not a directory");
    case EEXIST:
        return SystemWords::tr("File exists");
    case EIO:
        return SystemWords::tr("Input/output error");
    case ENXIO:
        return SystemWords::tr("No such device or address");
    case ENODEV:
        return SystemWords::tr("No such device");
    case EBUSY:
        return SystemWords::tr("Device or resource busy");
    case ENAMETOOLONG:
        return SystemWords::tr("File name too long");
#ifdef ELOOP
    case ELOOP:
        return SystemWords::tr("Too many levels of symbolic links");
#endif
    case EFBIG:
        return SystemWords::tr("File too large");
    case EMFILE:
        return SystemWords::tr("Too many open files");
#ifdef ECONNREFUSED
    // The test for ECONNREFUSED stands for the whole group: a platform that has it is taken to
    // have the other five as well.
    case ECONNREFUSED:
        return SystemWords::tr("Connection refused");
    case ECONNRESET:
        return SystemWords::tr("Connection reset by peer");
    case ETIMEDOUT:
        return SystemWords::tr("Connection timed out");
    case EHOSTUNREACH:
        return SystemWords::tr("No route to host");
    case ENETUNREACH:
        return SystemWords::tr("Network is unreachable");
    case EPIPE:
        return SystemWords::tr("Broken pipe");
#endif
    default:
        // strerror answers in the locale's encoding, so its bytes are converted as local text.
        // This also covers numbers the C library does not know.
        return QString::fromLocal8Bit(std::strerror(error));
    }
}

} // namespace winscreen
