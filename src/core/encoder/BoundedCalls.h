#pragma once

#include <chrono>
#include <functional>
#include <memory>

// Runs blocking calls one at a time on a thread of its own and waits for each at most a given time.
// A call that has not returned by then is given up on: its thread is left to finish it alone and
// then runs the clean-up handed to giveUp(), and the next call starts a new thread. The calls must
// therefore own (or share) everything they touch, never borrow from the caller's stack.
class BoundedCalls
{
public:
    BoundedCalls();
    // Never waits for a call still running: it is given up on, without a clean-up.
    ~BoundedCalls();
    BoundedCalls(const BoundedCalls&) = delete;
    BoundedCalls& operator=(const BoundedCalls&) = delete;

    // True when `call` returned within `bound`. After false, giveUp() hands the clean-up to the call
    // still running; a next call without it gives that call up without one.
    bool run(std::function<void()> call, std::chrono::milliseconds bound);
    // Leaves the call still running to its thread, which runs `cleanUp` once the call has returned.
    void giveUp(std::function<void()> cleanUp);

private:
    struct Worker;
    std::shared_ptr<Worker> m_worker;
};
