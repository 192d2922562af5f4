/*
 * Draws one tower level as a button with its stars and number, and swaps pictures as the level's
 * state changes. The constructor fixes both pictures through GetImages and starts with the locked
 * one; the map then calls SetHardMode, Unlock and SetStars from the saved progress. The node and
 * its button share the level number as their name, which lets the map find the node and read the
 * level from a click.
 */
#include "source/screens/ChallengeTower/ChallengeTowerLevelNode.h"

#include "engine/Core/Log.h"
#include "engine/Drawers/TextureDrawer.h"
#include "engine/TimelineNodes/FlashPlayerNode.h"
#include "source/gui/Button.h"
#include "source/gui/TextLabel.h"
#include "source/map/view/MapPicture.h"

#include <string>

namespace Kelvane::Fizzgrove {

namespace {

constexpr Engine::Vec2 kButtonSize(100.0f, 100.0f);
constexpr float kStarsY = 55.0f;
constexpr float kLabelY = 10.0f;
constexpr float kOverlayScale = 0.9f;
constexpr int32_t kLoop = 2;

// Unlocked and locked picture per game objective.
constexpr uint32_t kKindImages[ChallengeTowerLevelNode::kKindCount][2] = {
    {3719525349u, 600845612u}, {796541571u, 2849499850u},  {3975739093u, 725887004u},
    {1195388119u, 1550499614u}, {583857888u, 325074343u}, {961816776u, 2905334671u},
};

Engine::TextureDrawer* CentredPicture(uint32_t _id)
{
    Engine::TextureDrawer* drawer = Engine::TextureDrawer::Create(_id, 4.0f, 0, -1, true);
    drawer->SetRect(Engine::TextureDrawer::GetRegionRect(_id));
    return drawer;
}

} // namespace

bool ChallengeTowerLevelNode::GetImages(int32_t _kind, uint32_t& _unlocked, uint32_t& _locked)
{
    // The table has kKindCount rows, so the range is checked before indexing: kind 5 reads the
    // last row, while 6 or -1 reads row 0 and returns false.
    const bool known = _kind >= 0 && _kind < kKindCount;
    const int32_t kind = known ? _kind : 0;
    _unlocked = kKindImages[kind][0];
    _locked = kKindImages[kind][1];
    return known;
}

ChallengeTowerLevelNode::ChallengeTowerLevelNode(int32_t _level, int32_t _kind)
    : Widget(std::to_string(_level).c_str()), m_level(_level)
{
    if (!GetImages(_kind, m_unlockedImage, m_lockedImage))
        Engine::LogError(("challenge tower level " + std::to_string(_level) + ": unknown kind "
                          + std::to_string(_kind) + "; drawn as kind 0")
                             .c_str());
    const Engine::String name(std::to_string(_level).c_str());
    m_button = new Button(name, Engine::Vec2(0.0f, 0.0f), m_lockedImage, m_lockedImage, kButtonSize,
                          Engine::Vec2(1.0f, 1.0f), Button::kSoundNone);
    // Children are drawn in the order they are added, so the stars and the number lie over the
    // button.
    AddChild(m_button);

    m_stars = CentredPicture(kStarImageIds[0]);
    m_stars->SetPositionY(kStarsY);
    m_stars->SetVisible(false);
    AddChild(m_stars);

    auto* label = new TextLabel("label_num", name, kLabelFontId, 0);
    label->SetPositionY(kLabelY);
    AddChild(label);
}

void ChallengeTowerLevelNode::Unlock()
{
    m_button->SetTextures(m_unlockedImage, m_unlockedImage);
    if (m_hardOverlay != nullptr)
        m_hardOverlay->SetRect(Engine::TextureDrawer::GetRegionRect(kHardOverlayId));
    // The button takes clicks while locked too. The map decides from the saved progress whether a
    // press opens the level, not from this flag.
    m_isLocked = false;
}

void ChallengeTowerLevelNode::SetStars(int32_t _count)
{
    // The count is checked before it becomes an index: 2 reads entry 1, 5 falls back to entry 0
    // and shows one star, and 0 also sets entry 0 but hides it.
    const bool counted = _count >= 1 && _count <= 3;
    Engine::TextureDrawer::SetScaledTexture(m_stars, kStarImageIds[counted ? _count - 1 : 0], 4.0f);
    m_stars->SetVisible(_count != 0);
}

void ChallengeTowerLevelNode::SetHardMode(bool _on)
{
    // Turning the mode off before an overlay exists does nothing. Once made, the overlay is a
    // child of the button and moves and scales with it.
    if (_on && m_hardOverlay == nullptr) {
        m_hardOverlay = CentredPicture(kHardOverlayId);
        m_hardOverlay->SetScale(kOverlayScale);
        m_button->AddChild(m_hardOverlay);
    } else if (m_hardOverlay != nullptr) {
        m_hardOverlay->SetVisible(_on);
    }
}

void ChallengeTowerLevelNode::AddHighlight()
{
    // A missing timeline is logged once by the look-up; the node is drawn without its glow.
    if (Engine::FlashAnimationData* data = FindMapTimeline(kHighlightAnimationId))
        AddChildFirst(new Engine::FlashPlayerNode(data, kLoop, nullptr, true));
}

} // namespace Kelvane::Fizzgrove
