/*
 * Tests the bounded ring that passes finished tasks from a producer to a consumer: order, waiting
 * when full, and the effect of stop on either side.
 */
#include "tarnel/modules/net/CompletionRing.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using Ring = net::HttpTaskQueue::CompletionRing;

namespace {

lang::Ptr<net::HttpTaskImpl> makeTask()
{
    return lang::Ptr<net::HttpTaskImpl>(new net::HttpTaskImpl(net::UrlRequest()));
}

} // namespace

TEST(CompletionRing, KeepsOrderBetweenTwoThreads)
{
    Ring ring;
    // Enough items to go round the slots three times and end 17 into a fourth, so reuse of slots
    // is covered too.
    constexpr std::size_t kCount = 3 * Ring::kSlots + 17;
    std::vector<lang::Ptr<net::HttpTaskImpl>> tasks;
    for (std::size_t i = 0; i < kCount; ++i)
        tasks.push_back(makeTask());

    std::thread producer([&] {
        for (const auto& task : tasks)
            ASSERT_TRUE(ring.push({task, nullptr}));
    });
    for (std::size_t i = 0; i < kCount; ++i) {
        Ring::Item item;
        ASSERT_TRUE(ring.pop(item));
        ASSERT_EQ(item.task.get(), tasks[i].get()) << i;
    }
    producer.join();
}

TEST(CompletionRing, FullRingBlocksTheProducerUntilASlotFrees)
{
    Ring ring;
    for (std::size_t i = 0; i < Ring::kSlots; ++i)
        ASSERT_TRUE(ring.push({makeTask(), nullptr}));
    std::atomic<bool> pushed{false};
    std::thread producer([&] {
        EXPECT_TRUE(ring.push({makeTask(), nullptr}));
        pushed = true;
    });
    // Gives a push that wrongly succeeds time to show; a correct ring passes however long this
    // takes.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(pushed);
    Ring::Item item;
    ASSERT_TRUE(ring.pop(item));
    producer.join();
    EXPECT_TRUE(pushed);
    // One of kSlots + 1 items is out already, so kSlots remain, the late one included.
    for (std::size_t i = 0; i < Ring::kSlots; ++i)
        ASSERT_TRUE(ring.pop(item));
}

TEST(CompletionRing, StopWakesBothSidesAndDrainsFullSlots)
{
    Ring empty;
    std::thread consumer([&] {
        Ring::Item item;
        EXPECT_FALSE(empty.pop(item));
    });
    // Lets the consumer reach its wait, so that stop has to wake it.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    empty.stop();
    consumer.join();

    Ring full;
    for (std::size_t i = 0; i < Ring::kSlots; ++i)
        ASSERT_TRUE(full.push({makeTask(), nullptr}));
    std::thread producer([&] { EXPECT_FALSE(full.push({makeTask(), nullptr})); });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    full.stop();
    producer.join();
    Ring::Item item;
    std::size_t drained = 0;
    // After stop, pop still hands out the full slots and then returns false. The refused push is
    // not among them.
    while (full.pop(item))
        ++drained;
    EXPECT_EQ(drained, Ring::kSlots);
}
