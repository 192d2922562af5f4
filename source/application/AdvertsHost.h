#pragma once
#include "source/network/Adverts/AdManager.h"

namespace Kelvane::Fizzgrove {

// The game's side of the rewarded adverts: the free-lives offer of the current
// profile, its lives, the analytics and the game's sound.
class AdvertsHost final : public Engine::Adverts::AdManagerHost {
public:
    int32_t GetFreeLivesAdState() override;
    int32_t GetLives() override;
    int32_t GetLivesToGift() override;
    void GrantLives(int32_t _lives) override;
    void SendAdsEvent(const char* _action, const Engine::String& _placement) override;
    void PauseSound() override;
    void ResumeSound() override;
    void StopMusic() override;
    uint32_t ChooseIncentivisedReward() override;
};

} // namespace Kelvane::Fizzgrove
