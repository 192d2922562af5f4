#pragma once
#include "tarnel/modules/lang/Signal.h"
#include "tarnel/modules/net/HttpTaskQueue.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace net {

// Bounded hand-over of finished tasks from one producer to one consumer without a
// shared lock: each slot's state says who may touch it, and a side only sleeps on
// a signal when its slot is not ready.
class HttpTaskQueue::CompletionRing {
public:
    static constexpr std::size_t kSlots = 2048;

    struct Item {
        lang::Ptr<HttpTaskImpl> task;
        lang::Ptr<UrlError> error; // null on success
    };

    CompletionRing();
    ~CompletionRing();

    // Blocks while the ring is full; false only after stop.
    bool push(Item _item);
    // Blocks while the ring is empty; false once stopped and drained up to the
    // first empty slot.
    bool pop(Item& _item);
    // Wakes both sides; waiting sides fail from then on.
    void stop();
    bool isStopped() const { return m_stopped; }

private:
    enum State : uint8_t { Empty = 0, Full = 1, FullProducerWaiting = 2, EmptyConsumerWaiting = 3 };

    struct Slot {
        Item item;
        std::atomic<uint8_t> state{Empty};
    };

    void store(Slot& _slot, Item&& _item);
    void take(Slot& _slot, Item& _item);

    alignas(128) std::size_t m_readIndex = 0;
    alignas(128) std::size_t m_writeIndex = 0;
    alignas(128) std::unique_ptr<Slot[]> m_slots;
    lang::Signal m_itemAvailable;
    lang::Signal m_spaceAvailable;
    std::atomic<bool> m_stopped{false};
};

} // namespace net
