#pragma once
#include "source/game/levelfile/BubbleBase.h"
#include "engine/Core/SharedPtr.h"
#include "engine/Core/String.h"
#include "engine/Core/Vector.h"
#include "engine/Signals/Signal.h"
#include "engine/TimelineNodes/FlashPlayerNode.h"

#include <cstdint>
#include <vector>

namespace Kelvane::Engine {
class Node;
class TextureDrawer;
} // namespace Kelvane::Engine

namespace Kelvane::Fizzgrove {

class DoublePointsHerald;

// Plays the level's full-screen announcements one at a time (intro cards, the
// you-win herald, the event-bubble announcement): one requested while another
// plays waits and starts the moment it ends, after the finished signal has
// reported the ended one's id. Also owns the level's full-screen dim layer.
class GameInfoView : public Engine::FlashPlayerNode::IAnimationListener {
public:
    using FinishedSignal = Crosslane_Legacy::Signal<int32_t>;

    static constexpr int32_t kYouWin = 1;
    static constexpr int32_t kRewardHerald = 27;
    static constexpr int32_t kEventBubble = 29;
    static constexpr uint32_t kYouWinAsset = 0xCFAE947D;
    static constexpr uint32_t kEventBubbleAsset = 0x8ED34208;
    static constexpr uint32_t kDimTexture = 1059904815;

    GameInfoView(const Engine::Vec2& _size, Engine::Node* _parent);
    ~GameInfoView() override;
    GameInfoView(const GameInfoView&) = delete;
    GameInfoView& operator=(const GameInfoView&) = delete;

    void Update(uint32_t _dtMs);
    // The words the intro cards carry on their ribbon (the level's objective); none by default.
    void SetCardWords(const Engine::String& _words) { m_cardWords = _words; }
    // Ids 1, 6-22, 29 and 30 queue their announcement; others do nothing. A card
    // without art (21) is logged and reported finished at once.
    void Play(int32_t _id);
    void PlayYouWin(uint32_t _assetId);
    // The bird's power presented (id 27), twice as fast on timed levels (objective 1).
    // Without its art it is reported finished at once, so the launcher is not held.
    void ShowRewardHerald(const BubbleBase::BubbleType& _reward, int32_t _objectiveType, int32_t _characterId);
    // Shown at once beside the announcements, gone when the current one ends.
    void ShowDoublePoints(uint32_t _assetId);
    void ShowDim();
    void HideDim();
    static bool IsIntroCard(int32_t _id);
    void OnAnimationFinished(Engine::FlashPlayerNode* _node) override;
    // Ends the current announcement as if it had played out (the next queued one
    // starts); nothing without one.
    void FinishCurrent();

    FinishedSignal& GetFinishedSignal() { return m_finished; }
    int32_t GetCurrentId() const { return m_currentId; }
    Engine::FlashPlayerNode* GetCurrent() const { return m_current.Get(); }
    size_t GetBacklogCount() const { return m_backlog.size(); }
    Engine::TextureDrawer* GetDimLayer() const { return m_dim.Get(); }
    DoublePointsHerald* GetDoublePoints() const { return m_doublePoints.Get(); }

private:
    struct AnimationBacklog {
        Engine::SharedPtr<Engine::FlashPlayerNode> node;
        int32_t id;
    };

    void Enqueue(Engine::FlashPlayerNode* _node, int32_t _id);
    static void Remove(Engine::Node* _node);

    Engine::Vec2 m_size;
    Engine::Node* m_parent;
    Engine::SharedPtr<Engine::TextureDrawer> m_dim;
    Engine::SharedPtr<Engine::FlashPlayerNode> m_current;
    int32_t m_currentId = 0;
    Engine::SharedPtr<DoublePointsHerald> m_doublePoints;
    std::vector<AnimationBacklog> m_backlog;
    FinishedSignal m_finished;
    Engine::String m_cardWords;
};

} // namespace Kelvane::Fizzgrove
