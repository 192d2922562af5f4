#pragma once
#include "engine/Core/SharedPtr.h"
#include "engine/Signals/SignalListener.h"
#include "source/game/GameState.h"
#include "source/gui/TouchInputManager.h"

#include <cstdint>
#include <vector>

namespace Kelvane::Fizzgrove {

class FlashPlayerNodePullBackTutorial;

// The win sequence on the running board: a short pause, the drop of the
// bubbles left, the shots left fired one by one, the you-win announcement,
// then the ended state. Phases 1, 3, 2, 4, 2, 5, 6 in a normal win. From the
// end of the pause it listens to the Game's information panel until it exits.
// While it is current it takes the level's touches: a tap asks for the rest of
// the sequence, up to the hand-over, at once (the Game plays it out).
class GameWonState : public GameState, public Crosslane_Legacy::SignalListener {
public:
    // Above every handler the level has, so no tap reaches the launcher or a boost.
    static constexpr int32_t kTouchPriority = 1000;
    static constexpr uint32_t kLauncherLock = 4096;
    // Level time after which an announcement that never reported its end counts as ended.
    static constexpr uint32_t kMaxAnnouncementWaitMs = 10000;
    static constexpr int32_t kWinMusic = 4;
    static constexpr int32_t kDropSound = 220;
    // The pull-back hand shown over the launcher while the shots left fly.
    static constexpr uint32_t kPullBackAsset = 1290389732;
    static constexpr float kPullBackX = 320.0f;
    static constexpr float kPullBackY = 760.0f;
    static constexpr uint32_t kPullBackFadeMs = 1000;

    void OnEnter(Game* _game) override;
    void Update(Game* _game, uint32_t _dtMs) override;
    void OnExit(Game* _game) override;
    int32_t GetId() const override { return 9; }

    // The information panel finished an announcement.
    void OnPanelFinished(int32_t _id);

    int32_t GetPhase() const { return m_phase; }
    // A tap asked for the rest of the sequence and the hand-over is not reached yet.
    bool IsSkipping() const { return m_skipRequested && m_phase != 6; }
    // The pull-back hand while the shots left fly, else null.
    FlashPlayerNodePullBackTutorial* GetPullBackNode() const { return m_pullBack.Get(); }

    // Looks only, their colours drawn from the cosmetic stream: the bursts along the top
    // row as the board drops, on the particle manager's layer, and the three fireworks
    // beside the you-win announcement, on the Game's effect layer.
    static void PlayTopRowBursts(Game* _game);
    static void AddCelebrationFireworks(Game* _game);

private:
    // Takes every touch; one that begins asks for the skip.
    class SkipTouch : public ITouchHandler {
    public:
        explicit SkipTouch(bool& _requested) : m_requested(_requested) {}
        bool OnTouchBegin(const Engine::Vec2& /*_position*/) override
        {
            m_requested = true;
            return true;
        }
        bool OnTouchMove(const Engine::Vec2& /*_position*/) override { return true; }
        bool OnTouchEnd(const Engine::Vec2& /*_position*/) override { return true; }

    private:
        bool& m_requested;
    };

    void SetPhase(int32_t _phase);
    void UpdateDrop(Game* _game, uint32_t _dtMs);
    void UpdateSettle(Game* _game, uint32_t _dtMs);
    void UpdateRemainingShots(Game* _game, uint32_t _dtMs);
    // The hand shown, the falling bubbles passing through each other from now on.
    void ShowPullBack(Game* _game);
    void StartPullBackFade(float _from, float _to);
    // False once no fade runs; otherwise advances it by _dtMs.
    bool StepPullBackFade(uint32_t _dtMs);
    void RemovePullBack();
    void UpdateAnnouncement(Game* _game, uint32_t _dtMs);
    static void SendDragonsAway(Game* _game);
    // The remote "facebook_analytics" block's milestone levels, when it is there.
    void ReadMilestoneSettings();
    // The early-level milestones of the social network's analytics, each once per player.
    void ReportMilestones(Game* _game) const;

    Game* m_game = nullptr;
    std::vector<uint32_t> m_levelsToTrack;
    uint32_t m_lastInitialTutorialLevel = 0;
    int32_t m_phase = 1;
    int32_t m_previousPhase = 1;
    int32_t m_waitMs = 0;
    int32_t m_settleMs = 0;
    int32_t m_leadInMs = 0;
    // Since the bubble drop began.
    uint32_t m_dropElapsedMs = 0;
    bool m_burstStarted = false;
    bool m_firstFrame = false;
    bool m_skipRequested = false;
    SkipTouch m_skipTouch{m_skipRequested};
    bool m_announcementStarted = false;
    bool m_announcementDone = false;
    uint32_t m_announcementWaitMs = 0;
    Engine::SharedPtr<FlashPlayerNodePullBackTutorial> m_pullBack;
    float m_fadeStart = 0.0f;
    float m_fadeEnd = 0.0f;
    uint32_t m_fadeElapsedMs = 0;
    bool m_fading = false;
};

} // namespace Kelvane::Fizzgrove
