#pragma once
#include "engine/Signals/SignalListener.h"
#include "source/maphud/Hud.h"

namespace Kelvane::Fizzgrove {

// The player, the sign-in and the language as the map HUD reads them.
class HudCallbacks : public IHudCB {
public:
    bool HasPlayer() override;
    int32_t GetGold() override;
    int32_t GetLives() override;
    bool IsConnectedToSocialNetwork() override;
    bool IsSignedIn() override;
    bool AreSocialFeaturesAvailable() override;
    // No guest-bird challenge runs yet.
    bool IsGuestBirdLevel() override { return false; }
    // No map screen prepares yet: the one shown is ready.
    bool IsMapReady(Engine::Screen* /*_map*/) override { return true; }
    void ResetTowerContinueCounts() override;
};

// The HUD's mailbox work on the profile, the friends and the analytics; it also
// tells the HUD when the friends are fetched and when the player signs in or out.
class HudMailboxCallbacks : public IHudMailboxCB, public Crosslane_Legacy::SignalListener {
public:
    // Listens to the connection manager from now on.
    void Install();

    bool IsOnlineAndSignedIn() override;
    bool HaveFriendsBeenFetched() override;
    bool IsMessageReported(const std::string& _id) override;
    void SetMessageReported(const std::string& _id, bool _reported) override;
    int32_t GetLives() override;
    void ReceiveLives(int32_t _count) override;
    void CountLifeSent() override;
    void CountGateRequestSent() override;
    void CountFriendInvited() override;
    uint32_t GetWaitUntil(eWait _wait, const std::string& _friendId) override;
    void SetWaitUntil(eWait _wait, const std::string& _friendId, uint32_t _time) override;
    bool FindFriend(std::string& _accountId, std::string& _socialId) override;
    bool ParseRequestResult(const std::string& _result, std::string& _requestId,
                            std::vector<std::string>& _recipients) override;
    void SocialSend(const std::string& _action, const std::string& _receiver) override;
    void SocialReceive(const std::string& _action, const std::string& _sender, int32_t _lives) override;
    void SocialConsume(const std::string& _action, int32_t _lives) override;
    // Records the helper on the gate, unless it is open or full, and queues the got-help popup.
    bool ReceiveGateHelp(const std::string& _from, const std::string& _gateId) override;

private:
    void OnFriendsFetched(int32_t _result);
    void OnConnectionState(int32_t _state);
};

} // namespace Kelvane::Fizzgrove
