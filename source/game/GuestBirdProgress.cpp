/*
 * Fills in the guest-bird parts of a dialog: progress stars by token count, reward markers lined
 * up over the stars they need, and a bird made of two alternating animation nodes. The caller
 * keeps the marker list between showings; SetUpRewardMarkers fills it and BobRewardMarkers then
 * moves those widgets around the heights stored in it. BirdAnimations needs SetUp before Update
 * has any effect, and each Update polls the playing node to decide whether the other takes over.
 * Missing widgets, reward data or timelines leave their part hidden or absent while the rest
 * carries on.
 */
#include "source/game/GuestBirdProgress.h"

#include "engine/Collections/ObjectArray.h"
#include "engine/Core/Log.h"
#include "engine/Scenegraph/NodeTransform.h"
#include "engine/Timeline/FlashPlayer.h"
#include "source/SpecialEvent/LocalGuestBirdManager.h"
#include "source/SpecialEvent/RewardUtils.h"
#include "source/game/Characters/CharacterFlashPlayerNode.h"
#include "source/game/Characters/LoadedTimeline.h"
#include "source/gui/Button.h"
#include "source/gui/Dialog.h"
#include "source/gui/Image.h"
#include "source/gui/TextLabel.h"

#include <cmath>
#include <numbers>
#include <string>

namespace Kelvane::Fizzgrove::GuestBirdProgress {

namespace {

// A marker swings this far to either side of its base height.
constexpr float kBobHeight = 5.0f;
// Degrees of the bob per millisecond, and between neighbouring markers.
constexpr float kBobDegreesPerMs = 0.1f;
// With 0.1 degrees per millisecond a full swing takes 3600 ms, and each marker runs 600 ms ahead
// of the one before it.
constexpr float kBobPhaseDegrees = 60.0f;

// The accessory layers the summary birds never draw.
const Engine::ObjectArray<Engine::String>& HiddenLayers()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid for birds created later.
    static const Engine::ObjectArray<Engine::String> s_layers = [] {
        Engine::ObjectArray<Engine::String> layers;
        for (const char* name : {"orchel_goggles", "zephra_goggles", "tammel_goggles", "nosepeg_back", "nosepeg_front",
                                 "lindra_goggles", "skeen_goggles1", "skeen_goggles2", "skeen_goggles3"})
            layers.Add(Engine::String(name));
        return layers;
    }();
    return s_layers;
}

// A node without a transform counts as standing at the origin.
Engine::Vec3 PositionOf(const Engine::Node& _node)
{
    return _node.GetTransform() != nullptr ? _node.GetTransform()->GetPosition() : Engine::Vec3(0.0f, 0.0f, 0.0f);
}

// Does nothing when the marker is not a Button or has no child of that name, so a layout may leave
// a part out.
void ShowIn(const Widget& _marker, const char* _name, bool _visible)
{
    const auto* button = dynamic_cast<const Button*>(&_marker);
    Widget* widget = button != nullptr ? button->FindWidget(_name, true) : nullptr;
    if (widget != nullptr)
        widget->SetVisible(_visible);
}

// A node without a player counts as ended, so it cannot hold up the other animation's turn.
bool HasEnded(const CharacterFlashPlayerNode* _node)
{
    return _node->GetPlayer() == nullptr || !_node->GetPlayer()->IsPlaying();
}

// The node must be visible as well as playing, because BirdAnimations::Update reads visibility to
// tell whose turn it is.
void PlayOnce(CharacterFlashPlayerNode* _node)
{
    _node->SetVisible(true);
    _node->Play(Engine::kFlashOnce, 0, 0.0f);
}

} // namespace

// Hidden stars are returned too, but missing ones leave no gap: without "progressStar3", element 2
// of the result is "progressStar4".
std::vector<Widget*> SetUpProgressStars(Dialog& _main, uint32_t _collected)
{
    std::vector<Widget*> stars;
    for (uint32_t n = 1; n <= kMaxStars; ++n) {
        Widget* star = _main.FindWidget(("progressStar" + std::to_string(n)).c_str(), true);
        if (star == nullptr)
            continue;
        star->SetVisible(_collected >= n);
        stars.push_back(star);
    }
    return stars;
}

