#pragma once
#include "engine/Core/Object.h"
#include "engine/Core/SharedPtr.h"

#include <cstdint>
#include <string>

namespace Json {
class Value;
} // namespace Json

namespace Kelvane::Fizzgrove {

// What a continue screen offers the player who ran out of shots or time: more of
// them for gold, or for watching a rewarded video, with perhaps a boost on resume.
class PlayOnOffer : public Engine::Object {
public:
    // A gold offer from {"bonus", "cost", "boost"}; a member of another type reads 0 (or no boost).
    static Engine::SharedPtr<PlayOnOffer> FromJson(const Json::Value& _offer);
    // "rainbow"/"rainbowBubble" 7, "fireball" 6, "crusher"/"colourCrush" 5, "eagleEye" 8, else 0.
    static int32_t BoostFromName(const std::string& _name);

    // Paid with gold; else a rewarded video.
    bool m_costsGold = true;
    // Extra bubbles, or extra seconds on a timed level.
    int32_t m_bonus = 0;
    // The boost given with the continue: 0 none, 5 crusher, 6 fireball, 7 rainbow bubble, 8 eagle eye.
    int32_t m_boost = 0;
    // The gold price of a gold offer.
    int32_t m_cost = 0;
    // The rewarded-video ad type (placement) of a video offer.
    int32_t m_adPlacement = 0;
};

} // namespace Kelvane::Fizzgrove
