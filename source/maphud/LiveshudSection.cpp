/*
 * Runs the lives block in the HUD's top bar. Bind finds the widgets and connects the button,
 * Update advances the pulses and picks the extra-lives mode, and RefreshTimer and SetLivesText
 * write the texts. The numbers come from s_source; without one, the count last given to
 * SetLivesText stands in. Bind comes first, then an Update, because the amount is not written
 * while the mode is still negative. A press opens the lives shop, or a notice when no life can be
 * added.
 */
#include "source/maphud/LiveshudSection.h"

#include "engine/Core/Class.h"
#include "engine/Core/Log.h"
#include "engine/Localization/Localization.h"
#include "engine/Particles/ParticleEffectSet.h"
#include "platform/ui/AlertView.h"
#include "source/common/NumberText.h"
#include "source/gui/Button.h"
#include "source/gui/PulseNode.h"
#include "source/gui/TextLabel.h"
#include "source/maphud/Hud.h"

#include <memory>
#include <string>

namespace Kelvane::Fizzgrove {

namespace {

constexpr const char* kLivesShop = "PurchaseLivesScreen";
// A press on the block when no life can be added says why instead of opening the shop.
constexpr const char* kFullTitle = "Lives full";
constexpr const char* kFullText = "You have all your lives. Go and play!";
constexpr const char* kUnlimitedTitle = "Unlimited lives";
constexpr const char* kUnlimitedText = "Your lives are unlimited for now. Go and play!";
constexpr uint32_t kIconPulseMs = 200;
constexpr float kIconPulsePeak = 1.3f;
constexpr uint32_t kHeartPulseMs = 1500;
constexpr float kHeartPulsePeak = 3.0f;
constexpr int32_t kIconSparkleMs = 100;
constexpr int32_t kHeartBurstStepMs = 100;

// "a:bb": the second number always two digits, the first never padded.
Engine::String TwoFields(uint64_t _first, uint64_t _second)
{
    // 2 and 5 give "2:05"; 61 and 30 give "61:30".
    return Engine::String((std::to_string(_first) + (_second < 10 ? ":0" : ":") + std::to_string(_second)).c_str());
}

void Show(Engine::Node* _node, bool _visible)
{
    if (_node != nullptr)
        _node->SetVisible(_visible);
}

// An idle sparkle set under _widget, when the game gives the HUD its sparkles.
Engine::SharedPtr<Engine::ParticleEffectSet> MakeSparkles(Widget* _widget, float _scale)
{
    if (_widget == nullptr || LiveshudSection::s_makeSparkles == nullptr)
        return nullptr;
    Engine::SharedPtr<Engine::ParticleEffectSet> set(LiveshudSection::s_makeSparkles(_scale));
    if (!set)
        return nullptr;
    // Silent until PlayParticles or BurstHeartParticles switches it on.
    set->m_emitting = false;
    set->m_emitTimeLeft = -1;
    _widget->AddChild(set.Get());
    return set;
}

} // namespace

LiveshudSection::LiveshudSection() = default;

// The button and the widgets can outlive this section, so the click handler is disconnected and
// the sparkle sets are taken off their parents. Dropping the section's own references would leave
// the sets hanging there.
LiveshudSection::~LiveshudSection()
{
    if (m_LivesButton != nullptr)
        m_LivesButton->m_clickSignal.Disconnect({this, &LiveshudSection::OnLivesButtonClicked});
    for (const auto& set : {m_IconParticles, m_HeartParticles})
        if (set && set->GetParent() != nullptr)
            set->RemoveFromParent();
}

// Rounds down to whole seconds: 125900 ms give 125 s, shown as "2:05". Minutes do not roll over
// into hours, so an hour reads "60:00".
Engine::String LiveshudSection::FormatNextLifeTime(uint64_t _milliseconds)
{
    const uint64_t seconds = _milliseconds / 1000;
    return TwoFields(seconds / 60, seconds % 60);
}

// From an hour up it shows hours and minutes, below that minutes and seconds: 7500 s give "2:05"
// and 3599 s give "59:59".
Engine::String LiveshudSection::FormatUnlimitedTime(uint32_t _seconds)
{
    const uint32_t hours = _seconds / 3600;
    const uint32_t minutes = _seconds / 60 % 60;
    return hours > 0 ? TwoFields(hours, minutes) : TwoFields(minutes, _seconds % 60);
}

Engine::String LiveshudSection::FormatLivesAmount(uint32_t _lives, int32_t _mode)
{
    // Past full the heart counts the extra lives only ("+2"): the full ones are the heart itself.
    if (_mode == 1)
        return Engine::String(("+" + FormatNumberWithCommas(int64_t(_lives) - int64_t(kFullLives))).c_str());
    // Outside mode 1 the number stops at kFullLives, even if the count has already passed it and
    // the mode has not changed yet.
    return Engine::String(FormatNumberWithCommas(_lives < kFullLives ? _lives : kFullLives).c_str());
}

// Without "button_lives" it logs an error and leaves the other widgets unset; the other methods
// test for that. The extra-life widgets start hidden, and SetExtraMode decides about them later.
void LiveshudSection::Bind(Engine::Node* _topNode)
{
    m_TopNode = _topNode;
    m_LivesButton = _topNode != nullptr ? dynamic_cast<Button*>(_topNode->FindDescendant("button_lives")) : nullptr;
    if (m_LivesButton == nullptr) {
        Engine::LogError("screen_map_hud.json: no \"button_lives\" in the top bar");
        return;
    }
    m_LivesButton->m_clickSignal.Connect({this, &LiveshudSection::OnLivesButtonClicked});
    m_AddButton = m_LivesButton->GetWidget("addButton");
    m_Icon = m_LivesButton->GetWidget("icon");
    m_InfiniteHeart = m_LivesButton->GetWidget("heart_infinite");
    m_IconPulse = std::make_unique<PulseNode>(m_Icon);
    m_HeartPulse = std::make_unique<PulseNode>(m_InfiniteHeart);
    m_IconParticles = MakeSparkles(m_Icon, 1.0f);
    m_HeartParticles = MakeSparkles(m_InfiniteHeart, 0.5f);
    m_AmountText = m_LivesButton->GetTextLabel("text_amount");
    m_TimeText = m_LivesButton->GetTextLabel("text_time");
    m_ExtraHeart = m_LivesButton->GetWidget("heart_extra");
    m_MaxExtraHeart = m_LivesButton->GetWidget("heart_max_extra");
    m_ExtraAmountText = m_LivesButton->FindWidget("text_amount_extra", true);
    for (Widget* hidden : {m_ExtraHeart, m_MaxExtraHeart, m_ExtraAmountText})
        Show(hidden, false);
}

// A frame time of 0 is valid: the HUD calls it so right after Bind, just to pick the mode.
void LiveshudSection::Update(uint32_t _frameTime)
{
    for (PulseNode* pulse : {m_IconPulse.get(), m_HeartPulse.get()})
        if (pulse != nullptr)
            pulse->Update(_frameTime);
    const uint32_t lives = Lives();
    // Exactly kFullLives is still mode 0; only a count above it is mode 1.
    SetExtraMode(lives > kFullLives ? 1 : 0);
    // The block takes a press whatever the lives, so a full one can say so.
    Show(m_AddButton, CanAddLives());
}

void LiveshudSection::PulseIcon()
{
    if (m_IconPulse)
        m_IconPulse->Start(1, kIconPulseMs, false, false, 1.0f, kIconPulsePeak);
}

void LiveshudSection::PulseHeart()
{
    if (m_HeartPulse)
        m_HeartPulse->Start(1, kHeartPulseMs, false, false, 1.0f, kHeartPulsePeak);
}

// Sparkles for a limited time, kIconSparkleMs, unlike the heart's burst, which happens within one
// call.
void LiveshudSection::PlayParticles()
{
    if (!m_IconParticles)
        return;
    m_IconParticles->m_emitting = true;
    m_IconParticles->m_emitTimeLeft = kIconSparkleMs;
}

// Emits a whole step's worth of particles at once: emission goes on, the set is advanced by 100 ms
// at its present position, and emission goes off again. Later frames therefore add no new
// particles.
void LiveshudSection::BurstHeartParticles()
{
    if (!m_HeartParticles)
        return;
    m_HeartParticles->m_emitting = true;
    m_HeartParticles->m_emitTimeLeft = -1;
    m_HeartParticles->Update(kHeartBurstStepMs, m_HeartParticles->m_emitterPosition);
    m_HeartParticles->m_emitting = false;
}

// Acts only when the mode changes. Mode 0 hides all three extra widgets. Mode 1 shows the max
// heart alone if the source reports an earned extra-life tier, and otherwise leaves the widgets as
// they are. The amount text is not touched here; SetLivesText formats it by the mode.
void LiveshudSection::SetExtraMode(int32_t _mode)
{
    if (_mode == m_ExtraMode)
        return;
    m_ExtraMode = _mode;
    if (_mode == 0) {
        for (Widget* hidden : {m_MaxExtraHeart, m_ExtraAmountText, m_ExtraHeart})
            Show(hidden, false);
    } else if (s_source != nullptr && s_source->HasEarnedExtraLifeTier()) {
        Show(m_MaxExtraHeart, true);
        Show(m_ExtraAmountText, false);
        Show(m_ExtraHeart, false);
    }
}

void LiveshudSection::SetLivesText(uint32_t _lives)
{
    // Kept even when the text cannot be written yet, because Lives falls back on it when there is
    // no source.
    m_LastLives = _lives;
    if (m_ExtraMode < 0 || !m_AmountText)
        return;
    m_AmountText->SetText(FormatLivesAmount(_lives, m_ExtraMode), false);
}

// Chooses between three states, in this order: unlimited lives, with the infinite heart and the
// time left; waiting for the next life, with its countdown; and full, with the "FULL" text and the
// amount written anew. Unlimited has to come first, since it hides the normal icon and amount that
// the other two show.
void LiveshudSection::RefreshTimer()
{
    if (s_source != nullptr && s_source->IsUnlimitedLivesActive()) {
        Show(m_Icon, false);
        Show(m_InfiniteHeart, true);
        Show(m_AmountText.Get(), false);
        if (m_TimeText)
            m_TimeText->SetText(FormatUnlimitedTime(s_source->GetUnlimitedLivesSecondsLeft()), false);
        return;
    }
    Show(m_Icon, true);
    Show(m_InfiniteHeart, false);
    Show(m_AmountText.Get(), true);
    // Without a source the time is 0, which leads to the "FULL" state below.
    const uint64_t toNextLife = s_source != nullptr ? s_source->GetTimeToNextLife() : 0;
    if (toNextLife > 0) {
        if (m_TimeText)
            m_TimeText->SetText(FormatNextLifeTime(toNextLife), false);
        Show(m_AddButton, true);
        return;
    }
    if (m_TimeText)
        m_TimeText->SetText(Engine::Localization::Lookup("FULL"), false);
    SetLivesText(Lives());
}

uint32_t LiveshudSection::Lives() const
{
    return s_source != nullptr ? s_source->GetLives() : m_LastLives;
}

// Gives the icon's world position, or the origin when the layout has no icon.
Engine::Vec3 LiveshudSection::GetIconPosition() const
{
    return m_Icon != nullptr ? m_Icon->GetWorldTransform().GetTranslation() : Engine::Vec3(0.0f, 0.0f, 0.0f);
}

// Unlimited lives rule out adding one even when the count is below full. Update uses this for the
// add button and the click handler for its choice, so the two agree.
bool LiveshudSection::CanAddLives() const
{
    return Lives() < kFullLives && !(s_source != nullptr && s_source->IsUnlimitedLivesActive());
}

void LiveshudSection::OnLivesButtonClicked(const Engine::String& /*_button*/)
{
    if (!CanAddLives()) {
        // Unlimited takes precedence over full when both hold, so the notice names the state the
        // block is showing.
        const bool unlimited = s_source != nullptr && s_source->IsUnlimitedLivesActive();
        auto notice = std::make_shared<Platform::AlertView>(unlimited ? kUnlimitedTitle : kFullTitle,
                                                            unlimited ? kUnlimitedText : kFullText);
        notice->AddButton("OK");
        notice->Show();
        return;
    }
    // The popups open (a level's lose popup under the HUD's heart) are set aside and come back.
    Hud::GetInstance().ShowScreenByClassName(kLivesShop, 1);
}

} // namespace Kelvane::Fizzgrove
