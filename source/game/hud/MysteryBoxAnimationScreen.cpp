/*
 * Shows a won reward in a popup, either by opening a mystery box or by bursting in the icon and
 * then its label. SetReward has to come before the layout loads, because OnLayoutLoaded builds the
 * animation queue from it. UpdateScreen then runs the current step through the m_phase member
 * pointer: PlayQueuedAnimations starts one entry at a time and waits on m_ready for its end, and
 * for a box RevealMysteryReward follows with the icon's flight and the label. Unloading the layout
 * clears everything for the next showing. QuestRewardScreen differs in what going back does.
 */
#include "source/game/hud/MysteryBoxAnimationScreen.h"

#include "engine/Animation/ValueDrivers.h"
#include "engine/Animation/ValueGenerator.h"
#include "engine/Core/Log.h"
#include "engine/Drawers/TextureDrawer.h"
#include "engine/Localization/Localization.h"
#include "engine/Scenegraph/NodeTransform.h"
#include "source/Questbook/IconMap.h"
#include "source/SpecialEvent/RewardUtils.h"
#include "source/audio/AudioManager.h"
#include "source/game/Characters/FlashPlayerNodeMysteryBox.h"
#include "source/game/Characters/FlashPlayerNodeStarWinAnimation.h"
#include "source/game/actors/CollectionAnimationFlash.h"
#include "engine/Serialisation/AssetManager.h"
#include "source/game/hud/RewardNoticeScreens.h"
#include "source/gui/Button.h"
#include "source/gui/Dialog.h"
#include "source/gui/Image.h"
#include "source/gui/Scene.h"
#include "source/gui/TextLabel.h"
#include "source/maphud/Hud.h"

#include <algorithm>
#include <vector>
#include <string>

