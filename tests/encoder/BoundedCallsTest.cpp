#include "core/encoder/BoundedCalls.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

using namespace std::chrono_literals;

// A call that returns in time hands its result back; one that hangs costs the caller the bound and
// no more, finishes on its own thread later and is cleaned up after; the next call runs afresh.
TEST(BoundedCallsTest, AHangingCallCostsTheBoundAndIsCleanedUpWhenItReturns)
{
    BoundedCalls calls;
    int result = 0;
    ASSERT_TRUE(calls.run([&result] { result = 7; }, 1000ms));
    EXPECT_EQ(result, 7);

    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    auto finished = std::make_shared<std::atomic<bool>>(false);
    auto cleaned = std::make_shared<std::promise<bool>>();
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(calls.run(
        [released, finished] {
            released.wait();
            *finished = true;
        },
        200ms));
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_GE(waited, 200ms);
    EXPECT_LT(waited, 2s);
    calls.giveUp([finished, cleaned] { cleaned->set_value(finished->load()); });

    // A new call does not wait for the one given up on.
    ASSERT_TRUE(calls.run([&result] { result = 8; }, 1000ms));
    EXPECT_EQ(result, 8);

    std::future<bool> cleanedUp = cleaned->get_future();
    EXPECT_EQ(cleanedUp.wait_for(100ms), std::future_status::timeout)
        << "cleaned up while the call still ran";
    release.set_value();
    ASSERT_EQ(cleanedUp.wait_for(5s), std::future_status::ready);
    EXPECT_TRUE(cleanedUp.get()) << "the clean-up ran before the call had returned";
}

// A caller that forgets giveUp() after a call ran out of time is not held by that call: the next call
// runs at once on a thread of its own, and letting the object go does not wait for the call either.
TEST(BoundedCallsTest, ACallerThatForgetsToGiveUpIsNeverHeldByTheHangingCall)
{
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::future<void> forgetful = std::async(std::launch::async, [released] {
        BoundedCalls calls;
        EXPECT_FALSE(calls.run([released] { released.wait(); }, 50ms));
        auto result = std::make_shared<std::atomic<int>>(0);
        EXPECT_TRUE(calls.run([result] { *result = 9; }, 1000ms));
        EXPECT_EQ(*result, 9);
        EXPECT_FALSE(calls.run([released] { released.wait(); }, 50ms));
    });
    const std::future_status ended = forgetful.wait_for(5s);
    // The hanging calls end in any case, so that a failure here does not hang the test run.
    release.set_value();
    forgetful.wait();
    EXPECT_EQ(ended, std::future_status::ready) << "held by a call never given up on";
}
