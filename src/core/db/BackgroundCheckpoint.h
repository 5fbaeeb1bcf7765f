#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

struct sqlite3;

// Copies a SQLite file's write-ahead log back into the file on a thread of its own. SQLite makes that
// copy itself at the end of the commit that brings the log past a thousand pages, and the copy ends
// with two syncs to the disk of a few milliseconds each: the desk's window stood still for them in
// whatever it happened to be writing, every few runs of the release timer or every few cards. Here
// such a commit only wakes the thread, which copies on a connection of its own while the desk goes on
// reading and writing (a copy holds up neither). The file and what survives a power cut are as they
// were: only who waits for the disk changes.
class BackgroundCheckpoint
{
public:
    // Takes over the copies of `connection`, a connection to a file in write-ahead mode. When a second
    // connection to the file cannot be opened, the connection keeps copying on its own.
    explicit BackgroundCheckpoint(sqlite3* connection);
    // Waits for a copy under way and hands the copies back to the connection.
    ~BackgroundCheckpoint();
    BackgroundCheckpoint(const BackgroundCheckpoint&) = delete;
    BackgroundCheckpoint& operator=(const BackgroundCheckpoint&) = delete;

    // Whether the thread runs the copies.
    bool running() const { return m_thread.joinable(); }
    // Copies the thread has run.
    int copies() const { return m_copies.load(); }

private:
    static int afterCommit(void* self, sqlite3* connection, const char* database, int pages);
    void run();

    sqlite3* m_connection;
    sqlite3* m_own = nullptr;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_due = false;
    bool m_stopping = false;
    std::atomic<int> m_copies{0};
    std::thread m_thread;
};
