/*
 * Stores a count XORed with a per-object random mask, beside a plain copy for display. Add,
 * ReadJson and MergeJson all go through Set, which keeps the two copies equal and the count at 0
 * or more.
 */
#include "source/TQNUsers/Save/CurrencyComponent.h"

#include "source/TQNUsers/Save/SaveJson.h"

#include <algorithm>
#include <limits>
#include <random>

namespace Kelvane::Fizzgrove {

namespace {

constexpr const char* kValueKey = "value";

uint32_t NewMask()
{
    static std::minstd_rand generator{std::random_device{}()};
    return uint32_t(generator());
}

} // namespace

CurrencyComponent::CurrencyComponent() : m_mask(NewMask())
{
    // A masked value of 0 would decode to the mask itself, so zero has to be stored through Set.
    Set(0);
}

void CurrencyComponent::Set(int32_t _count)
{
    const int32_t count = std::max(_count, 0);
    m_masked = uint32_t(count) ^ m_mask;
    m_plain = count;
}

void CurrencyComponent::Add(int32_t _amount)
{
    // Widened to 64 bits so the sum cannot overflow before it is clamped.
    const int64_t sum = int64_t(Get()) + _amount;
    Set(int32_t(std::clamp<int64_t>(sum, 0, std::numeric_limits<int32_t>::max())));
}

void CurrencyComponent::WriteJson(Json::Value& _json) const
{
    _json[kValueKey] = SaveJson::Number(Get());
}

void CurrencyComponent::ReadJson(const Json::Value& _json)
{
    Set(SaveJson::Read<int32_t>(_json, kValueKey, 0));
}

void CurrencyComponent::MergeJson(const Json::Value& _other)
{
    Set(std::max(Get(), SaveJson::Read<int32_t>(_other, kValueKey, 0)));
}

} // namespace Kelvane::Fizzgrove