void SetUpRewardMarkers(Dialog& _main, int32_t _awardReached, std::vector<RewardMarker>& _markers)
{
    const LocalGuestBirdManager* manager = LocalGuestBirdManager::Find();
    // Taken before the loop, since the first push_back makes the list non-empty and the later
    // markers would then no longer be looked up by name.
    const bool first = _markers.empty();
    for (uint32_t i = 0; i < kMaxMarkers; ++i) {
        Widget* marker = first ? _main.FindWidget(("reward" + std::to_string(i + 1)).c_str(), true)
                               : (i < _markers.size() ? _markers[i].widget : nullptr);
        if (marker == nullptr)
            continue;
        // The base height is read only on the first showing; on later ones the marker may be in
        // mid-bob and its current y would shift the base.
        if (first)
            _markers.push_back({marker, PositionOf(*marker).y});
        marker->SetActive(false);
        const bool drawn = manager != nullptr && i < manager->GetRewardSlotCount();
        // Requirement 0 stands for a slot that is not drawn. It finds no star, so the marker is
        // hidden below without a log entry.
        const uint32_t requirement = drawn ? manager->GetRewardRequirement(i) : 0;
        Widget* star = requirement >= 1 && requirement <= kMaxStars
                           ? _main.FindWidget(("progressStar" + std::to_string(requirement)).c_str(), true)
                           : nullptr;
        if (drawn && star == nullptr)
            Engine::LogError(("guest-bird rewards: slot " + std::to_string(i + 1) + " needs " +
                              std::to_string(requirement) + " tokens, outside 1 to 10; it is not shown")
                                 .c_str());
        // Past this check the slot is drawn, which also means manager is not null when its reward
        // slots are read.
        if (star == nullptr) {
            marker->SetVisible(false);
            continue;
        }
        marker->SetVisible(true);
        // Awards count from 1 and slots from 0: with 2 awards reached, slots 0 and 1 show the tick
        // and slot 2 still shows its value.
        const bool reached = _awardReached >= int32_t(i + 1);
        ShowIn(*marker, "image_tick", reached);
        ShowIn(*marker, "image_itemcounter", !reached);
        ShowIn(*marker, "text_reward_value", !reached);
        const LocalGuestBirdManager::Reward& tier = manager->GetRewardSlots()[i].tier;
        // A negative amount is raised to 0 first, as the cast would turn -1 into 4294967295.
        const RewardUIData shown = RewardUtils::GetRewardUIData(tier.rewardName, uint32_t(std::max(tier.amount, 0)));
        const auto* button = dynamic_cast<const Button*>(marker);
        if (TextLabel* value = button != nullptr ? button->GetTextLabel("text_reward_value") : nullptr)
            value->SetText(shown.m_text, false);
        // A reward type without an icon shows none: the engine stops on drawing texture 0.
        if (auto* icon = dynamic_cast<Image*>(button != nullptr ? button->FindWidget("image_reward", true) : nullptr)) {
            icon->SetVisible(shown.m_iconId != 0);
            if (shown.m_iconId != 0)
                icon->SetTexture(shown.m_iconId, false);
        }
        // Only x follows the star; y belongs to the bobbing.
        marker->SetPositionX(PositionOf(*star).x);
    }
}

void BobRewardMarkers(const std::vector<RewardMarker>& _markers, uint32_t _elapsedMs)
{
    for (size_t i = 0; i < _markers.size(); ++i) {
        // Worked out from the total time and the stored base, so no error builds up between
        // frames. At 900 ms marker 0 is at 90 degrees and 5 from its base, marker 1 at 150 degrees
        // and 2.5 from it.
        const float degrees = float(_elapsedMs) * kBobDegreesPerMs + float(i) * kBobPhaseDegrees;
        _markers[i].widget->SetPositionY(_markers[i].baseY +
                                         kBobHeight * std::sin(degrees * std::numbers::pi_v<float> / 180.0f));
    }
}

CharacterFlashPlayerNode* AddGuestBirdAnimation(Widget& _placeholder, uint32_t _animationId, float _scale,
                                                int32_t _playMode)
{
    // Hidden before the checks, so a failed load leaves an empty place, not the placeholder.
    _placeholder.SetVisible(false);
    Engine::FlashAnimationData* data = GetLoadedTimeline(_animationId);
    if (data == nullptr || _placeholder.GetParent() == nullptr) {
        Engine::LogError(("guest bird: animation " + std::to_string(_animationId) + " is not loaded; no bird is shown")
                             .c_str());
        return nullptr;
    }
    auto* node = new CharacterFlashPlayerNode(data, HiddenLayers(), _playMode, nullptr);
    // The bird becomes a sibling of the placeholder, which lets it take over the placeholder's
    // position unchanged.
    _placeholder.GetParent()->AddChild(node);
    node->SetPosition(PositionOf(_placeholder));
    node->SetScale(_scale);
    return node;
}

void BirdAnimations::SetUp(Widget& _placeholder, uint32_t _first, uint32_t _idle, float _scale)
{
    Clear();
    m_first = AddGuestBirdAnimation(_placeholder, _first, _scale, Engine::kFlashOnce);
    m_idle = m_first != nullptr ? AddGuestBirdAnimation(_placeholder, _idle, _scale, Engine::kFlashOnce) : nullptr;
    // Both or neither: if only the idle one failed, Clear also removes the first node, which is
    // already in the layout.
    if (m_idle == nullptr) {
        Clear();
        return;
    }
    m_first->Stop();
    m_first->SetVisible(false);
}

void BirdAnimations::Update()
{
    if (m_first == nullptr || m_idle == nullptr)
        return;
    // At most one handover happens per call, and the ended node is stopped and hidden before the
    // other starts, so the two are not shown together.
    if (m_idle->IsVisible() && HasEnded(m_idle)) {
        m_idle->Stop();
        m_idle->SetVisible(false);
        PlayOnce(m_first);
    } else if (m_first->IsVisible() && HasEnded(m_first)) {
        m_first->Stop();
        m_first->SetVisible(false);
        PlayOnce(m_idle);
    }
}

void BirdAnimations::Clear()
{
    // The nodes must still exist here, since each is asked for its parent. One already detached is
    // just forgotten, and the null pointers make a repeated Clear or a later Update do nothing.
    for (CharacterFlashPlayerNode* node : {m_first, m_idle})
        if (node != nullptr && node->GetParent() != nullptr)
            node->RemoveFromParent();
    m_first = nullptr;
    m_idle = nullptr;
}

} // namespace Kelvane::Fizzgrove::GuestBirdProgress
