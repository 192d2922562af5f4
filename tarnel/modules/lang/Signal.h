#pragma once
#include <cstdint>
#include <memory>

namespace lang {

// Manual-reset event: once set, every present and future wait returns at once
// until reset.
class Signal {
public:
    explicit Signal(bool _initialState = false);
    ~Signal();
    Signal(const Signal&) = delete;
    Signal& operator=(const Signal&) = delete;

    // Sets the state and wakes every waiter.
    void set();
    void reset();
    void wait();
    // True when the signal was or became set, false when the time-out passed first.
    bool wait(uint32_t _timeoutMillis);

private:
    struct Block;
    std::unique_ptr<Block> m_block;
};

} // namespace lang
