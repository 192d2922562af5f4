/*
 * Builds a box animation with a centred row of icons and reports when the box has finished
 * playing. The constructor makes the icons, Start plays the box, and the node listens to its own
 * player to set the finished flag.
 */
#include "source/game/Characters/FlashPlayerNodeMysteryBox.h"

#include "engine/Drawers/TextureDrawer.h"
#include "engine/Timeline/FlashPlayer.h"
#include "source/game/Characters/LoadedTimeline.h"

#include <algorithm>

namespace Kelvane::Fizzgrove {

namespace {

// Icons are drawn from the scaled packs.
constexpr float kIconArtScale = 4.0f;

Engine::Node* MakeIcon(uint32_t _asset)
{
    if (Engine::FlashAnimationData* timeline = GetLoadedTimeline(_asset))
        return new Engine::FlashPlayerNode(timeline, Engine::kFlashLoop, nullptr, true);
    return Engine::TextureDrawer::Create(_asset, kIconArtScale, 0, -1, false);
}

} // namespace

FlashPlayerNodeMysteryBox::FlashPlayerNodeMysteryBox(uint32_t _boxAsset, const std::vector<uint32_t>& _iconAssets,
                                                     bool _showIcon)
    : Engine::FlashPlayerNode(FindTimeline(_boxAsset, "FlashPlayerNodeMysteryBox"), Engine::kFlashOnce, this, false),
      m_iconAssets(_iconAssets), m_hasTimeline(GetLoadedTimeline(_boxAsset) != nullptr)
{
    // Centres the row on x = 0: three icons start at -80 and stand at -80, 0 and 80. The min makes
    // an empty list subtract 0, since 0 - 1 would wrap around in size_t.
    const float left = -kIconSpacing * float(_iconAssets.size() - std::min<size_t>(_iconAssets.size(), 1)) * 0.5f;
    for (size_t i = 0; i < _iconAssets.size(); ++i) {
        Engine::SharedPtr<Engine::Node> icon(MakeIcon(_iconAssets[i]));
        icon->SetPosition(Engine::Vec2(left + kIconSpacing * float(i), 0.0f));
        icon->SetVisible(_showIcon);
        AddChild(icon.Get());
        m_icons.push_back(icon);
    }
}

FlashPlayerNodeMysteryBox::~FlashPlayerNodeMysteryBox() = default;

void FlashPlayerNodeMysteryBox::Start()
{
    // Set before Play, so an end reported during that call is not overwritten. Starting again
    // clears an earlier finish.
    m_finished = !m_hasTimeline;
    if (m_hasTimeline)
        Play(Engine::kFlashOnce, 0, 0.0f);
}

void FlashPlayerNodeMysteryBox::OnAnimationFinished(Engine::FlashPlayerNode*)
{
    m_finished = true;
}

FlashPlayerNodeWinStreakMysteryBox::FlashPlayerNodeWinStreakMysteryBox(const std::vector<uint32_t>& _iconAssets)
    : FlashPlayerNodeMysteryBox(BoxAssetFor(_iconAssets.size()), _iconAssets, true)
{
}

uint32_t FlashPlayerNodeWinStreakMysteryBox::BoxAssetFor(size_t _count)
{
    // The clamp keeps the index within the table: 0 and 1 rewards read entry 0, 4 and 6 read entry
    // 3.
    return kBoxAssets[std::clamp<size_t>(_count, 1, std::size(kBoxAssets)) - 1];
}

} // namespace Kelvane::Fizzgrove
