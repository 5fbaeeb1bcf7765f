#include "BackgroundCheckpoint.h"

#include <QtGlobal>

#include <sqlite3.h>

namespace {
// The log's length at which SQLite would copy it by itself.
constexpr int kPagesBeforeCopy = 1000;
// A log only grows back to the start once a write begins with every page copied. Writes that come
// back to back (a long import) can keep the thread from ever catching up: past this length the
// connection that commits copies itself, as it did before, so that the log stays bounded.
constexpr int kPagesBeforeCopyingInLine = 4 * kPagesBeforeCopy;
} // namespace

BackgroundCheckpoint::BackgroundCheckpoint(sqlite3* connection) : m_connection(connection)
{
    const char* file = sqlite3_db_filename(connection, "main");
    if (file == nullptr || *file == '\0')
        return;
    if (sqlite3_open_v2(file, &m_own, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        qWarning("checkpoint: %s", m_own ? sqlite3_errmsg(m_own) : "out of memory");
        sqlite3_close_v2(m_own);
        m_own = nullptr;
        return;
    }
    // The copy syncs the log and the file as the desk's own connection would.
    sqlite3_exec(m_own, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
    m_thread = std::thread([this] { run(); });
    // Replaces the connection's own copying, which is a hook of the same kind.
    sqlite3_wal_hook(m_connection, &BackgroundCheckpoint::afterCommit, this);
}

BackgroundCheckpoint::~BackgroundCheckpoint()
{
    if (!m_thread.joinable())
        return;
    sqlite3_wal_autocheckpoint(m_connection, kPagesBeforeCopy);
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_one();
    m_thread.join();
    sqlite3_close_v2(m_own);
}

int BackgroundCheckpoint::afterCommit(void* self, sqlite3* connection, const char* database, int pages)
{
    if (pages < kPagesBeforeCopy)
        return SQLITE_OK;
    if (pages >= kPagesBeforeCopyingInLine) {
        sqlite3_wal_checkpoint_v2(connection, database, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
        return SQLITE_OK;
    }
    auto* checkpoint = static_cast<BackgroundCheckpoint*>(self);
    {
        const std::lock_guard lock(checkpoint->m_mutex);
        checkpoint->m_due = true;
    }
    checkpoint->m_wake.notify_one();
    return SQLITE_OK;
}

void BackgroundCheckpoint::run()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_due || m_stopping; });
        if (m_stopping)
            return;
        m_due = false;
        lock.unlock();
        // Passive: copies what no reader still needs and waits for no one; a reader's older pages
        // are copied at a later commit. Busy only means another desk is copying the same log.
        const int result =
            sqlite3_wal_checkpoint_v2(m_own, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
        if (result != SQLITE_OK && result != SQLITE_BUSY)
            qWarning("checkpoint: %s", sqlite3_errmsg(m_own));
        ++m_copies;
        lock.lock();
    }
}
