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

// Seeds the C library's stream and the default cosmetic stream, and keeps the seed, so a
// level can seed its own cosmetic stream from the same value. 1 until called, as rand's.
void SeedRandom(uint32_t _seed);
uint32_t GetRandomSeed();

// Draws that only change how things look (particles, idle animations, pulse gaps) come
// from a stream of their own, so adding or removing one never moves the rules' draws
// over rand and a seeded level replays the same. A level binds its own generator for its
// life; null goes back to the engine's default one.
void BindCosmeticRandom(RandomGenerator* _generator);
// Back to the default when _generator is the one bound; another's binding stays.
void UnbindCosmeticRandom(const RandomGenerator* _generator);
// As RandomRange (min, max) over rand, bounds and all, from the cosmetic stream.
int32_t CosmeticRandomRange(int32_t _min, int32_t _max);

} // namespace Kelvane::Engine
