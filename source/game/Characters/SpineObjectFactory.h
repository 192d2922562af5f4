#pragma once

#include <cstdint>

namespace Kelvane::Engine {
class Class;
class SpineGroup;
} // namespace Kelvane::Engine

namespace Kelvane::Fizzgrove {

// A new skeleton group, which the caller owns, built by the recipe of the class that asks:
// the peeplet bubbles (the variant seeds the single peeplet's look), the birds that have
// a skeleton, and the pig animation manager (the variant is the pig kind). Any other class
// is a programming error.
Engine::SpineGroup* SpineGroupFactoryMethod(const Engine::Class* _requester, int32_t _variant);
// The skeleton ("Name/Name") the factory loads for a bird view class; null for a bird
// without a skeletal model.
const char* FindBirdSkeleton(const Engine::Class* _view);

} // namespace Kelvane::Fizzgrove
