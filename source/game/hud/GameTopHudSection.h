#pragma once
#include "engine/Core/SharedPtr.h"
#include "engine/Core/Vector.h"
#include "source/game/Characters/BirdKinds.h"
#include "source/gui/HudSection.h"

#include <cstdint>
#include <memory>

namespace Kelvane::Engine {
class FlashPlayerNode;
class Node;
} // namespace Kelvane::Engine

namespace Kelvane::Fizzgrove {

class Image;
class Score;
class ScoreMeterController;
class TextLabel;

// The bar over the board: the score counting up toward the real one, the score
// meter with its stars, and the objective counter (value "/" target) that turns
// green once reached. Built on the "game_top_hud" dialog; a widget the layout
// lacks is logged once and its part of the bar is left out.
class GameTopHudSection : public HudSection {
public:
    enum eObjectiveMode : int32_t {
        eObjectiveMode_Normal = 0,
        eObjectiveMode_Timed = 1,
        eObjectiveMode_Infinite = 2,
        eObjectiveMode_Rotating = 3,
    };

    static constexpr uint32_t kScoreFont = 0xD3053F63;
    static constexpr uint32_t kBackgroundTexture = 774741000;
    static constexpr uint32_t kObjectiveAnimation = 454439413;
    static constexpr int32_t kObjectiveSound = 318;

    // The meter shows a feather marker when _feathers names its pictures (a bird that earns feathers).
    GameTopHudSection(Engine::Node* _node, int32_t _anchor, const Score* _score,
                      const BirdKinds::FeatherMarkers& _feathers);
    ~GameTopHudSection() override;

    void Update(float _dtMs) override;
    // The displayed score closes dt / 125 of its gap to the real one, at least 1, never past it.
    void CountScore(float _dtMs);
    void PlaceStarMarkers();
    void SetObjective(uint32_t _iconAsset, int32_t _target, bool _useAnimation);
    void SetObjectiveMode(int32_t _mode);
    // Ignored in the timed mode and, outside the infinite mode, above the target.
    void SetObjectiveValue(int32_t _value, bool _playSound);
    void AddObjectiveValue(int32_t _delta, bool _playSound);

    int32_t GetObjectiveValue() const { return m_objectiveValue; }
    int32_t GetObjectiveTarget() const { return m_objectiveTarget; }
    int32_t GetDisplayedScore() const { return int32_t(m_displayedScore); }
    ScoreMeterController* GetScoreMeter() const { return m_scoreMeter.get(); }
    TextLabel* GetScoreLabel() const { return m_scoreLabel.Get(); }
    TextLabel* GetObjectiveText() const { return m_objectiveText.Get(); }
    Engine::Vec2 GetScoreLabelWorldPosition() const;
    Engine::Vec2 GetObjectiveIconPosition() const;
    Engine::Vec2 GetObjectiveIconWorldPosition() const;

private:
    void RefreshObjective();

    int32_t m_objectiveMode = eObjectiveMode_Normal;
    Engine::SharedPtr<TextLabel> m_scoreLabel;
    Engine::SharedPtr<TextLabel> m_objectiveText;
    Engine::SharedPtr<Image> m_objectiveIcon;
    Engine::SharedPtr<Engine::Node> m_background;
    Engine::SharedPtr<Engine::FlashPlayerNode> m_objectiveAnimation;
    const Score* m_score;
    std::unique_ptr<ScoreMeterController> m_scoreMeter;
    float m_backgroundHeight = 0.0f;
    uint32_t m_displayedScore = 0;
    int32_t m_objectiveValue = 0;
    int32_t m_objectiveTarget = 0;
};

} // namespace Kelvane::Fizzgrove
