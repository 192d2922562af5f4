#include "tools/fuzz/Mutator.h"

#include <algorithm>

namespace Kelvane::Tools {

namespace {
// Values that sit on the edges of sizes, counts and offsets.
const uint32_t kInteresting[] = {0, 1, 2, 3, 4, 7, 8, 0x7F, 0x80, 0xFF, 0x100, 0x7FFF, 0x8000, 0xFFFE, 0xFFFF,
                                 0x10000, 0x80000, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFE, 0xFFFFFFFF};
}

std::vector<uint8_t> Mutator::Mutate(const std::vector<uint8_t>& _input, const std::vector<uint8_t>& _other)
{
    std::vector<uint8_t> bytes = _input;
    const size_t rounds = 1 + Below(4);
    for (size_t i = 0; i < rounds; ++i)
        MutateOnce(bytes, _other);
    return bytes;
}

void Mutator::MutateOnce(std::vector<uint8_t>& _bytes, const std::vector<uint8_t>& _other)
{
    switch (Below(_bytes.empty() ? 1 : 7)) {
    case 0: { // insert a few random bytes
        const size_t at = Below(_bytes.size() + 1);
        const size_t count = 1 + Below(8);
        for (size_t i = 0; i < count; ++i)
            _bytes.insert(_bytes.begin() + std::ptrdiff_t(at), uint8_t(m_random()));
        break;
    }
    case 1: // flip a bit
        _bytes[Below(_bytes.size())] ^= uint8_t(1u << Below(8));
        break;
    case 2: // a random byte
        _bytes[Below(_bytes.size())] = uint8_t(m_random());
        break;
    case 3: { // an interesting value, 1, 2 or 4 bytes little-endian
        const uint32_t value = kInteresting[Below(std::size(kInteresting))];
        const size_t width = size_t(1) << Below(3);
        const size_t at = Below(_bytes.size());
        for (size_t i = 0; i < width && at + i < _bytes.size(); ++i)
            _bytes[at + i] = uint8_t(value >> (8 * i));
        break;
    }
    case 4: // cut the tail
        _bytes.resize(Below(_bytes.size()));
        break;
    case 5: { // erase a range
        const size_t at = Below(_bytes.size());
        const size_t count = std::min(_bytes.size() - at, 1 + Below(16));
        _bytes.erase(_bytes.begin() + std::ptrdiff_t(at), _bytes.begin() + std::ptrdiff_t(at + count));
        break;
    }
    default: { // splice a piece of the other input over this one
        if (_other.empty())
            break;
        const size_t from = Below(_other.size());
        const size_t count = std::min(_other.size() - from, 1 + Below(64));
        const size_t at = Below(_bytes.size());
        if (at + count > _bytes.size())
            _bytes.resize(at + count);
        std::copy_n(_other.begin() + std::ptrdiff_t(from), count, _bytes.begin() + std::ptrdiff_t(at));
        break;
    }
    }
}

} // namespace Kelvane::Tools
