/*
 * Pushes numbered events into a queue built with 30 and checks which ones survive and when a
 * listener hears of them. One test overfills the queue and drains it until a pop throws; the other
 * mixes pushes, pops and a removed listener.
 */
#include "zcs/analytics/EventQueue.h"
#include "zcs/core/Exception.h"

#include <gtest/gtest.h>

namespace {

struct CountingListener : zcs::analytics::EventQueueListener {
    void onQueueEvent(int32_t _code) override
    {
        EXPECT_EQ(_code, 0);
        ++calls;
    }
    int calls = 0;
};

lang::analytics::Event numbered(int _number)
{
    return {_number, "event " + std::to_string(_number), {}};
}

} // namespace

TEST(EventQueue, KeepsTheNewestThousandInOrder)
{
    zcs::analytics::EventQueue queue(30);
    // Events 0 to 1000 are one more than the thousand kept, so event 0 is gone and the first pop
    // gives event 1.
    for (int i = 0; i < 1001; ++i)
        queue.push(numbered(i));
    EXPECT_EQ(queue.size(), queue.capacity());
    EXPECT_EQ(queue.pop().name, "event 1");
    EXPECT_EQ(queue.pop().name, "event 2");
    while (!queue.isEmpty())
        queue.pop();
    try {
        queue.pop();
        FAIL() << "popped an empty queue";
    } catch (const zcs::Exception& error) {
        EXPECT_STREQ(error.what(), "Tried to pop empty queue");
    }
}

TEST(EventQueue, EveryThirtiethPushNotifiesWhateverWasTaken)
{
    zcs::analytics::EventQueue queue(30);
    CountingListener listener;
    queue.addListener(&listener);
    for (int i = 0; i < 29; ++i)
        queue.push(numbered(i));
    EXPECT_EQ(listener.calls, 0);
    queue.pop(); // pops do not move the count
    queue.push(numbered(29));
    EXPECT_EQ(listener.calls, 1);
    // 30 pushes so far and 59 more make 89, so the 60th notifies and the 90th is still to come.
    for (int i = 0; i < 59; ++i)
        queue.push(numbered(i));
    EXPECT_EQ(listener.calls, 2);
    // The next push is the 90th, which would notify if the listener were still registered.
    queue.removeListener(&listener);
    queue.push(numbered(0));
    EXPECT_EQ(listener.calls, 2);
}
