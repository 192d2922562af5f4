#pragma once
#include <cstdint>
#include <random>

namespace Kelvane::Engine {

// Seeded 32-bit Mersenne Twister (MT19937). A plain value: copies continue the
// sequence of the generator they were copied from.
class RandomGenerator {
public:
    explicit RandomGenerator(int32_t _seed);

    // Stores the seed and restarts the standard MT19937 sequence for it.
    void Seed(int32_t _seed);
    int32_t GetSeed() const { return m_seed; }
    uint32_t Next() { return static_cast<uint32_t>(m_engine()); }

private:
    int32_t m_seed = 1;
    std::mt19937 m_engine; // default seed 5489 until Seed
};

// Uniform from _min to _max, both included: each 32-bit draw is masked to the
// bits that max - min needs and drawn again while it is out of range.
int32_t RandomRange(RandomGenerator& _generator, int32_t _min, int32_t _max);

// Over the C library's rand: _min when _max equals it, else _min + rand() % (_max - _min),
// so _max itself never comes.
int32_t RandomRange(int32_t _min, int32_t _max);

} // namespace Kelvane::Engine
