#pragma once

#include <QString>

// One program at a time on an encoder, across every user and service of the machine: an exclusive
// lock on a file named by the device, in /run/lock (the temporary folder where there is none). The
// file stays; the kernel lets the lock go with the process, so a program that was killed leaves no
// stale lock behind. Any user may open the file read-only, which is all a lock needs.
class EncoderLock
{
public:
    explicit EncoderLock(const QString& device);
    ~EncoderLock();
    EncoderLock(const EncoderLock&) = delete;
    EncoderLock& operator=(const EncoderLock&) = delete;

    // Waits up to `waitMs` for the encoder; false when another program kept it that long, or the
    // lock file cannot be opened.
    bool tryLock(int waitMs);
    // The lock file of a device.
    static QString pathOf(const QString& device);

private:
    QString m_path;
    int m_fd = -1;
};
