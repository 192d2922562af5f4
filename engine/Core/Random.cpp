/*
 * Serves two separate random streams: the C library's rand, and a cosmetic one from a bound
 * generator or, with none bound, a built-in default. SeedRandom restarts rand and the default
 * generator but leaves a bound one alone. The bound generator is held by pointer and not owned, so
 * it must be unbound before it is destroyed.
 */
#include "engine/Core/Random.h"

#include <algorithm>
#include <bit>
#include <cstdlib>

namespace Kelvane::Engine {

namespace {

uint32_t s_randomSeed = 1;
RandomGenerator* s_cosmeticRandom = nullptr;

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
    // Equal bounds return without a draw, so the generator does not advance.
    if (_min == _max)
        return _min;
    // Unsigned arithmetic, as the distance between two int32_t values can exceed INT32_MAX.
    const uint32_t range = static_cast<uint32_t>(_max) - static_cast<uint32_t>(_min) + 1;
    if (range == 0) // the whole 32-bit range
        return static_cast<int32_t>(static_cast<uint32_t>(_min) + _generator.Next());
    // For 1 to 6 the range is 6 and the mask 7, so draws of 6 and 7 are repeated; a plain
    // remainder would favour some values. The range is at least 2 here, which keeps the shift
    // below 32.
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
    // Taken in 64 bits so that distant bounds cannot overflow. With _max below _min the remainder
    // is still non-negative: (5, 2) gives 5 to 7.
    const int64_t span = int64_t(_max) - _min;
    return static_cast<int32_t>(_min + std::rand() % span);
}

void SeedRandom(uint32_t _seed)
{
    s_randomSeed = _seed;
    std::srand(_seed);
    DefaultCosmeticRandom().Seed(int32_t(_seed));
}

uint32_t GetRandomSeed() { return s_randomSeed; }

void BindCosmeticRandom(RandomGenerator* _generator) { s_cosmeticRandom = _generator; }

void UnbindCosmeticRandom(const RandomGenerator* _generator)
{
    // The comparison lets an old owner unbind late without undoing a newer binding.
    if (s_cosmeticRandom == _generator)
        s_cosmeticRandom = nullptr;
}

int32_t CosmeticRandomRange(int32_t _min, int32_t _max)
{
    if (_min == _max)
        return _min;
    // rand's form: a non-negative remainder of |max - min| added to min, whichever bound is larger.
    const int64_t span = std::abs(int64_t(_max) - _min);
    // The generator overload includes both ends, hence the - 1: for (3, 7) the offsets are 0 to 3
    // and the results 3 to 6. The cap keeps the upper bound within int32_t.
    const int64_t offset = RandomRange(CosmeticRandom(), 0, int32_t(std::min<int64_t>(span, INT32_MAX + 1LL) - 1));
    return static_cast<int32_t>(_min + offset);
}

} // namespace Kelvane::Engine
