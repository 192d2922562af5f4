/*
 * Adapts the shared reward popup to the event kinds that need more than its base behaviour, by
 * overriding single steps of the base model, view and controller. The models look up extra
 * widgets, the views fill them from the collected rewards or from save data, and two controllers
 * lead from the okay button to the event hub. Initialise and SetRewardText overrides call the base
 * step first and add to it, while the weekly kind replaces slot creation, reward collection and
 * the image step outright. Views that need extra fields cast the base model pointer statically, so
 * each must be paired with a model of the type it casts to, as the kind table does.
 */
#include "source/screens/EventReward/EventRewardKinds.h"

#include "engine/Core/Log.h"
#include "engine/Localization/Localization.h"
#include "engine/Scenegraph/NodeTransform.h"
#include "engine/Spine/SpineGroup.h"
#include "engine/Spine/SpineObject.h"
#include "source/SpecialEvent/EventProperties.h"
#include "source/SpecialEvent/EventSaveDataKinds.h"
#include "source/SpecialEvent/EventSaveDataService.h"
#include "source/SpecialEvent/EventService.h"
#include "source/SpecialEvent/RewardUtils.h"
#include "source/TQNUsers/TQNPlayer.h"
#include "source/game/base/GameHelper.h"
#include "source/gui/Button.h"
#include "source/gui/Dialog.h"
#include "source/gui/Image.h"
#include "source/gui/TextLabel.h"
#include "source/map/ProgressLogic.h"
#include "source/maphud/Hud.h"
#include "source/screens/EventHubScreen.h"

#include <string>

