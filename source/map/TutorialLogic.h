#pragma once
#include <array>
#include <cstdint>

namespace Kelvane::Fizzgrove {

// What the idle world map shows before the player plays on: a map tutorial (none is
// chosen here) and a popup code, the first that a fixed list of checks yields. Some
// checks grant a power-up or move save data as they decide. The progress logic holds
// the one instance for the whole run.
//
// Built here: the startup tutorials and daily reminders, the reward screen, the event
// checks of a finished event and of pending event rewards, and the free-lives hub. The
// offer, sale, news and daily challenges checks join the list with their screens.
class TutorialLogic {
public:
    // The codes this logic yields; the map turns each into its screen.
    enum eMapPopupCode : int32_t {
        eMapPopup_None = 0,
        eMapPopup_GiftReminder = 1,
        eMapPopup_InviteReminder = 2,
        eMapPopup_Reward = 8,
        eMapPopup_ThirdBoost = 10,
        eMapPopup_EagleEye = 11,
        eMapPopup_JoinedTheFlock = 12,
        eMapPopup_FreeLives = 21,
        eMapPopup_EventComplete = 23,
        eMapPopup_EventReward = 24,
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
    static constexpr int32_t kTimeOverState = 6;
    static constexpr uint32_t kSecondsPerDay = 86400;

    explicit TutorialLogic(const std::array<uint8_t, 6>& _screenFlags) : m_screenFlags(_screenFlags) {}

    // The map has no tutorial of its own: always 0.
    int32_t GetMapTutorial() const { return 0; }
    // Runs the checks in order; the first that decides gives the code (0 for nothing).
    int32_t SelectMapPopup();
    // Stored; nothing reads it.
    void SetFlag(bool _flag) { m_flagA = _flag; }

private:
    // Each answers true when it decided, with the code in _code.
    bool CheckStartupTutorials(int32_t& _code);
    bool CheckDailyReminders(int32_t& _code);
    bool CheckRewardScreen(int32_t& _code) const;
    bool CheckEvents(int32_t& _code) const;
    // The free-lives hub, once a UTC day, while the map is on top and a video is offered.
    bool CheckFreeLives(int32_t& _code) const;

    const std::array<uint8_t, 6>& m_screenFlags;
    bool m_flagA = false;
};

} // namespace Kelvane::Fizzgrove
