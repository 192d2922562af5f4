#include "engine/Core/Random.h"

#include <algorithm>
#include <bit>
#include <cstdlib>

namespace Kelvane::Engine {

namespace {

uint32_t s_randomSeed = 1;
RandomGenerator* s_cosmeticRandom = nullptr;

// The rules' stream: the C library's rand sequence (its additive feedback generator over 31
// words, seeded by the minimal standard generator), kept here rather than drawn from rand
// itself, where any library or screen that calls rand mid-level would move a seeded board.
class RulesStream {
public:
    void Seed(uint32_t _seed)
    {
        int32_t word = _seed == 0 ? 1 : int32_t(_seed);
        m_words[0] = uint32_t(word);
        for (std::size_t i = 1; i < kWords; ++i) {
            // 16807 * word mod (2^31 - 1) without overflow (Schrage's method).
            const int32_t high = word / 127773;
            const int32_t low = word % 127773;
            word = 16807 * low - 2836 * high;
            if (word < 0)
                word += 2147483647;
            m_words[i] = uint32_t(word);
        }
        m_front = kSeparation;
        m_rear = 0;
        for (int i = 0; i < kDiscarded; ++i)
            Next();
    }
    int32_t Next()
    {
        m_words[m_front] += m_words[m_rear];
        const int32_t result = int32_t(m_words[m_front] >> 1);
        m_front = (m_front + 1) % kWords;
        m_rear = (m_rear + 1) % kWords;
        return result;
    }

private:
    static constexpr std::size_t kWords = 31;
    static constexpr std::size_t kSeparation = 3;
    static constexpr int kDiscarded = 310;
    uint32_t m_words[kWords] = {};
    std::size_t m_front = 0;
    std::size_t m_rear = 0;
};

RulesStream& Rules()
{
    static RulesStream stream = [] {
        RulesStream seeded;
        seeded.Seed(1);
        return seeded;
    }();
    return stream;
}

RandomGenerator& DefaultCosmeticRandom()
{
    static RandomGenerator generator(1);
    return generator;
}

RandomGenerator& CosmeticRandom()
{
    return s_cosmeticRandom != nullptr ? *s_cosmeticRandom : DefaultCosmeticRandom();
}

} // namespace

RandomGenerator::RandomGenerator(int32_t _seed) { Seed(_seed); }

void RandomGenerator::Seed(int32_t _seed)
{
    m_seed = _seed;
    m_engine.seed(static_cast<uint32_t>(_seed));
}

int32_t RandomRange(RandomGenerator& _generator, int32_t _min, int32_t _max)
{
    if (_min == _max)
        return _min;
    const uint32_t range = static_cast<uint32_t>(_max) - static_cast<uint32_t>(_min) + 1;
    if (range == 0) // the whole 32-bit range
        return static_cast<int32_t>(static_cast<uint32_t>(_min) + _generator.Next());
    const uint32_t mask = UINT32_MAX >> std::countl_zero(range - 1);
    uint32_t value;
    do {
        value = _generator.Next() & mask;
    } while (value >= range);
    return static_cast<int32_t>(static_cast<uint32_t>(_min) + value);
}

int32_t RandomRange(int32_t _min, int32_t _max)
{
    if (_min == _max)
        return _min;
    const int64_t span = int64_t(_max) - _min;
    return static_cast<int32_t>(_min + Rules().Next() % span);
}

void SeedRandom(uint32_t _seed)
{
    s_randomSeed = _seed;
    std::srand(_seed);
    Rules().Seed(_seed);
    DefaultCosmeticRandom().Seed(int32_t(_seed));
}

uint32_t GetRandomSeed() { return s_randomSeed; }

void BindCosmeticRandom(RandomGenerator* _generator) { s_cosmeticRandom = _generator; }

void UnbindCosmeticRandom(const RandomGenerator* _generator)
{
    if (s_cosmeticRandom == _generator)
        s_cosmeticRandom = nullptr;
}

int32_t CosmeticRandomRange(int32_t _min, int32_t _max)
{
    if (_min == _max)
        return _min;
    // rand's form: a non-negative remainder of |max - min| added to min, whichever bound is larger.
    const int64_t span = std::abs(int64_t(_max) - _min);
    const int64_t offset = RandomRange(CosmeticRandom(), 0, int32_t(std::min<int64_t>(span, INT32_MAX + 1LL) - 1));
    return static_cast<int32_t>(_min + offset);
}

} // namespace Kelvane::Engine
