/*
 * Connects the HUD's tabs and lives section to the profile, the quest books and the events through
 * static hooks. Install fills the hooks with one shared instance and a few free functions, and
 * Uninstall sets the same hooks back to null, so a hook added to one must be added to the other.
 * The instance's answers are read live from the current player or service, with zero, false or
 * "no_event" when there is none.
 */
#include "source/application/HudTabsCallbacks.h"

#include "engine/Application/Application.h"
#include "source/Questbook/ChapterData.h"
#include "source/Questbook/Questbook.h"
#include "source/SpecialEvent/CollectionRewardTier.h"
#include "source/SpecialEvent/EventProperties.h"
#include "source/SpecialEvent/EventService.h"
#include "source/SpecialEvent/LocalEventService.h"
#include "source/SpecialEvent/WinStreakManager.h"
#include "source/TQNUsers/TQNPlayer.h"
#include "source/application/GDPRManager.h"
#include "source/game/effects/ParticleEffectLibrary.h"
#include "source/map/ProgressLogic.h"
#include "source/maphud/HudTabLayout.h"
#include "source/screens/Chapters/ChallengesTabView.h"
#include "source/screens/MessagingScreen/MessagingTabView.h"
#include "source/screens/SettingsMenuScreen.h"
#include "source/screens/SettingsTabView.h"
#include "source/screens/Activities/DailyChallengesTabView.h"

