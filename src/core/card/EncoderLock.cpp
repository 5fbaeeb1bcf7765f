#include "core/card/EncoderLock.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QThread>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

EncoderLock::EncoderLock(const QString& device) : m_path(pathOf(device)) {}

EncoderLock::~EncoderLock()
{
    if (m_fd >= 0)
        ::close(m_fd); // lets the lock go
}

QString EncoderLock::pathOf(const QString& device)
{
    const QByteArray id = QCryptographicHash::hash(device.toUtf8(), QCryptographicHash::Sha1).toHex();
    const QFileInfo runLock(u"/run/lock"_s);
    const QString folder = runLock.isDir() && runLock.isWritable() ? runLock.filePath() : QDir::tempPath();
    return QDir(folder).filePath(u"frontdesk-encoder-"_s + QString::fromLatin1(id.left(16)) + u".lock"_s);
}

bool EncoderLock::tryLock(int waitMs)
{
    if (m_fd < 0) {
        const QByteArray path = QFile::encodeName(m_path);
        // Another user's file is opened as it is, never with O_CREAT (which a sticky folder refuses on
        // a file of another owner); a link put in its place is not followed.
        constexpr int flags = O_RDONLY | O_NOFOLLOW | O_CLOEXEC;
        m_fd = ::open(path.constData(), flags);
        if (m_fd < 0 && errno == ENOENT) {
            m_fd = ::open(path.constData(), flags | O_CREAT | O_EXCL, 0644);
            if (m_fd >= 0)
                ::fchmod(m_fd, 0644); // whatever the umask: every user opens it
            else if (errno == EEXIST)
                m_fd = ::open(path.constData(), flags);
        }
        if (m_fd < 0)
            return false;
    }
    const QDeadlineTimer deadline(waitMs);
    for (;;) {
        if (::flock(m_fd, LOCK_EX | LOCK_NB) == 0)
            return true;
        if (errno != EWOULDBLOCK && errno != EINTR)
            return false;
        if (deadline.hasExpired())
            return false;
        QThread::msleep(
            static_cast<unsigned long>(std::min<qint64>(20, std::max<qint64>(1, deadline.remainingTime()))));
    }
}
