#pragma once
#include "engine/Core/Class.h"
#include "engine/Core/SharedPtr.h"
#include "engine/Core/String.h"
#include "engine/Core/Vector.h"
#include "engine/Signals/Signal.h"
#include "engine/TimelineNodes/FlashPlayerNode.h"

#include <cstdint>

namespace Kelvane::Engine {
class Node;
}

namespace Kelvane::Fizzgrove {

class FlashPlayerNodeStarWinAnimation;
class ProgressBar;
class TextLabel;

namespace Questbook {
class QuestbookObject;
}

// Drives one quest panel: fills its widgets once, then runs the steps its owner asks
// for (slide in, fill while counting up, the completion animation, a pause, slide
// out) and reports the end of each through the changed signal, so panels can be
// chained. It never changes state by itself. It holds the panel node for its life.
class QuestProgressController : public Engine::Object {
    KELVANE_CLASS(QuestProgressController, Object)

public:
    enum eState : int32_t { kIdle = 0, kMovingIn = 1, kFilling = 2, kCompleting = 3, kWaiting = 4, kMovingOut = 5 };

    static constexpr float kMoveMs = 1000.0f;
    static constexpr float kFillSpeed = 5.0f;
    static constexpr uint32_t kDefaultFill = 0x4AA1C5D4;
    static constexpr uint32_t kBarBack = 0x9BD2D39C;
    static constexpr uint32_t kTickStar = 0x25893B39;
    static constexpr uint32_t kEasyBackground = 0xA4DB5C58;

    // A quest of a book: its progress (capped at the target), icon, localised title as
    // the description, completion and fill fraction.
    QuestProgressController(Engine::Node* _panel, const Questbook::QuestbookObject* _quest,
                            const Engine::String& _questText);
    // Plain numbers; complete when _progress reaches _target, and a _progress below zero counts as
    // none (not as a count of the target alone). A fill texture of 0 takes the default.
    QuestProgressController(Engine::Node* _panel, int32_t _progress, uint32_t _target, uint32_t _iconId,
                            uint32_t _fillTexture, const Engine::String& _questText,
                            const Engine::String& _description, bool _showProgressText);
    ~QuestProgressController() override;

    // 0 and 2 are taken; 3 plays the completion animation, refused (false) without one.
    bool SetState(int32_t _state);
    // Only state 4.
    bool StartWait(int32_t _state, float _milliseconds);
    // Only states 1 and 5: the panel slides from _from to _to in 1000 ms.
    bool StartMove(int32_t _state, const Engine::Vec2& _from, const Engine::Vec2& _to);
    void Update(float _dtMs);

    Crosslane_Legacy::Signal2<QuestProgressController*, int32_t>& GetChangedChannel() { return m_changed; }
    Engine::Node* GetRootNode() const { return m_root.Get(); }
    int32_t GetState() const { return m_state; }
    int32_t GetProgress() const { return m_progress; }
    uint32_t GetTarget() const { return m_target; }
    ProgressBar* GetBar() const { return m_bar.Get(); }
    TextLabel* GetProgressLabel() const { return m_progressLabel.Get(); }
    FlashPlayerNodeStarWinAnimation* GetCompletionAnimation() const { return m_completion.Get(); }

    // The slide's ease: 0 at 0 and 1 at 1, dipping below 0 first.
    static float Ease(float _t);

private:
    void SetupPanel(uint32_t _iconId, uint32_t _fillTexture, const Engine::String& _description,
                    const Engine::String& _questText, bool _complete, float _fraction);
    void SetupTick(bool _complete);
    void SetupBar(uint32_t _fillTexture, float _fraction);
    void ShowCount(int64_t _count);

    int32_t m_state = kIdle;
    Engine::SharedPtr<Engine::Node> m_root;
    Engine::SharedPtr<ProgressBar> m_bar;
    Engine::SharedPtr<TextLabel> m_progressLabel;
    Engine::SharedPtr<FlashPlayerNodeStarWinAnimation> m_completion;
    float m_moveElapsed = 0.0f;
    float m_moveDuration = kMoveMs;
    float m_waitElapsed = 0.0f;
    float m_waitDuration = 0.0f;
    int32_t m_progress = 0;
    uint32_t m_target = 0;
    bool m_showProgressText = true;
    Engine::Vec2 m_moveStart;
    Engine::Vec2 m_moveEnd;
    const Questbook::QuestbookObject* m_quest = nullptr;
    Crosslane_Legacy::Signal2<QuestProgressController*, int32_t> m_changed;
};

} // namespace Kelvane::Fizzgrove
