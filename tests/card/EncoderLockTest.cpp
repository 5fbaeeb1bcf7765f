// One program at a time on an encoder, across users: the lock is the machine's.
#include "core/card/EncoderLock.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <optional>

#include <unistd.h>

using namespace Qt::StringLiterals;

TEST(EncoderLockTest, OneHolderPerDeviceAndTheHoldEndsWithItsHolder)
{
    const QString device = u"/dev/bus/usb/001/%1"_s.arg(::getpid());
    std::optional<EncoderLock> first(std::in_place, device);
    ASSERT_TRUE(first->tryLock(0));
    EXPECT_FALSE(EncoderLock(device).tryLock(30)) << "a second holder of the same device";
    EXPECT_TRUE(EncoderLock(device + u"-other"_s).tryLock(0)) << "another device is free";
    first.reset();
    EXPECT_TRUE(EncoderLock(device).tryLock(0));

    // Not in the user's own runtime folder, which another user or a service never sees.
    const QString path = EncoderLock::pathOf(device);
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    EXPECT_FALSE(!runtime.isEmpty() && path.startsWith(runtime)) << path.toStdString();
    if (QFileInfo(u"/run/lock"_s).isWritable()) {
        EXPECT_TRUE(path.startsWith(u"/run/lock/"_s)) << path.toStdString();
    }
}

TEST(EncoderLockTest, AnotherUserIsKeptOffTheEncoderToo)
{
    // The system's interpreter: a user's own (in root's home) is not another user's to run.
    const QString python = u"/usr/bin/python3"_s;
    if (::geteuid() != 0 || !QFileInfo(python).isExecutable())
        GTEST_SKIP() << "needs root to act as a second user, and " << python.toStdString();
    const QString device = u"/dev/bus/usb/002/%1"_s.arg(::getpid());
    std::optional<EncoderLock> held(std::in_place, device);
    ASSERT_TRUE(held->tryLock(0));
    // nobody opens the same file as the program does and asks for the lock without waiting: 9 when
    // it is held.
    const auto asNobody = [&device, &python] {
        const QString script = uR"(import fcntl, os, sys
fd = os.open(sys.argv[1], os.O_RDONLY | os.O_NOFOLLOW)
try:
    fcntl.flock(fd, fcntl.LOCK_EX | fcntl.LOCK_NB)
except BlockingIOError:
    sys.exit(9))"_s;
        QProcess process;
        process.start(u"setpriv"_s, {u"--reuid=65534"_s, u"--regid=65534"_s, u"--clear-groups"_s, python,
                                     u"-c"_s, script, EncoderLock::pathOf(device)});
        process.waitForFinished(30000);
        return process.exitCode();
    };
    EXPECT_EQ(asNobody(), 9);
    // The file the holder made is open to it once the holder lets go.
    held.reset();
    EXPECT_EQ(asNobody(), 0);
}
