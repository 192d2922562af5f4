#include "engine/Core/Random.h"

#include <bit>
#include <cstdlib>

namespace Kelvane::Engine {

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
    return static_cast<int32_t>(_min + std::rand() % span);
}

} // namespace Kelvane::Engine
