#pragma once
#include <cstdint>
#include <random>
#include <vector>

namespace Kelvane::Tools {

// Byte-level mutations for the bounded fuzz loops the tests run where libFuzzer
// is not available: bit flips, interesting values, truncation, splices.
class Mutator {
public:
    explicit Mutator(uint32_t _seed) : m_random(_seed) {}

    // A mutated copy of _input, sometimes crossed with _other.
    std::vector<uint8_t> Mutate(const std::vector<uint8_t>& _input, const std::vector<uint8_t>& _other);

private:
    size_t Below(size_t _limit) { return _limit == 0 ? 0 : m_random() % _limit; }
    void MutateOnce(std::vector<uint8_t>& _bytes, const std::vector<uint8_t>& _other);

    std::mt19937 m_random;
};

} // namespace Kelvane::Tools
