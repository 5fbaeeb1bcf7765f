#pragma once

#include <QDir>
#include <QString>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

// A folder for the files a target writes: in memory where the system has such a folder, so that
// an input costs no disk write.
inline QString fuzzFolder()
{
    static QTemporaryDir dir(QDir(QStringLiteral("/dev/shm")).exists()
                                 ? QStringLiteral("/dev/shm/frontdesk-fuzz-XXXXXX")
                                 : QDir::tempPath() + QStringLiteral("/frontdesk-fuzz-XXXXXX"));
    if (!dir.isValid()) {
        std::fprintf(stderr, "no folder for the fuzz target's files\n");
        std::abort();
    }
    return dir.path();
}

[[noreturn]] inline void fuzzFail(const char* what, const QString& detail = {})
{
    std::fprintf(stderr, "%s\n%s\n", what, qUtf8Printable(detail));
    std::abort();
}

// Takes bytes off the front of an input.
class FuzzInput
{
public:
    FuzzInput(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}

    std::uint8_t byte() { return m_size > 0 ? (--m_size, *m_data++) : 0; }
    QByteArray bytes(std::size_t count)
    {
        const std::size_t take = count < m_size ? count : m_size;
        const QByteArray out(reinterpret_cast<const char*>(m_data), static_cast<qsizetype>(take));
        m_data += take;
        m_size -= take;
        return out;
    }
    QByteArray rest() { return bytes(m_size); }
    std::size_t left() const { return m_size; }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
};