namespace Kelvane::Fizzgrove {

namespace {

// Serves both as the HUD's tab callbacks and as the lives section's source. The hooks only borrow
// its address, so nobody may delete it.
HudTabsCallbacks s_instance;

// Pack 15's shine picture, the purchase bursts' too.
constexpr uint32_t kLivesSparkleTexture = 0x0FFB323A;

// These are keys into the daily challenges' save data, used for the quest records and for the
// flags alike. A name without a record makes the whole count below zero.
constexpr const char* kDailyChallenges[] = {"Easy", "Medium", "Hard"};
// Both the name looked up among the local events and the type reported to the HUD.
constexpr const char* kHappyHour = "Local_Happy_Hour";

TQNPlayer* Player()
{
    return ProgressLogic::GetInstance().GetPlayer();
}

// Like the three makers after it, builds a new page on each call and keeps no pointer to it, so
// the page is the caller's to look after.
TabView* MakeSettingsPage(GUIScreen* _host)
{
    return new SettingsTabView(_host);
}

TabView* MakeMessagesPage(GUIScreen* _host)
{
    return new MessagingTabView(_host);
}

TabView* MakeChaptersPage(GUIScreen* _host)
{
    return new ChallengesTabView(_host);
}

TabView* MakeActivitiesPage(GUIScreen* _host)
{
    return new DailyChallengesTabView(_host);
}

// The lives block's sparkles: shatter sets of the shine picture.
Engine::ParticleEffectSet* MakeLivesSparkles(float _scale)
{
    return CreateShatterEffect(ParticleEffectLibrary::GetInstance(), Engine::Vec2(0.0f, 0.0f), kLivesSparkleTexture,
                               true, -1.0f, _scale);
}

void OpenPrivacyPage()
{
    if (GDPRManager* privacy = GDPRManager::Find())
        privacy->OpenPrivacyPage();
}

} // namespace

void HudTabsCallbacks::Install()
{
    Hud::s_tabs = &s_instance;
    LiveshudSection::s_source = &s_instance;
    LiveshudSection::s_makeSparkles = &MakeLivesSparkles;
    // The makers are filed under the button's name, and Uninstall has to use the same spelling to
    // take them out again.
    HudTabLayout::SetPageMaker("settings_button", &MakeSettingsPage);
    HudTabLayout::SetPageMaker("Messages_button", &MakeMessagesPage);
    SettingsMenuScreen::s_openPrivacyPage = &OpenPrivacyPage;
    HudTabLayout::SetPageMaker("challenges_button", &MakeChaptersPage);
    HudTabLayout::SetPageMaker("daily_challenges_button", &MakeActivitiesPage);
}

void HudTabsCallbacks::Uninstall()
{
    Hud::s_tabs = nullptr;
    LiveshudSection::s_source = nullptr;
    LiveshudSection::s_makeSparkles = nullptr;
    HudTabLayout::SetPageMaker("settings_button", nullptr);
    HudTabLayout::SetPageMaker("Messages_button", nullptr);
    SettingsMenuScreen::s_openPrivacyPage = nullptr;
    HudTabLayout::SetPageMaker("challenges_button", nullptr);
    HudTabLayout::SetPageMaker("daily_challenges_button", nullptr);
}

int32_t HudTabsCallbacks::GetClaimableQuestCount()
{
    // Without the main quest book the answer is zero and the chapter data is not touched.
    if (Questbook::Questbook::FindMain() == nullptr)
        return 0;
    const std::shared_ptr<Questbook::ChapterData> chapters = Questbook::ChapterData::GetInstance();
    // Has to come before the count is read, or the number could be out of date.
    chapters->RefreshCompletedCount();
    return chapters->GetCompletedCount();
}

// Counts the quests that are complete but whose flag is not yet set. With Easy complete and
// flagged, Medium complete and not flagged, and Hard unfinished, the answer is 1.
int32_t HudTabsCallbacks::CountUnclaimedDailyChallenges()
{
    TQNPlayer* player = Player();
    const Engine::Application* application = Engine::Application::s_current;
    const auto* book = application != nullptr ? application->GetComponent<Questbook::QuestbookDaily>() : nullptr;
    if (player == nullptr || book == nullptr)
        return 0;
    const DailyChallengesSaveData& daily = player->GetDailyChallenges();
    int32_t count = 0;
    for (const char* name : kDailyChallenges) {
        const DailyChallengesSaveData::QuestData* data = daily.GetQuestData(name);
        // One missing record voids the whole count, even what was counted before it: Easy ready
        // and Medium without a record gives 0, not 1.
        if (data == nullptr)
            return 0;
        const Questbook::QuestbookObject* quest = book->FindQuestByHash(data->m_hash);
        // A quest that the book does not know is skipped, unlike a missing record, and the others
        // still count.
        if (quest != nullptr && quest->IsComplete() && !daily.IsQuestFlagSet(name))
            ++count;
    }
    return count;
}

Engine::String HudTabsCallbacks::GetActivitiesEventType()
{
    const EventService* events = EventService::Find();
    // A current event from the event service wins; the local happy hour is looked at only when
    // there is none. The shared pointer keeps the event alive while its type is read.
    if (const Engine::SharedPtr<EventProperties> current = events != nullptr ? events->GetCurrentEvent() : nullptr)
        return current->GetEventType();
    const LocalEventService* local = LocalEventService::Find();
    return local != nullptr && local->HasEvent(kHappyHour) ? Engine::String(kHappyHour) : Engine::String("no_event");
}

uint32_t HudTabsCallbacks::GetLives()
{
    const TQNPlayer* player = Player();
    const int32_t lives = player != nullptr ? player->GetLivesInventory().GetLives() : 0;
    // A negative count becomes 0, since the plain conversion would turn -1 into 4294967295.
    return lives > 0 ? uint32_t(lives) : 0;
}

bool HudTabsCallbacks::IsUnlimitedLivesActive()
{
    const TQNPlayer* player = Player();
    return player != nullptr && player->GetLivesInventory().IsUnlimitedLivesActive();
}

uint32_t HudTabsCallbacks::GetUnlimitedLivesSecondsLeft()
{
    const TQNPlayer* player = Player();
    return player != nullptr ? player->GetLivesInventory().GetUnlimitedLivesSecondsLeft() : 0;
}

void HudTabsCallbacks::UpdateUnlimitedLives()
{
    if (TQNPlayer* player = Player())
        player->GetLivesInventory().UpdateUnlimitedLives();
}

uint64_t HudTabsCallbacks::GetTimeToNextLife()
{
    TQNPlayer* player = Player();
    // Zero is also the answer without a player, so it does not prove that a life is due.
    return player != nullptr ? player->GetTimeToNextLife() : 0;
}

bool HudTabsCallbacks::HasEarnedExtraLifeTier()
{
    const WinStreakManager* streak = WinStreakManager::Find();
    if (streak == nullptr)
        return false;
    // One tier with this reward is enough, so the search stops at the first match; an empty list
    // gives false.
    for (const ICollectionRewardTier* tier : streak->GetEarnedRewardTiers()) {
        if (tier->GetRewardId() == "Extra_Life")
            return true;
    }
    return false;
}

} // namespace Kelvane::Fizzgrove