namespace Kelvane::Fizzgrove {

namespace {

// The largest int32_t, passed as a play count: 2147483647 rounds, which in practice never run out.
constexpr int32_t KindkLoopForever = 0x7FFFFFFF;

Engine::SharedPtr<EventProperties> KindCurrentEvent()
{
    const EventService* events = EventService::Find();
    return events != nullptr ? events->GetCurrentEvent() : nullptr;
}

// Points at the player's own service, so it is fetched again for each use instead of being stored.
// Null when there is no player.
EventSaveDataService* KindSaveData()
{
    TQNPlayer* player = ProgressLogic::GetInstance().GetPlayer();
    return player != nullptr ? &player->GetEventSaveDataService() : nullptr;
}

// A null label is skipped, so a layout without that widget just shows no text.
void KindSetText(TextLabel* _label, const Engine::String& _text)
{
    if (_label != nullptr)
        _label->SetText(_text, true);
}

// Keeps the layout's size: the art of these kinds is drawn into a fixed frame.
void KindSetTextureKeepingSize(Image* _image, uint32_t _textureId)
{
    ShowRegion(_image, _textureId, false);
}

Engine::String KindNumber(int32_t _value)
{
    return Engine::String::FromInt(_value);
}

} // namespace

void EventRewardScreenCollectEggsModel::Initialise(Dialog* _root)
{
    // The search below starts at m_kindWidget, so the base set-up has to run first.
    EventRewardScreenModel::Initialise(_root);
    m_textTarget = FindWidgetAs<TextLabel>(m_kindWidget, "text_eggs_collected_target");
}

// The theme comes from the current event, not from the reward. "halloween" gives
// "collect_the_candy" and "summer" gives "collect_the_eggs_summer"; any other theme, or no event
// at all, keeps the model's own key.
void EventRewardScreenCollectEggsModel::FindKindWidget()
{
    const Engine::SharedPtr<EventProperties> event = KindCurrentEvent();
    const char* name = m_kindKey.CStr();
    if (event && event->GetEventTheme() == "halloween")
        name = "collect_the_candy";
    else if (event && event->GetEventTheme() == "summer")
        name = "collect_the_eggs_summer";
    m_kindWidget = FindWidgetIn(m_root, name);
}

void EventRewardScreenCollectEggsView::SetRewardText()
{
    EventRewardScreenView::SetRewardText();
    auto* model = static_cast<EventRewardScreenCollectEggsModel*>(m_model);
    // The count is the first reward's extra: 40 gives "Collected 40" before translation. With no
    // rewards the label is left as it was.
    if (!model->m_rewards.empty())
        KindSetText(model->m_textTarget,
                Engine::Localization::GetText("Collected %s", KindNumber(model->m_rewards.front().extra)));
}

void EventRewardScreenWantedPigsModel::Initialise(Dialog* _root)
{
    EventRewardScreenModel::Initialise(_root);
    m_wantedPigs = FindWidgetIn(m_root, "wanted_pigs");
    m_textPigsCaught = FindWidgetAs<TextLabel>(m_wantedPigs, "text_pigs_caught");
    m_imagePoster = FindWidgetAs<Image>(m_wantedPigs, "image_RewardPoster");
    m_imageSkull = FindWidgetAs<Image>(m_wantedPigs, "image_pigskull0");
    // This image belongs to the kind widget and is separate from the reward slot's image, which
    // ShowRewardImages hides.
    m_kindRewardImage = FindWidgetAs<Image>(m_kindWidget, "image_reward");
}

void EventRewardScreenWantedPigsView::ShowRewardImages()
{
    EventRewardScreenView::ShowRewardImages();
    auto* model = static_cast<EventRewardScreenWantedPigsModel*>(m_model);
    // The reward is drawn in m_kindRewardImage instead, so the slot's image is hidden. This
    // follows the base step, which could otherwise make it visible again.
    if (!model->m_rewardSlots.empty() && model->m_rewardSlots.front().image != nullptr)
        model->m_rewardSlots.front().image->SetVisible(false);
    KindSetTextureKeepingSize(model->m_imagePoster, kPosterTexture);
    KindSetTextureKeepingSize(model->m_imageSkull, kSkullTexture);
    // There is one reward image here, so it takes the icon of the first reward.
    if (!model->m_rewards.empty())
        KindSetTextureKeepingSize(model->m_kindRewardImage,
                                  RewardUtils::GetRewardIconId(model->m_rewards.front().rewardName));
}

void EventRewardScreenWantedPigsView::SetRewardText()
{
    EventRewardScreenView::SetRewardText();
    auto* model = static_cast<EventRewardScreenWantedPigsModel*>(m_model);
    const EventSaveDataService* saves = KindSaveData();
    const Engine::String name = saves != nullptr ? saves->GetLastCaughtWantedPigName() : Engine::String();
    // The pig's name is itself a text key, so it is translated before it goes into the translated
    // sentence.
    KindSetText(model->m_textPigsCaught,
            Engine::Localization::GetText("You caught %s!", Engine::Localization::GetText(name)));
}

// The base handler is not called, so this popup goes away only through the hub being shown.
void EventRewardScreenWantedPigsController::OnOkay(const Engine::String& /*_buttonName*/)
{
    // Showing the hub closes the open popups, this one included.
    Hud::GetInstance().ShowPopup<EventHubScreen>();
}

void EventRewardScreenInfiniteLevelDailyModel::Initialise(Dialog* _root)
{
    EventRewardScreenModel::Initialise(_root);
    // The weekly model inherits both fields, and the guest-bird view searches this widget for its
    // banner title.
    m_infiniteLevel = FindWidgetIn(m_root, "infinite_level");
    m_textCollected = FindWidgetAs<TextLabel>(m_infiniteLevel, "text_meta_collected");
}

void EventRewardScreenInfiniteLevelDailyView::SetRewardText()
{
    EventRewardScreenView::SetRewardText();
    auto* model = static_cast<EventRewardScreenInfiniteLevelDailyModel*>(m_model);
    // Here extra is a count, so 12 gives "You caught 12!". The weekly view reads the same field as
    // a position.
    if (!model->m_rewards.empty())
        KindSetText(model->m_textCollected,
                Engine::Localization::GetText("You caught %s!", KindNumber(model->m_rewards.front().extra)));
}

void EventRewardScreenGuestBirdView::SetRewardText()
{
    EventRewardScreenView::SetRewardText();
    // Guest stars have no model class of their own; the kind table pairs this view with the daily
    // model.
    auto* model = static_cast<EventRewardScreenInfiniteLevelDailyModel*>(m_model);
    KindSetText(FindWidgetAs<TextLabel>(model->m_infiniteLevel, "infiniteLevelBannerTitle"),
            Engine::Localization::GetText("Guest Stars"));
    if (!model->m_rewards.empty())
        KindSetText(model->m_textCollected,
                Engine::Localization::GetText("You caught %s!", KindNumber(model->m_rewards.front().extra)));
}

// The order of the slots is a contract with the weekly ShowRewardImages: indices 0 to 2 are the
// main slots and 3 to 4 those of "rewards_two". A slot is added even when its widgets are missing,
// so the indices never shift.
void EventRewardScreenInfiniteLevelWeeklyModel::CreateRewardSlots()
{
    struct SlotNames {
        const char* image;
        const char* background;
        const char* text;
    };
    constexpr SlotNames kMainSlots[] = {{"image_reward", "bg_reward", "text_reward_text"},
                                        {"image_reward1", "bg_reward1", "text_reward_text1"},
                                        {"image_reward2", "bg_reward2", "text_reward_text2"}};
    constexpr SlotNames kTwoSlots[] = {{"image_reward3", "bg_reward3", "text_reward_text3"},
                                       {"image_reward4", "bg_reward4", "text_reward_text4"}};
    for (const SlotNames& slot : kMainSlots)
        m_rewardSlots.push_back({FindWidgetAs<Image>(m_main, slot.image), FindWidgetIn(m_main, slot.background),
                                 FindWidgetAs<TextLabel>(m_main, slot.text)});
    // Direct children of "rewards_two".
    auto* two = FindWidgetAs<Dialog>(m_root, "rewards_two");
    // The dialog is tested for each member because it may be absent, and dynamic_cast gives null
    // for a widget of another type.
    for (const SlotNames& slot : kTwoSlots)
        m_rewardSlots.push_back({two != nullptr ? dynamic_cast<Image*>(two->FindWidget(slot.image)) : nullptr,
                                 two != nullptr ? two->FindWidget(slot.background) : nullptr,
                                 two != nullptr ? dynamic_cast<TextLabel*>(two->FindWidget(slot.text)) : nullptr});
}

void EventRewardScreenInfiniteLevelWeeklyModel::CollectRewards()
{
    TQNPlayer* player = ProgressLogic::GetInstance().GetPlayer();
    // Takes records from the front until one of another type comes up, and leaves the rest
    // pending. With weekly, weekly, daily, weekly it takes two, and the last weekly record waits
    // behind the daily one. The first record is asked for again each round, as a pointer from
    // before the pop would refer to a removed record.
    while (player != nullptr && player->GetFirstPendingEventReward() != nullptr
           && player->GetFirstPendingEventReward()->type == PendingEventReward::kInfiniteLevelWeekly) {
        // The pop takes the record off the player's list, so from here on m_rewards holds what the
        // popup shows.
        const PendingEventReward reward = player->PopPendingEventReward();
        m_rewards.push_back({reward.rewardName, reward.amount, reward.extra});
    }
}

void EventRewardScreenInfiniteLevelWeeklyView::ShowRewardImages()
{
    const std::vector<ShownReward>& rewards = m_model->m_rewards;
    for (size_t slot = 0; slot < m_model->m_rewardSlots.size(); ++slot) {
        const RewardSlot& place = m_model->m_rewardSlots[slot];
        const bool inMain = slot <= 2;
        const size_t reward = slot % 3;
        // Only one group of slots is used. With two rewards the main slots fail the first test,
        // and slots 3 and 4 map to rewards 0 and 1. With one reward slot 4 maps to reward 1 and
        // stays unused. With three, slots 0 to 2 show rewards 0 to 2 and the other group is
        // hidden.
        const bool used = inMain == (rewards.size() >= 3) && reward < rewards.size();
        // Visibility is set both ways, so the result does not depend on how the layout left these
        // widgets.
        for (Widget* widget : {static_cast<Widget*>(place.image), place.background, static_cast<Widget*>(place.text)})
            if (widget != nullptr)
                widget->SetVisible(used);
        if (!used)
            continue;
        const RewardUIData shown =
            RewardUtils::GetRewardUIData(rewards[reward].rewardName, uint32_t(rewards[reward].amount));
        KindSetTextureKeepingSize(place.image, shown.m_iconId);
        KindSetText(place.text, shown.m_text);
    }
}

void EventRewardScreenInfiniteLevelWeeklyView::SetRewardText()
{
    EventRewardScreenView::SetRewardText();
    auto* model = static_cast<EventRewardScreenInfiniteLevelWeeklyModel*>(m_model);
    // Here extra is a position counted from zero, so 0 asks for the ordinal of 1 and 2 for that of
    // 3. The ordinal is translated before it goes into the sentence.
    if (!model->m_rewards.empty())
        KindSetText(model->m_textCollected,
                Engine::Localization::GetText(
                    "You came in %s position",
                    Engine::Localization::GetText(GameHelper::GetOrdinalText(model->m_rewards.front().extra + 1))));
}

const char* EventRewardScreenWinStreakView::GetWingsSkin(uint32_t _streak)
{
    switch (_streak) {
    case 1: return "RewardWings_Paper";
    case 2: return "RewardWings_Bronze";
    case 3: return "RewardWings_Silver";
    // A missing save record counts as a streak of 0, which also ends up here.
    default: return "RewardWings_Gold";
    }
}

void EventRewardScreenWinStreakView::ShowRewardImages()
{
    EventRewardScreenView::ShowRewardImages();
    // Hidden after the base step, so that step cannot show it again; the streak is shown in the
    // kind widget instead.
    if (m_model->m_main != nullptr)
        m_model->m_main->SetVisible(false);
    const EventSaveDataService* saves = KindSaveData();
    // The cast gives null both for no record and for one of another type, and the streak is then
    // 0.
    const auto* record = saves != nullptr
        ? dynamic_cast<const RemoteWinStreakEventSaveData*>(saves->FindEventSaveData("Local_Win_Streak"))
        : nullptr;
    const uint32_t streak = record != nullptr ? record->primary_collected : 0;
    // The box only marks where the wings go: it lends them its parent and position and is then
    // hidden.
    Widget* box = FindWidgetIn(m_model->m_kindWidget, "image_streakbox");
    if (Widget* image = FindWidgetIn(m_model->m_kindWidget, "image_streak"))
        image->SetVisible(false);
    KindSetText(FindWidgetAs<TextLabel>(m_model->m_kindWidget, "text_streak_count"), KindNumber(int32_t(streak)));
    // The streak number is already set by now, so without a place for the wings it still shows.
    if (box == nullptr || box->GetParent() == nullptr)
        return;
    box->SetVisible(false);
    // Handed to the box's parent on the next line; nothing in this view deletes it.
    auto* group = new Engine::SpineGroup();
    box->GetParent()->AddChildFirst(group);
    // The group and the box share a parent, so the box's local position can be used unchanged.
    if (const Engine::NodeTransform* transform = box->GetTransform())
        group->SetPosition(Engine::Vec2(transform->GetPosition().x, transform->GetPosition().y));
    group->SetScale(kWingsScale);
    group->AddSkeleton(kWingsSkeleton, kWingsSkeleton, Engine::Vec2(0.0f, 0.0f), GetWingsSkin(streak), 1.0f);
    m_wings = group->GetSkeleton(kWingsSkeleton);
    // The skeleton is content of a pack that may be missing: the streak shows without wings.
    if (m_wings == nullptr || !m_wings->IsLoaded() || m_wings->GetAnimationCount() < 2) {
        Engine::LogInfo("EventRewardScreen: no win-streak wings to show");
        // OnUpdate tests this pointer. Clearing it also covers a loaded skeleton with fewer than
        // two animations, as 0 and 1 are both played.
        m_wings = nullptr;
        return;
    }
    m_wings->PlayAnimation(0, 1, nullptr);
    // The state is -1 before any wings start, 0 while they open and 1 once they loop.
    m_wingsState = 0;
}

// Waits for the opening animation by polling IsPlaying each frame, then starts the loop.
void EventRewardScreenWinStreakView::OnUpdate(uint32_t /*_elapsedMs*/)
{
    if (m_wingsState != 0 || m_wings == nullptr || m_wings->IsPlaying())
        return;
    // Leaving state 0 makes the first test above return from now on, so the loop is started just
    // once.
    m_wingsState = 1;
    m_wings->PlayAnimation(1, KindkLoopForever, nullptr);
}

void EventRewardScreenWinStreakController::Initialise(EventRewardScreenModel* _model, EventRewardScreenView* _view)
{
    EventRewardScreenController::Initialise(_model, _view);
    // This button sits inside "win_streak" and is added to what the base set-up listens to. The
    // base call comes first because m_model is read here.
    Listen(FindWidgetAs<Button>(FindWidgetIn(m_model->m_root, "win_streak"), "button_okay"));
}

void EventRewardScreenWinStreakController::OnOkay(const Engine::String& /*_buttonName*/)
{
    Hud::GetInstance().ShowPopup<EventHubScreen>();
}

} // namespace Kelvane::Fizzgrove
