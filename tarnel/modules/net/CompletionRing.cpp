/*
 * Passes items through a circle of slots from one pushing thread to one popping thread. Each side
 * advances its own index, and the slot's atomic state hands the item over. A side that finds its
 * slot not ready marks it as waited for and sleeps; the other side sees the mark, changes the
 * state and sets the signal.
 */
#include "tarnel/modules/net/CompletionRing.h"

namespace net {

HttpTaskQueue::CompletionRing::CompletionRing() : m_slots(new Slot[kSlots]) {}

HttpTaskQueue::CompletionRing::~CompletionRing() = default;

void HttpTaskQueue::CompletionRing::store(Slot& _slot, Item&& _item)
{
    // Item and index are written before the state turns Full, because from then on the consumer
    // may empty the slot.
    _slot.item = std::move(_item);
    m_writeIndex = (m_writeIndex + 1) % kSlots;
    uint8_t expected = Empty;
    if (!_slot.state.compare_exchange_strong(expected, Full)) {
        // The consumer started waiting on this slot meanwhile.
        _slot.state.store(Full);
        m_itemAvailable.set();
    }
}

void HttpTaskQueue::CompletionRing::take(Slot& _slot, Item& _item)
{
    _item = std::move(_slot.item);
    // Drops anything the move left behind while the slot still belongs to the consumer; once it is
    // Empty the producer may write to it.
    _slot.item = Item();
    m_readIndex = (m_readIndex + 1) % kSlots;
    uint8_t expected = Full;
    if (!_slot.state.compare_exchange_strong(expected, Empty)) {
        // The producer started waiting for this slot meanwhile.
        _slot.state.store(Empty);
        m_spaceAvailable.set();
    }
}

bool HttpTaskQueue::CompletionRing::push(Item _item)
{
    Slot& slot = m_slots[m_writeIndex];
    switch (slot.state.load()) {
    case Empty:
        store(slot, std::move(_item));
        return true;
    // The consumer sleeps on this very slot and won't change its state, so a plain store is
    // enough.
    case EmptyConsumerWaiting:
        slot.item = std::move(_item);
        m_writeIndex = (m_writeIndex + 1) % kSlots;
        slot.state.store(Full);
        m_itemAvailable.set();
        return true;
    case Full: {
        uint8_t expected = Full;
        // Fails if the consumer emptied the slot after the load above; there is then room and no
        // need to sleep.
        if (slot.state.compare_exchange_strong(expected, FullProducerWaiting)) {
            m_spaceAvailable.wait();
            if (m_stopped)
                return false;
            // A set signal stays set, so without the reset the next wait on a full ring would
            // return at once.
            m_spaceAvailable.reset();
        }
        store(slot, std::move(_item));
        return true;
    }
    // Reached when the slot still bears the producer's own waiting mark, left by a wait that stop
    // ended.
    default:
        return false;
    }
}

bool HttpTaskQueue::CompletionRing::pop(Item& _item)
{
    Slot& slot = m_slots[m_readIndex];
    switch (slot.state.load()) {
    case Full:
        take(slot, _item);
        return true;
    case FullProducerWaiting:
        _item = std::move(slot.item);
        slot.item = Item();
        m_readIndex = (m_readIndex + 1) % kSlots;
        slot.state.store(Empty);
        m_spaceAvailable.set();
        return true;
    case Empty: {
        uint8_t expected = Empty;
        // Mirrors push: a failed exchange means an item has just arrived, so it is taken without
        // sleeping.
        if (slot.state.compare_exchange_strong(expected, EmptyConsumerWaiting)) {
            m_itemAvailable.wait();
            if (m_stopped)
                return false;
            m_itemAvailable.reset();
        }
        take(slot, _item);
        return true;
    }
    default:
        return false;
    }
}

void HttpTaskQueue::CompletionRing::stop()
{
    // Set before the signals, so that a woken side sees it and gives up.
    m_stopped = true;
    m_itemAvailable.set();
    m_spaceAvailable.set();
}

} // namespace net
