#include "source/screens/DailyChallengeScreen/DailyQuestWidget.h"

#include "engine/Animation/ValueDrivers.h"
#include "engine/Animation/ValueGenerator.h"
#include "engine/Application/Application.h"
#include "engine/Core/Assert.h"
#include "engine/Core/Time.h"
#include "engine/Drawers/TextureDrawer.h"
#include "engine/Graphics/TextureRegion.h"
#include "engine/Localization/Localization.h"
#include "engine/Scenegraph/NodeTransform.h"
#include "source/DailyChallenges/DailyChallengesSaveData.h"
#include "source/DailyChallenges/DailyChallengesSettings.h"
#include "source/Questbook/IconMap.h"
#include "source/Questbook/Questbook.h"
#include "source/TQNUsers/TQNPlayer.h"
#include "source/game/hud/MysteryBoxAnimationScreen.h"
#include "source/gui/Dialog.h"
#include "source/gui/Image.h"
#include "source/gui/TextLabel.h"
#include "source/map/ProgressLogic.h"
#include "source/screens/DailyChallengeScreen/DailyChallengeSkipScreen.h"
#include "source/maphud/Hud.h"

#include <algorithm>
#include <ctime>
#include <string>

namespace Kelvane::Fizzgrove {

namespace {

// The box swings 0 to 20 degrees, a swing every 333 ms, in bursts of 1 s every 2 s.
constexpr float kWobblePhasePerMs = 0.003f;
constexpr float kWobbleBurstMs = 1000.0f;
constexpr float kWobblePauseMs = 2000.0f;
constexpr float kWobbleDegrees = 20.0f;
// The fill never sits flush with the bar's left end.
constexpr float kRowFillInset = 3.0f;

DailyChallengesSaveData& ProfileChallenges()
{
    return ProgressLogic::GetInstance().GetPlayer()->GetDailyChallenges();
}

const Questbook::QuestbookObject* FindDailyQuest(const Engine::String& _name)
{
    const DailyChallengesSaveData::QuestData* data = ProfileChallenges().GetQuestData(_name);
    const Engine::Application* application = Engine::Application::s_current;
    const auto* book = application != nullptr ? application->GetComponent<Questbook::QuestbookDaily>() : nullptr;
    return data != nullptr && book != nullptr ? book->FindQuestByHash(data->m_hash) : nullptr;
}

uint32_t ServerNow()
{
    return TimerWidget::s_serverTime != nullptr ? TimerWidget::s_serverTime() : uint32_t(Engine::Time::Now());
}

} // namespace

DailyQuestWidget::DailyQuestWidget(const Engine::String& _questName, Dialog* _face)
    : Button(_questName, Engine::Vec2(0.0f, 0.0f), _face, Engine::Vec2(0.0f, 0.0f), kSoundNone),
      m_questName(_questName), m_quest(FindDailyQuest(_questName))
{
    KELVANE_ASSERT(m_quest != nullptr, "Screens/DailyQuestWidget");
    const Questbook::AtomicFunction* function = m_quest->GetFirstFunction();
    const Engine::Application* application = Engine::Application::s_current;
    const auto* icons = application != nullptr ? application->GetComponent<Questbook::IconMap>() : nullptr;
    if (auto* icon = dynamic_cast<Image*>(FindWidget("icon")); icon != nullptr && function != nullptr && icons != nullptr)
        icon->SetTexture(icons->GetIcon(function->GetName()), true);
    SetTouchEnabled(false);
    // The new quest's badge is laid out as a button for its face but only shows: it takes no taps.
    if (auto* badge = dynamic_cast<Button*>(FindWidget("badge_new")))
        badge->SetTouchEnabled(false);
    m_claimButton = dynamic_cast<Button*>(FindWidget("button_claim"));
    if (auto* skip = dynamic_cast<Button*>(FindWidget("button_skip")))
        skip->m_clickSignal.Connect({this, &DailyQuestWidget::OnSkipClicked});
}

uint32_t DailyQuestWidget::EndOfUtcDay(uint32_t _now)
{
    const std::time_t now = std::time_t(_now);
    std::tm utc{};
    gmtime_r(&now, &utc);
    return _now - uint32_t(utc.tm_min) * 60 - uint32_t(utc.tm_hour) * 3600 - uint32_t(utc.tm_sec) + 86399;
}

bool DailyQuestWidget::Update()
{
    Refresh();
    RefreshCountdown();
    return true;
}

void DailyQuestWidget::Show(const char* _name, bool _visible) const
{
    if (Widget* widget = FindWidget(_name))
        widget->SetVisible(_visible);
}

void DailyQuestWidget::Refresh()
{
    // A skip gives the challenge another quest: the row starts again with it.
    if (const Questbook::QuestbookObject* current = FindDailyQuest(m_questName); current != nullptr && current != m_quest) {
        m_quest = current;
        m_shownState = kNothingShown;
    }
    const int32_t state = m_quest->IsComplete() ? kComplete : kInProgress;
    if (state == m_shownState)
        return;
    if (TextLabel* title = GetTextLabel("title_of_quest"))
        title->SetText(Engine::Localization::GetText(m_quest->GetSuperTitle()), false);
    m_shownState = state;
    int32_t progress = 0;
    int32_t target = 0;
    m_quest->GetProgress(progress, target);
    if (uint32_t(progress) > uint32_t(target))
        progress = target;
    const Engine::String progressText((std::to_string(progress) + "/" + std::to_string(target)).c_str());
    if (state == kComplete)
        ShowComplete(progressText);
    else
        ShowInProgress(progress, target, progressText);
}

void DailyQuestWidget::ShowComplete(const Engine::String& _progressText)
{
    Show("badge_new", false);
    if (FindWidget("daily_quest_timer") != nullptr && FindWidget("image_timer") != nullptr) {
        Show("daily_quest_timer", false);
        Show("image_timer", false);
    }
    if (ProfileChallenges().IsQuestFlagSet(m_questName)) {
        for (const char* shown : {"label_completed", "text_1", "text_2"})
            Show(shown, true);
        for (const char* hidden : {"button_claim", "button_skip", "text_progress", "fillbar_progress", "fillbar_bg",
                                   "text_quest_description", "image_rewardbox"})
            Show(hidden, false);
        return;
    }
    if (TextLabel* progress = GetTextLabel("text_progress"))
        progress->SetText(_progressText, false);
    for (const char* hidden : {"label_completed", "text_1", "text_2", "button_skip"})
        Show(hidden, false);
    for (const char* shown :
         {"button_claim", "text_progress", "fillbar_progress", "fillbar_bg", "text_quest_description", "image_rewardbox"})
        Show(shown, true);
    if (m_claimButton != nullptr)
        m_claimButton->m_clickSignal.Connect({this, &DailyQuestWidget::OnClaimClicked});
    if (TextLabel* description = GetTextLabel("text_quest_description"))
        description->SetText(m_quest->GetTitle(), false);
    AddRewardBoxWobble();
    int32_t progress = 0;
    int32_t target = 0;
    m_quest->GetProgress(progress, target);
    UpdateFillBar(progress, target);
}

void DailyQuestWidget::ShowInProgress(int32_t _progress, int32_t _target, const Engine::String& _progressText)
{
    Show("badge_new", _progress == 0);
    if (_progress >= _target) {
        Show("button_claim", true);
        for (const char* hidden : {"text_progress", "fillbar_progress", "fillbar_bg", "image_rewardbox", "button_skip"})
            Show(hidden, false);
        return;
    }
    // The countdown stays where its row's layout puts it, beside its clock icon: a fixed spot
    // fits one row width only.
    if (Widget* timer = FindWidget("daily_quest_timer"))
        m_countdown.Bind(timer, EndOfUtcDay(ServerNow()), "daily_quest_timer");
    for (const char* hidden : {"button_claim", "label_completed", "text_1", "text_2"})
        Show(hidden, false);
    for (const char* shown : {"text_quest_description", "text_progress", "fillbar_progress", "fillbar_bg"})
        Show(shown, true);
    // A skip while the day's skips last, through its popup.
    const DailyChallengesSettings* settings = DailyChallengesSettings::Find();
    const uint32_t allowed = settings != nullptr ? settings->GetDailySkipsAllowed() : 0;
    Show("button_skip", ProfileChallenges().GetSkipsUsed() < allowed);
    if (TextLabel* progress = GetTextLabel("text_progress"))
        progress->SetText(_progressText, false);
    if (TextLabel* description = GetTextLabel("text_quest_description"))
        description->SetText(Engine::Localization::GetText(m_quest->GetTitle()), false);
    UpdateFillBar(_progress, _target);
}

void DailyQuestWidget::RefreshCountdown()
{
    if (m_shownState == kInProgress && FindWidget("daily_quest_timer") != nullptr)
        m_countdown.Update(0);
}

void DailyQuestWidget::UpdateFillBar(int32_t _progress, int32_t _target)
{
    auto* fill = dynamic_cast<Image*>(FindWidget("fillbar_progress"));
    Widget* back = FindWidget("fillbar_bg");
    if (fill == nullptr || back == nullptr)
        return;
    const float done = _target > 0 ? std::min(float(_progress) / float(_target), 1.0f) : 1.0f;
    if (const Engine::TextureRegion* region = fill->GetDrawer()->GetRegion()) {
        const float texels = float(region->GetTexelRight() - region->m_x);
        fill->SetCropRight(texels - texels * done);
    }
    const float width = fill->GetSize().x;
    fill->SetScaleX(done);
    const Engine::NodeTransform* at = back->GetTransform();
    const float backX = at != nullptr ? at->GetPosition().x : 0.0f;
    fill->SetPositionX(backX - width / 2.0f + width / 2.0f * done + std::min(kRowFillInset * (1.0f - done), kRowFillInset));
}

void DailyQuestWidget::AddRewardBoxWobble()
{
    Widget* box = FindWidget("image_rewardbox");
    if (box == nullptr)
        return;
    auto* swing = new Engine::ValueF32();
    swing->m_mode = Engine::kValuePulse;
    swing->m_rate = kWobblePhasePerMs;
    swing->m_from = 0.0f;
    swing->m_to = kWobbleDegrees;
    swing->m_pulse.activeDuration = kWobbleBurstMs;
    swing->m_pulse.pauseDuration = kWobblePauseMs;
    auto* rotator = new Engine::NodeRotator();
    rotator->AddChild(swing);
    box->AddChildFirst(rotator);
}

void DailyQuestWidget::OnSkipClicked(const Engine::String& /*_button*/)
{
    if (auto* popup = Hud::GetInstance().ShowPopup<DailyChallengeSkipScreen>())
        popup->SetDifficulty(m_questName);
}

void DailyQuestWidget::OnClaimClicked(const Engine::String& /*_button*/)
{
    // A reward already collected is not shown again as won.
    if (!ProgressLogic::GetInstance().GetPlayer()->ClaimDailyQuest(m_questName))
        return;
    const Questbook::Reward reward = ProfileChallenges().GetQuestReward(m_questName);
    // The challenges are set aside, so closing the reward comes back to them.
    if (auto* popup = Hud::GetInstance().ShowPopup<MysteryBoxAnimationScreen>(1, false, true, true, true))
        popup->SetReward(reward, false);
}

} // namespace Kelvane::Fizzgrove
