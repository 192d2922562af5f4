#pragma once
#include "source/map/IMapPopupHost.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace Kelvane::Fizzgrove {

// What the idle world map shows before the player plays on: a map tutorial (none is
// chosen here) and a popup code, the first that a fixed list of checks yields. Some
// checks grant a power-up or move save data as they decide. The progress logic holds
// the one instance for the whole run; what the checks read of the screens above the
// map comes through the host the application sets.
class TutorialLogic {
public:
    // The codes this logic yields; the map turns each into its screen.
    enum eMapPopupCode : int32_t {
        eMapPopup_None = 0,
        eMapPopup_GiftReminder = 1,
        eMapPopup_InviteReminder = 2,
        eMapPopup_News = 6,
        eMapPopup_Reward = 8,
        eMapPopup_ThirdBoost = 10,
        eMapPopup_EagleEye = 11,
        eMapPopup_JoinedTheFlock = 12,
        eMapPopup_DailyChallenges = 13,
        eMapPopup_DeviceOffer = 15,
        eMapPopup_FreeLives = 21,
        eMapPopup_EventHub = 22,
        eMapPopup_EventComplete = 23,
        eMapPopup_EventReward = 24,
        eMapPopup_SalePromotion = 25,
        eMapPopup_SaleBundle = 26,
    };
    // One-time tutorial marks the startup check reads and sets.
    static constexpr int32_t kJoinedTheFlockMark = 44;
    static constexpr int32_t kThirdBoostMark = 32;
    static constexpr int32_t kEagleEyeMark = 52;
    static constexpr uint32_t kThirdBoostLevel = 25;
    static constexpr uint32_t kEagleEyeLevel = 16;
    static constexpr int32_t kThirdBoostPowerUp = 5;
    static constexpr int32_t kEagleEyePowerUp = 8;
    static constexpr uint32_t kReminderSeconds = 86400;
    static constexpr size_t kRewardScreenFlag = 5;
    static constexpr int32_t kCountdownState = 4;
    static constexpr int32_t kActiveState = 5;
    static constexpr int32_t kTimeOverState = 6;
    static constexpr int32_t kBlastDoneState = 7;
    // The event hub comes back after this long unseen.
    static constexpr uint32_t kEventOverviewSeconds = 86400;
    // The news waits for this level unless "news"."minLevel" says otherwise.
    static constexpr uint32_t kNewsMinLevel = 20;
    static constexpr int32_t kLevelLost = 2;
    static constexpr uint32_t kSecondsPerDay = 86400;

    explicit TutorialLogic(const std::array<uint8_t, 6>& _screenFlags) : m_screenFlags(_screenFlags) {}

    // The map has no tutorial of its own: always 0.
    int32_t GetMapTutorial() const { return 0; }
    // Runs the checks in order; the first that decides gives the code (0 for nothing).
    int32_t SelectMapPopup();
    // Stored; nothing reads it.
    void SetFlag(bool _flag) { m_flagA = _flag; }
    // True, once, after the player confirmed quitting a level: the map handles the quit
    // instead of choosing a popup.
    bool ConsumeLevelQuitFlag();
    // Set before a social request dialog opens: the next news check that would show the
    // news yields nothing instead.
    void SetSkipNewsCheck(bool _skip) { m_skipNews = _skip; }
    bool IsSkipNewsCheckSet() const { return m_skipNews; }

    // Null until the application sets it; not owned.
    void SetHost(IMapPopupHost* _host) { m_host = _host; }

private:
    // Each answers true when it decided, with the code in _code.
    bool CheckDeviceOffer(int32_t& _code);
    bool CheckStartupTutorials(int32_t& _code);
    bool CheckDailyReminders(int32_t& _code);
    bool CheckRewardScreen(int32_t& _code) const;
    bool CheckEvents(int32_t& _code) const;
    bool CheckSale(int32_t& _code);
    // The free-lives hub, once a UTC day, while the map is on top and a video is offered.
    bool CheckFreeLives(int32_t& _code) const;
    bool CheckNews(int32_t& _code);
    bool CheckDailyChallenges(int32_t& _code) const;

    const std::array<uint8_t, 6>& m_screenFlags;
    IMapPopupHost* m_host = nullptr;
    bool m_flagA = false;
    bool m_skipNews = false;
};

} // namespace Kelvane::Fizzgrove
