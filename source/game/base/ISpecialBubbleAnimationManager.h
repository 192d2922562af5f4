#pragma once
#include "source/game/levelfile/BubbleBase.h"

#include <cstdint>

namespace Kelvane::Fizzgrove {

// The animation that draws a special bubble in place of its plain art, kept by the
// bubble's graphics node while the bubble keeps a kind of the manager's type.
class ISpecialBubbleAnimationManager {
public:
    enum eType : int32_t { eFlower = 1, eSplashFlower = 2, ePackBurst = 3, eCrusher = 4 };

    explicit ISpecialBubbleAnimationManager(int32_t _type) : type(_type) {}
    virtual ~ISpecialBubbleAnimationManager() = default;
    ISpecialBubbleAnimationManager(const ISpecialBubbleAnimationManager&) = delete;
    ISpecialBubbleAnimationManager& operator=(const ISpecialBubbleAnimationManager&) = delete;

    virtual void OnBubbleChanged(const BubbleBase::BubbleType& _type) = 0;

    const int32_t type;
};

} // namespace Kelvane::Fizzgrove
