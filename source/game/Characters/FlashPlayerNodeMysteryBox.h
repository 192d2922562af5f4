#pragma once
#include "engine/Core/SharedPtr.h"
#include "engine/TimelineNodes/FlashPlayerNode.h"

#include <cstdint>
#include <vector>

namespace Kelvane::Fizzgrove {

// The box a level opens at its start to show what the player brought in: the
// box's timeline plays once while the icons stand over it, ready to be flown to
// where they apply. An icon is the timeline of its asset id when one is loaded,
// else the picture of that id. A box whose timeline is not loaded is finished
// at once, so the intro never waits on missing art.
class FlashPlayerNodeMysteryBox : public Engine::FlashPlayerNode, public Engine::FlashPlayerNode::IAnimationListener {
public:
    // Icons side by side this far apart.
    static constexpr float kIconSpacing = 80.0f;

    // _showIcon false keeps the icons hidden.
    FlashPlayerNodeMysteryBox(uint32_t _boxAsset, const std::vector<uint32_t>& _iconAssets, bool _showIcon);
    ~FlashPlayerNodeMysteryBox() override;

    // Plays the box from its first frame.
    void Start();
    bool IsFinished() const { return m_finished; }
    const std::vector<Engine::SharedPtr<Engine::Node>>& GetIcons() const { return m_icons; }
    const std::vector<uint32_t>& GetIconAssets() const { return m_iconAssets; }

    using Engine::FlashPlayerNode::OnAnimationFinished;
    void OnAnimationFinished(Engine::FlashPlayerNode* _node) override;

private:
    std::vector<uint32_t> m_iconAssets;
    std::vector<Engine::SharedPtr<Engine::Node>> m_icons;
    bool m_hasTimeline;
    bool m_finished = false;
};

// The win-streak rewards' box: its timeline chosen by how many rewards it holds.
class FlashPlayerNodeWinStreakMysteryBox : public FlashPlayerNodeMysteryBox {
public:
    static constexpr uint32_t kBoxAssets[] = {0xB6B0A851, 0x7A15A381, 0x07FFC654, 0x42031487};

    explicit FlashPlayerNodeWinStreakMysteryBox(const std::vector<uint32_t>& _iconAssets);
    // The box of _count rewards; more than four share the four's.
    static uint32_t BoxAssetFor(size_t _count);
};

} // namespace Kelvane::Fizzgrove