namespace Kelvane::Fizzgrove {

KELVANE_REGISTER_CLASS(MysteryBoxAnimationScreen);
KELVANE_REGISTER_CLASS(QuestRewardScreen);

namespace {

constexpr uint32_t kOkayPulsePauseMs = 1000;
constexpr float kLightScale = 5.0f;
// The light's turn per millisecond, in degrees: slowly against the clock.
constexpr float kLightTurnRate = -0.00125f;
constexpr float kRevealedScale = 1.5f;
constexpr float kFlightStartScale = 1.5f;
constexpr float kFlightEndScale = 1.0f;
constexpr float kFlightEndScaleLarge = 2.0f;
constexpr float kIconArtScale = 4.0f;

// Pairs a reward type with the number used as the flight's settings type. No row uses 0, which
// leaves 0 free to mean "not listed".
struct FlightKindRow {
    const char* type;
    int32_t kind;
};
constexpr FlightKindRow kFlightKinds[] = {
    {"gold", 31},           {"rainbowBubble", 32},       {"fireball", 33},
    {"colourCrush", 34},    {"eagleEye", 35},            {"unlimitedLives", 37},
    {"infiniteLevelTicket", 38}, {"Double_Points", 39}, {"Triple_Swap", 40},
};

// A missing node or transform gives the zero position instead of failing.
Engine::Vec3 PositionOf(const Engine::Node* _node)
{
    const Engine::NodeTransform* transform = _node != nullptr ? _node->GetTransform() : nullptr;
    return transform != nullptr ? transform->GetPosition() : Engine::Vec3();
}

// 0 stands for no icon, whether the map or the entry is missing; callers test for it.
uint32_t RewardIcon(const Engine::String& _type)
{
    const Questbook::IconMap* icons = Questbook::IconMap::Find();
    return icons != nullptr ? icons->GetRewardIcon(_type) : 0u;
}

} // namespace

MysteryBoxAnimationScreen::MysteryBoxAnimationScreen() : GUIScreen(kLayoutName, ScreenId::kEvent, 0) {}

MysteryBoxAnimationScreen::~MysteryBoxAnimationScreen() = default;

// A call after the layout has loaded no longer changes the header or the queue. Clear empties the
// reward, so each showing needs its own call.
void MysteryBoxAnimationScreen::SetReward(const Questbook::Reward& _reward, bool _mystery)
{
    m_reward.SetValue(_reward.GetValue());
    m_reward.SetStringValue(_reward.GetStringValue());
    m_reward.SetType(_reward.GetType());
    m_mystery = _mystery;
}

// "fireball" gives 33; a type not in the table gives 0, and StartRewardFlight then keeps the
// default type of the settings.
int32_t MysteryBoxAnimationScreen::FlightKind(const Engine::String& _type)
{
    for (const FlightKindRow& row : kFlightKinds)
        if (_type == row.type)
            return row.kind;
    return 0;
}

void MysteryBoxAnimationScreen::OnLayoutLoaded()
{
    Scene* root = GetLayout();
    m_main = root != nullptr ? dynamic_cast<Dialog*>(root->FindWidget("main")) : nullptr;
    if (m_main == nullptr) {
        Engine::LogError((std::string(kLayoutName) + ": no dialog \"main\"").c_str());
        return;
    }
    // Connected before the checks further down, so OK still works when the number or the picture
    // is missing and the method returns without setting a phase.
    if (auto* okay = dynamic_cast<Button*>(m_main->FindWidget("okay_button"))) {
        okay->m_clickSignal.Connect({this, &MysteryBoxAnimationScreen::OnOkayClicked});
        Hud::AttachSquashPulse(okay, kOkayPulsePauseMs);
    }
    if (auto* header = dynamic_cast<TextLabel*>(m_main->FindWidget("header")))
        header->SetText(Engine::Localization::GetText(m_mystery ? "Mystery Reward" : "Reward"), false);
    m_number = dynamic_cast<TextLabel*>(m_main->FindWidget("text_number"));
    m_animation = dynamic_cast<Image*>(m_main->FindWidget("animation"));
    if (m_number == nullptr || m_animation == nullptr) {
        Engine::LogError((std::string(kLayoutName) + ": no \"text_number\" or image \"animation\" in \"main\"").c_str());
        return;
    }
    m_number->SetVisible(false);
    m_animation->SetVisible(false);
    // The hidden picture marks the spot: the light, the box or icon burst, and the end of the
    // flight are all placed from it.
    m_slot = PositionOf(m_animation);

    // The light turns behind the reward.
    if (Engine::Node* light = Engine::TextureDrawer::Create(kRewardLight, kIconArtScale, 0, -1, false)) {
        light->SetPosition(m_slot);
        light->SetScale(kLightScale);
        auto* turn = new Engine::ValueF32();
        turn->m_mode = Engine::kValueLinear;
        // At 0.00125 degrees per millisecond a full turn takes 288,000 ms, nearly five minutes.
        turn->m_rate = kLightTurnRate;
        auto* rotator = new Engine::NodeRotator();
        rotator->AddChild(turn);
        light->AddChild(rotator);
        // Goes in as the first child so that the dialog's other children are drawn over it.
        m_main->AddChildFirst(light);
    }

    if (m_mystery) {
        // An empty reward (no SetReward since the last showing) opens an empty box.
        const uint32_t icon = RewardIcon(m_reward.GetType());
        m_box = Engine::SharedPtr<Engine::FlashPlayerNode>(new FlashPlayerNodeMysteryBox(
            kMysteryBox, icon != 0 ? std::vector<uint32_t>{icon} : std::vector<uint32_t>{}, true));
        m_box->SetPosition(m_slot);
        m_queue.push_back({m_box, kBoxSound});
    } else {
        // A negative value is raised to 0 before the cast; -1 would otherwise turn into
        // 4294967295.
        const uint32_t icon = RewardUtils::GetRewardUIData(m_reward.GetType(), uint32_t(std::max(0, m_reward.GetValue())))
                                  .m_iconId;
        auto* drawer = Engine::TextureDrawer::Create(icon, kIconArtScale, 0, -1, false);
        // The screen is passed as the listener, and the burst's end comes back through
        // OnAnimationFinished.
        Engine::SharedPtr<Engine::FlashPlayerNode> iconBurst(new FlashPlayerNodeStarWinAnimation(drawer, this));
        iconBurst->SetPosition(m_slot);
        m_queue.push_back({iconBurst, -1});
        // Queued second, so the label waits until the icon burst has reported its end. The -1
        // means no sound.
        m_queue.push_back({Engine::SharedPtr<Engine::FlashPlayerNode>(BuildLabelAnimation()), -1});
    }
    m_phase = &MysteryBoxAnimationScreen::PlayQueuedAnimations;
}

// Moves the number label out of the dialog and into a burst that plays it in the same place. It is
// meant to run once per showing, from the queue or from the reveal: a second call would read the
// position zeroed here.
Engine::FlashPlayerNode* MysteryBoxAnimationScreen::BuildLabelAnimation()
{
    const RewardUIData shown =
        RewardUtils::GetRewardUIData(m_reward.GetType(), uint32_t(std::max(0, m_reward.GetValue())));
    // Read before the label is moved to the burst's origin; the burst takes over this position, so
    // the label ends up where the layout had it.
    const Engine::Vec3 where = PositionOf(m_number);
    m_number->SetText(shown.m_text, false);
    m_number->SetPosition(Engine::Vec2(0.0f, 0.0f));
    m_number->RemoveFromParent();
    m_number->SetVisible(true);
    auto* burst = new FlashPlayerNodeStarWinAnimation(nullptr, this);
    burst->AddChild(m_number);
    burst->SetPosition(where);
    return burst;
}

void MysteryBoxAnimationScreen::OnLayoutUnloaded()
{
    Clear();
}

void MysteryBoxAnimationScreen::Clear()
{
    m_flight.reset();
    m_ready = true;
    // Back to the mystery route with an empty type, which is what a showing without SetReward
    // gets.
    m_mystery = true;
    m_phase = nullptr;
    m_queue.clear();
    m_playing = {};
    m_box = {};
    m_reward.SetType("");
    m_reward.SetValue(0);
    m_main = nullptr;
    m_animation = nullptr;
    m_number = nullptr;
    m_revealed = false;
    m_hasIcon = false;
}

void MysteryBoxAnimationScreen::UpdateScreen(uint32_t _frameTime)
{
    // The box is its own listener: its end is seen here.
    if (m_box && m_box.Get() == m_playing.Get() && static_cast<FlashPlayerNodeMysteryBox*>(m_box.Get())->IsFinished())
        OnQueuedAnimationFinished(m_box.Get());
    // Runs after the check for the box, so the end of the box lets the phase go on in the same
    // frame.
    if (m_phase != nullptr)
        (this->*m_phase)(_frameTime);
}

void MysteryBoxAnimationScreen::PlayQueuedAnimations(uint32_t /*_frameTime*/)
{
    if (!IsShown() || !m_ready)
        return;
    if (m_queue.empty()) {
        // Without a box to open the popup only waits for OK.
        m_phase = m_mystery ? &MysteryBoxAnimationScreen::RevealMysteryReward : nullptr;
        return;
    }
    // A copy, because pop_front destroys the entry that a reference would point to.
    Queued next = m_queue.front();
    m_queue.pop_front();
    // Remembered so that OnQueuedAnimationFinished can tell this animation's end from others.
    m_playing = next.node;
    if (auto* box = dynamic_cast<FlashPlayerNodeMysteryBox*>(next.node.Get()))
        box->Start();
    else
        next.node->Play(Engine::kFlashOnce, 0, 0.0f);
    if (Scene* root = GetLayout())
        root->AddChild(next.node.Get());
    if (next.sound != -1)
        AudioManager::GetInstance().PlaySound(next.sound);
    // Holds back the next entry until the running one reports its end.
    m_ready = false;
}

void MysteryBoxAnimationScreen::OnAnimationFinished(Engine::FlashPlayerNode* _node)
{
    OnQueuedAnimationFinished(_node);
}

void MysteryBoxAnimationScreen::OnQueuedAnimationFinished(Engine::FlashPlayerNode* _node)
{
    // The label burst of the mystery reveal also reports to this screen but is never m_playing, so
    // its end is ignored here.
    if (_node == nullptr || _node != m_playing.Get())
        return;
    m_ready = true;
    // From here _node is only compared by address, unless it is the box, which m_box still keeps
    // alive.
    m_playing = {};
    if (_node == m_box.Get()) {
        // The box is marked to go after its update instead of being detached on the spot, and only
        // then is the screen's reference dropped.
        m_box->SetRemoveAfterUpdate(true);
        m_box = {};
        StartRewardFlight();
    }
}

void MysteryBoxAnimationScreen::StartRewardFlight()
{
    if (m_main == nullptr || m_animation == nullptr)
        return;
    const uint32_t icon = RewardIcon(m_reward.GetType());
    m_animation->SetVisible(false);
    // Without an icon there is no flight and m_hasIcon stays false, so the reveal goes straight to
    // the label and the picture stays hidden.
    if (icon == 0)
        return;
    // Set while the picture is hidden, so it is ready to take over where the flight ends.
    m_animation->SetTexture(icon, true);
    m_hasIcon = true;
    CollectionAnimationSettings settings;
    const int32_t kind = FlightKind(m_reward.GetType());
    if (kind != 0)
        settings.type = kind;
    settings.delay = 0;
    // The first two phases are given no time, which leaves the whole flight to the third: a move
    // from kFlightRise above the slot down to it.
    settings.phase1Duration = 0;
    settings.phase2Duration = 0;
    settings.phase3Duration = kFlightMs;
    settings.startPosition = Engine::Vec2(m_slot.x, m_slot.y - kFlightRise);
    settings.endPosition = Engine::Vec2(m_slot.x + 1.0f, m_slot.y);
    settings.startScale = kFlightStartScale;
    // An asset scale of 4 ends the flight at 2.0, every other scale at 1.0.
    settings.peakScale = Engine::AssetManager::GetAssetScale() == 4 ? kFlightEndScaleLarge : kFlightEndScale;
    settings.fadeOut = false;
    settings.showTrail = false;
    m_flight = std::make_unique<CollectionAnimationFlash>(CollectionAnimation::CellConverter(), m_main, settings);
    m_flight->SetVisual(icon, false);
}

// Called every frame while the flight is active; the first call after that does the reveal once
// and clears the phase. With no flight the reveal happens on the first call.
void MysteryBoxAnimationScreen::RevealMysteryReward(uint32_t _frameTime)
{
    if (m_flight) {
        m_flight->Update(_frameTime);
        if (m_flight->IsActive())
            return;
    }
    if (m_main != nullptr && m_animation != nullptr && m_hasIcon) {
        // Taken out and added again to become the dialog's last child, in front of its other
        // children.
        m_animation->RemoveFromParent();
        m_main->AddChild(m_animation);
        m_animation->SetScale(kRevealedScale);
        m_animation->SetVisible(true);
    }
    m_flight.reset();
    if (m_number != nullptr) {
        Engine::FlashPlayerNode* label = BuildLabelAnimation();
        label->Play(Engine::kFlashOnce, 0, 0.0f);
        if (Scene* root = GetLayout())
            root->AddChild(label);
    }
    // Nothing is left to wait for: the queue is empty and the phase ends below, so the popup now
    // stays until it is closed.
    m_ready = false;
    m_revealed = true;
    AudioManager::GetInstance().PlaySound(kRevealSound);
    m_phase = nullptr;
}

void MysteryBoxAnimationScreen::OnBack(const Engine::String& /*_source*/)
{
    OnBackPressed();
}

void MysteryBoxAnimationScreen::OnBackPressed()
{
    Hud::GetInstance().PopScreen(true);
}

// With m_completedArea at 3, the first call opens the area popup for area 3 and does not pop this
// screen itself; the next call finds 0 and goes back as the base class does.
void QuestRewardScreen::OnBackPressed()
{
    if (m_completedArea == 0) {
        MysteryBoxAnimationScreen::OnBackPressed();
        return;
    }
    if (auto* area = Hud::GetInstance().ShowPopup<AreaCompleteScreen>(0, false, true, true, false))
        area->SetArea(m_completedArea);
    // Cleared even when ShowPopup returns nothing, so the following call can still leave the
    // screen.
    m_completedArea = 0;
}

} // namespace Kelvane::Fizzgrove
