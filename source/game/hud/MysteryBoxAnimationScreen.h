#pragma once
#include "engine/Core/SharedPtr.h"
#include "engine/Core/Vector.h"
#include "engine/TimelineNodes/FlashPlayerNode.h"
#include "source/Questbook/Types.h"
#include "source/gui/GUIScreen.h"
#include "source/gui/ScreenIds.h"

#include <cstdint>
#include <deque>
#include <memory>

namespace Kelvane::Fizzgrove {

class CollectionAnimationFlash;
class Dialog;
class Image;
class TextLabel;

// The popup that presents a reward the player has just collected; the opener has
// credited it already. Plain mode plays the reward's icon and then its amount, each
// after the one before has ended; mystery mode opens a box first, flies the icon out
// of it into its slot and then shows the amount. Nothing starts before the popup has
// slid in; closing mid-way drops what is left, so the next opening starts clean.
class MysteryBoxAnimationScreen : public GUIScreen, public Engine::FlashPlayerNode::IAnimationListener {
    KELVANE_CLASS(MysteryBoxAnimationScreen, GUIScreen)

public:
    static constexpr const char* kLayoutName = "screen_mystery_box.json";
    static constexpr uint32_t kMysteryBox = 0x5E3B1A01;
    static constexpr uint32_t kRewardLight = 0x5E3B1A02;
    static constexpr int32_t kBoxSound = 177;
    static constexpr int32_t kRevealSound = 178;
    // Where the icon leaves the box, above its slot.
    static constexpr float kFlightRise = 189.0f;
    static constexpr uint32_t kFlightMs = 1000;

    MysteryBoxAnimationScreen();
    ~MysteryBoxAnimationScreen() override;

    // The reward shown; _mystery hides it inside a box until opened. Call it on the
    // screen the router returned, before its layout is built.
    void SetReward(const Questbook::Reward& _reward, bool _mystery);
    const Questbook::Reward& GetReward() const { return m_reward; }
    bool IsMystery() const { return m_mystery; }

    void OnLayoutLoaded() override;
    void OnLayoutUnloaded() override;
    void UpdateScreen(uint32_t _frameTime) override;
    void OnBack(const Engine::String& _source) override;
    void OnAnimationFinished(Engine::FlashPlayerNode* _node) override;

    // Closes the popup; the OK button comes here too.
    virtual void OnBackPressed();

    // The collection kind the reward's icon flies as; 0 for a type without one.
    static int32_t FlightKind(const Engine::String& _type);

    size_t GetQueuedCount() const { return m_queue.size(); }
    CollectionAnimationFlash* GetFlight() const { return m_flight.get(); }
    Engine::FlashPlayerNode* GetPlaying() const { return m_playing.Get(); }
    bool IsRevealed() const { return m_revealed; }

protected:
    using Phase = void (MysteryBoxAnimationScreen::*)(uint32_t);

private:
    struct Queued {
        Engine::SharedPtr<Engine::FlashPlayerNode> node;
        int32_t sound = -1;
    };

    void PlayQueuedAnimations(uint32_t _frameTime);
    void RevealMysteryReward(uint32_t _frameTime);
    void OnQueuedAnimationFinished(Engine::FlashPlayerNode* _node);
    void StartRewardFlight();
    // The amount's burst, the label "text_number" moved onto it.
    Engine::FlashPlayerNode* BuildLabelAnimation();
    void OnOkayClicked(const Engine::String&) { OnBackPressed(); }
    void Clear();

    std::unique_ptr<CollectionAnimationFlash> m_flight;
    bool m_ready = true;
    bool m_mystery = true;
    Phase m_phase = nullptr;
    Questbook::Reward m_reward;
    std::deque<Queued> m_queue;
    Engine::SharedPtr<Engine::FlashPlayerNode> m_playing;
    Engine::SharedPtr<Engine::FlashPlayerNode> m_box;
    Dialog* m_main = nullptr;
    Image* m_animation = nullptr;
    TextLabel* m_number = nullptr;
    Engine::Vec3 m_slot;
    bool m_revealed = false;
    // The slot shows the reward's icon once it has flown in.
    bool m_hasIcon = false;
};

// The same popup for the quest book's quests: closing it after the last quest of a
// chapter announces the chapter's area.
class QuestRewardScreen : public MysteryBoxAnimationScreen {
    KELVANE_CLASS(QuestRewardScreen, MysteryBoxAnimationScreen)

public:
    // The area to announce when this popup closes; 0 for none.
    void SetCompletedArea(int32_t _area) { m_completedArea = _area; }
    int32_t GetCompletedArea() const { return m_completedArea; }
    void OnBackPressed() override;

private:
    int32_t m_completedArea = 0;
};

} // namespace Kelvane::Fizzgrove
