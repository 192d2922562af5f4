#pragma once
#include "source/screens/EventHub/EventHubScreenMVC.h"

#include <array>
#include <cstdint>
#include <vector>

struct spBone;

namespace Kelvane::Engine {
class SpineGroup;
class SpineObject;
} // namespace Kelvane::Engine

namespace Kelvane::Fizzgrove {

// The win streak's panel: the current and best streak and a meter skeleton whose bones carry
// the pictures of the boosts the streak tiers give. Widgets are borrowed from the layout.
class WinStreakInfoScreenModel : public EventHubScreenModel {
public:
    static constexpr const char* kPanelName = "win_streak";

    WinStreakInfoScreenModel() : EventHubScreenModel(kPanelName) {}
    void Initialise(Dialog* _root, const Engine::SharedPtr<EventProperties>& _event) override;

    Dialog* m_screenRoot = nullptr;
    TextLabel* m_highestStreakText = nullptr;
    TextLabel* m_currentStreakText = nullptr;
    Image* m_bannerImage = nullptr;
    Widget* m_meterPlaceholder = nullptr;
};

class WinStreakInfoScreenView : public EventHubScreenView {
public:
    static constexpr const char* kMeterSkeleton = "Event_Win_Streak/Spine_WinStreak_Meter";
    static constexpr uint32_t kBannerTexture = 0x044A938Cu;
    static constexpr float kMeterScale = 0.5f;
    static constexpr float kNumberScale = 1.45f;
    static constexpr int32_t kEndless = 2147483647;
    enum eState : int32_t { kIntro = 0, kLoop = 1 };

    // Intro animation per streak 0 to 5, reward tier per boost slot, loop per streak 1 to 5.
    static constexpr std::array<int32_t, 21> kAnimationTable = {0, 4, 1, 5, 2, 3,                 //
                                                                0, 1, 0, 2, 1, 0, 3, 2, 1, 0,     //
                                                                10, 7, 11, 8, 9};
    static constexpr std::array<const char*, 10> kBoostBones = {
        "Boost_Paper_01",  "Boost_Bronze_02", "Boost_Bronze_01", "Boost_Silver_03", "Boost_Silver_02",
        "Boost_Silver_01", "Boost_Gold_04",   "Boost_Gold_03",   "Boost_Gold_02",   "Boost_Gold_01"};

    struct BoostImage {
        Image* image = nullptr;
        spBone* bone = nullptr;
    };

    void Initialise(EventHubScreenModel* _model) override;
    void Update(uint32_t _elapsedMs) override;

    // Intro animation once, or on entering the loop phase the streak's loop without end.
    void SetState(int32_t _state);
    int32_t GetState() const { return m_state; }
    Engine::SpineObject* GetMeterSkeleton() const { return m_meterSkeleton; }
    const std::vector<BoostImage>& GetBoostImages() const { return m_boostImages; }
    // The streak the view was built for: the record's current streak.
    int32_t GetStreak() const { return m_streak; }

    // Plays animation _index on _skeleton; an index it lacks is logged and plays nothing.
    static bool PlayChecked(Engine::SpineObject* _skeleton, int32_t _index, int32_t _plays);

private:
    void BuildMeter(int32_t _streak);
    void AttachBoostImages(Engine::SpineGroup& _group);
    void PlaceStreakNumber(Engine::SpineGroup& _group);
    void SyncBoostImages();

    WinStreakInfoScreenModel* m_winStreakModel = nullptr;
    Engine::SpineObject* m_meterSkeleton = nullptr;
    std::vector<BoostImage> m_boostImages;
    int32_t m_state = kIntro;
    int32_t m_streak = 0;
};

} // namespace Kelvane::Fizzgrove
