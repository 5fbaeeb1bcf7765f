#include "BoundedCalls.h"

#include <condition_variable>
#include <mutex>
#include <thread>

// The state the caller and the thread share; the thread keeps it alive after the caller gave up.
struct BoundedCalls::Worker
{
    std::mutex mutex;
    std::condition_variable changed;
    std::function<void()> call;
    std::function<void()> cleanUp;
    bool pending = false;
    bool stop = false;
    std::thread thread;

    static void loop(const std::shared_ptr<Worker>& self)
    {
        std::unique_lock lock(self->mutex);
        for (;;) {
            self->changed.wait(lock, [&self] { return self->pending || self->stop; });
            if (self->pending) {
                std::function<void()> call = std::move(self->call);
                lock.unlock();
                call();
                lock.lock();
                self->pending = false;
                self->changed.notify_all();
            }
            if (self->stop) {
                std::function<void()> cleanUp = std::move(self->cleanUp);
                lock.unlock();
                if (cleanUp)
                    cleanUp();
                return;
            }
        }
    }
};

BoundedCalls::BoundedCalls() = default;

BoundedCalls::~BoundedCalls()
{
    if (!m_worker)
        return;
    bool running = false;
    {
        std::lock_guard lock(m_worker->mutex);
        m_worker->stop = true;
        m_worker->changed.notify_all();
        running = m_worker->pending;
    }
    // A call that never returns would hold whoever lets this object go; the thread ends once the
    // call does.
    if (running)
        m_worker->thread.detach();
    else
        m_worker->thread.join();
}

bool BoundedCalls::run(std::function<void()> call, std::chrono::milliseconds bound)
{
    if (m_worker) {
        bool running = false;
        {
            std::lock_guard lock(m_worker->mutex);
            running = m_worker->pending;
        }
        // The caller did not give the last call up: this call would wait behind it.
        if (running)
            giveUp({});
    }
    if (!m_worker) {
        m_worker = std::make_shared<Worker>();
        m_worker->thread = std::thread(&Worker::loop, m_worker);
    }
    std::unique_lock lock(m_worker->mutex);
    m_worker->call = std::move(call);
    m_worker->pending = true;
    m_worker->changed.notify_all();
    return m_worker->changed.wait_for(lock, bound, [this] { return !m_worker->pending; });
}

void BoundedCalls::giveUp(std::function<void()> cleanUp)
{
    if (!m_worker)
        return;
    {
        std::lock_guard lock(m_worker->mutex);
        m_worker->cleanUp = std::move(cleanUp);
        m_worker->stop = true;
        m_worker->changed.notify_all();
    }
    m_worker->thread.detach();
    m_worker.reset();
}
