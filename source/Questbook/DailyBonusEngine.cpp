/*
 * Moves the profile's bonus cycle along the UTC calendar and fetches the bonus content once the
 * remote settings switch it on. Settings arrive in the constructor and through the service's
 * signal. Update polls UpdateDay, and a completed sign-in calls it directly; it either restarts
 * the cycle, which draws new quests, or moves the offered index on. The cycle belongs to the
 * object behind the callbacks, so without callbacks the day logic does nothing. An advance needs
 * consumedIndex to have caught up with currentQuestIndex, and the code here only ever resets
 * consumedIndex.
 */
#include "source/Questbook/DailyBonusEngine.h"

#include "crosslane/RemoteSettingsService.h"
#include "crosslane/ServiceManager.h"
#include "engine/Application/Application.h"
#include "engine/Core/Log.h"
#include "engine/Core/Time.h"
#include "source/Questbook/DailyBonusCycle.h"
#include "source/TQNUsers/Save/SaveJson.h"
#include "source/Questbook/IDailyBonusEngineCB.h"
#include "source/Questbook/Questbook.h"
#include "source/Questbook/Types.h"
#include "source/map/model/DLCManager.h"
#include "source/map/model/GameDownloader.h"
#include "source/state/RemoteSettingAt.h"
#include "source/state/SignInFlow.h"

#include <json/value.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <ctime>

namespace Kelvane::Fizzgrove {

IDailyBonusEngineCB* IDailyBonusEngineCB::s_callbacks = nullptr;

namespace {

constexpr int32_t kDays = 7;
constexpr int32_t kLastDay = kDays - 1;
constexpr uint32_t kDaySeconds = 86400;
// Two whole days in seconds, 2 * 86400: the gap at which the resetting method starts over.
constexpr uint32_t kResetAfter = 172800;

Crosslane_Legacy::RemoteSettingsService* FindSettings()
{
    return Crosslane_Legacy::ServiceManager::GetInstance()->GetService<Crosslane_Legacy::RemoteSettingsService>();
}

std::string Lower(std::string _text)
{
    // Only A to Z change, whatever the locale. Taking the character as unsigned keeps bytes above
    // 127 from turning negative in the comparison.
    std::transform(_text.begin(), _text.end(), _text.begin(),
                   [](unsigned char _c) { return _c >= 'A' && _c <= 'Z' ? char(_c - 'A' + 'a') : char(_c); });
    return _text;
}

int32_t TierOfText(const std::string& _text)
{
    const std::string lower = Lower(_text);
    if (lower == "silver")
        return DailyBonusEngine::kTierSilver;
    if (lower == "bronze")
        return DailyBonusEngine::kTierBronze;
    // Any other text ends here, the empty one included, so an unknown tier looks the same as a
    // reward type without an entry.
    return DailyBonusEngine::kTierOther;
}

const Questbook::QuestbookDailyRewards* FindBook()
{
    const Engine::Application* application = Engine::Application::s_current;
    return application ? application->GetComponent<Questbook::QuestbookDailyRewards>() : nullptr;
}

DailyBonusCycle* FindCycle()
{
    IDailyBonusEngineCB* callbacks = IDailyBonusEngineCB::s_callbacks;
    return callbacks ? callbacks->GetCycle() : nullptr;
}

bool SameUtcDay(uint32_t _a, uint32_t _b)
{
    const time_t a = time_t(_a);
    const time_t b = time_t(_b);
    tm dateA{};
    tm dateB{};
    gmtime_r(&a, &dateA);
    gmtime_r(&b, &dateB);
    // Compares calendar dates, not elapsed time: 86399 and 86400 lie one second apart but on
    // different days. A timestamp of 0 falls in 1970 and so differs from any present date.
    return dateA.tm_year == dateB.tm_year && dateA.tm_mon == dateB.tm_mon && dateA.tm_yday == dateB.tm_yday;
}

// The quest hash at position _k of the book's hash order; _previous when there is none.
uint32_t HashAt(const std::map<uint32_t, Questbook::QuestbookObject*>& _quests, size_t _k, uint32_t _previous)
{
    if (_k >= _quests.size())
        return _previous;
    // The map is sorted by hash, so a position names the same quest as long as the book is
    // unchanged. The step walks the map node by node.
    return std::next(_quests.begin(), std::ptrdiff_t(_k))->first;
}

} // namespace

DailyBonusEngine::DailyBonusEngine()
{
    if (Crosslane_Legacy::RemoteSettingsService* settings = FindSettings()) {
        settings->onSettingsChanged.Connect({this, &DailyBonusEngine::ReadSettings});
        // The signal reports later changes only, so the settings already present are read here.
        ReadSettings(settings->GetSettings());
    }
}

uint32_t DailyBonusEngine::Now() const
{
    return m_clock ? m_clock() : uint32_t(Engine::Time::Now());
}

void DailyBonusEngine::ReadSettings()
{
    ReadSettings(RemoteSettingAt({}));
}

void DailyBonusEngine::ReadSettings(const Json::Value& _settings)
{
    if (!_settings.isObject())
        return;
    const Json::Value& toggles = _settings["toggles"];
    if (toggles.isObject()) {
        const Json::Value& toggle = toggles["daily_bonus"];
        // Once "toggles" is an object, a missing or non-boolean entry switches the bonus off.
        // Without that object the previous state stays.
        m_enabled = toggle.isBool() && toggle.asBool();
    }
    if (m_enabled)
        RequestDailyRewardsPack();

    const Json::Value& dailyBonus = _settings["daily_bonus"];
    if (!dailyBonus.isObject())
        return;
    const Json::Value& selection = dailyBonus["selection_method"];
    if (selection.isString()) {
        if (selection.asString() == "random")
            m_selectionMethod = kSelectionRandom;
        else if (selection.asString() == "progressive")
            m_selectionMethod = kSelectionProgressive;
    }
    const Json::Value& progression = dailyBonus["progression_method"];
    if (progression.isString()) {
        const std::string text = progression.asString();
        if (text == "continuous")
            m_progressionMethod = kProgressionContinuous;
        else if (text == "skipping")
            m_progressionMethod = kProgressionSkipping;
        else if (text == "resetting")
            m_progressionMethod = kProgressionResetting;
    }
    // Cleared before the kind is checked, so a "daily_bonus" object without usable tiers empties
    // the table, while the two methods above keep their values.
    m_rewardTiers.clear();
    const Json::Value& tiers = dailyBonus["reward_tiers"];
    if (!tiers.isObject())
        return;
    for (const std::string& name : tiers.getMemberNames()) {
        const Json::Value& text = tiers[name];
        m_rewardTiers.emplace(name, TierOfText(text.isString() ? text.asString() : std::string()));
    }
}

int32_t DailyBonusEngine::GetRewardTier(const std::string& _type) const
{
    const auto found = m_rewardTiers.find(_type);
    return found != m_rewardTiers.end() ? found->second : kTierOther;
}

void DailyBonusEngine::Update()
{
    const uint32_t now = Now();
    // The subtraction is unsigned: with the last check at 0 the first call passes at once, and a
    // clock set back by 100 s gives 4294967196, which passes too.
    if (now - m_lastCheckTime < kCheckInterval)
        return;
    UpdateDay();
    m_lastCheckTime = now;
}

void DailyBonusEngine::UpdateDay()
{
    DailyBonusCycle* cycle = FindCycle();
    if (cycle == nullptr)
        return;
    const uint32_t now = Now();
    const bool dayChanged = !SameUtcDay(cycle->lastTimestamp, now);
    // A cycle with nothing claimed starts anew on each run, whatever the date. One claimed to the
    // end waits for the next UTC day.
    if (cycle->consumedIndex == -1 || (dayChanged && cycle->consumedIndex == kLastDay)) {
        RestartCycle();
        return;
    }
    // An offered day that is not claimed stays on offer, and the timestamp stays with it, so the
    // gaps below run from the last advance and not from the last check.
    if (!dayChanged || cycle->consumedIndex != cycle->currentQuestIndex)
        return;
    switch (m_progressionMethod) {
    case kProgressionSkipping: {
        // Counts whole 24-hour spans since the last advance: with index 2 claimed and two and a
        // half days gone, 2 + 2 offers index 4. A clock set back to an earlier day wraps to a huge
        // span and restarts the cycle.
        const int64_t day = int64_t(cycle->consumedIndex) + int64_t((now - cycle->lastTimestamp) / kDaySeconds);
        if (day > kLastDay)
            RestartCycle();
        else
            cycle->currentQuestIndex = int32_t(day);
        break;
    }
    case kProgressionResetting:
        // With index 3 claimed, 40 hours later index 4 is offered; from 48 hours on the cycle
        // begins again.
        if (now - cycle->lastTimestamp < kResetAfter)
            cycle->currentQuestIndex = SaveJson::AddSaturating(cycle->currentQuestIndex, 1);
        else
            RestartCycle();
        break;
    default:
        // Missed days cost nothing: with index 3 claimed, index 4 comes next even after a week. A
        // claimed last day was handled above, so this step does not run past it.
        cycle->currentQuestIndex = SaveJson::AddSaturating(cycle->consumedIndex, 1);
        break;
    }
    cycle->lastTimestamp = now;
}

void DailyBonusEngine::RestartCycle()
{
    DailyBonusCycle* cycle = FindCycle();
    if (cycle == nullptr)
        return;
    // The draw has to come first, since it resets the cycle and would wipe the three values set
    // below.
    SelectCycleQuests();
    cycle->lastTimestamp = Now();
    cycle->currentQuestIndex = 0;
    cycle->consumedIndex = -1;
}

void DailyBonusEngine::SelectCycleQuests()
{
    DailyBonusCycle* cycle = FindCycle();
    if (cycle == nullptr)
        return;
    // Takes the place of an absent book, so the draw finds no quest for the first day and leaves
    // the cycle reset and empty.
    static const std::map<uint32_t, Questbook::QuestbookObject*> kNoQuests;
    const Questbook::QuestbookDailyRewards* book = FindBook();
    const auto& quests = book ? book->GetQuestsByHash() : kNoQuests;
    const size_t count = quests.size();
    cycle->ResetCycle();
    for (int32_t day = 0; day < kDays; ++day) {
        // Repeats are refused here because AddEncounteredQuest drops them silently, and each later
        // quest would then sit one place before its day.
        const auto fits = [&](uint32_t _hash) {
            return QuestFitsDay(_hash, day)
                && std::find(cycle->encounteredQuests.begin(), cycle->encounteredQuests.end(), _hash)
                       == cycle->encounteredQuests.end();
        };
        // Progressive draws can only take position `day`; random ones retry until
        // they hit a fitting quest, so one must exist before drawing.
        const bool drawable = m_selectionMethod == kSelectionProgressive
            ? fits(HashAt(quests, size_t(day), 0))
            : std::any_of(quests.begin(), quests.end(), [&](const auto& _quest) { return fits(_quest.first); });
        if (!drawable) {
            Engine::LogError(("daily bonus: the daily-rewards book has no quest left for day "
                              + std::to_string(day + 1) + " of the cycle; " + std::to_string(day)
                              + " days drawn")
                                 .c_str());
            return;
        }
        uint32_t candidate = 0;
        do {
            // A progressive draw passes on its first try, as the check above tested this same
            // position. A random one can repeat several times, and the check also guarantees that
            // count is not zero.
            const size_t k = m_selectionMethod == kSelectionProgressive ? size_t(day)
                                                                         : (count ? size_t(m_draws()) % count : 0);
            candidate = HashAt(quests, k, candidate);
        } while (!fits(candidate));
        cycle->AddEncounteredQuest(candidate);
    }
}

bool DailyBonusEngine::QuestFitsDay(uint32_t _hash, int32_t _day) const
{
    const Questbook::QuestbookDailyRewards* book = FindBook();
    const Questbook::QuestbookObject* quest = book ? book->FindQuestByHash(_hash) : nullptr;
    if (quest == nullptr)
        return false;
    const bool free = Lower(quest->GetDifficulty().CStr()) == "free";
    return _day == kLastDay ? !free : free;
}

bool DailyBonusEngine::IsBonusAvailable() const
{
    const DailyBonusCycle* cycle = FindCycle();
    // A fresh cycle has 0 against -1 and is available; after a claim the two are equal. A cycle
    // that was only reset has -1 in both and offers nothing.
    return m_enabled && cycle != nullptr && cycle->currentQuestIndex != cycle->consumedIndex;
}

void DailyBonusEngine::RequestDailyRewardsPack()
{
    auto* services = Crosslane_Legacy::ServiceManager::GetInstance();
    DLCManager* packs = services->GetService<DLCManager>();
    if (packs == nullptr)
        return;
    // The order matters: a pack is enabled, then installed, then mounted, and its resources load
    // only once it is mounted. While the bonus is enabled, each settings read comes through here
    // again, so a pack that was not ready gets another try.
    packs->EnablePack(kContentPack, 1);
    if (GameDownloader* downloader = services->GetService<GameDownloader>(); downloader && downloader->HasPendingInstalls())
        downloader->InstallPending(0);
    if (!packs->AreEnabledPacksMounted())
        packs->MountEnabledPacks();
    IDailyBonusEngineCB* callbacks = IDailyBonusEngineCB::s_callbacks;
    if (callbacks != nullptr && packs->IsPackIdMounted(kContentPack))
        callbacks->LoadResourcePack(kResourcePack);
}

void DailyBonusEngine::OnApplicationShutdown()
{
    IDailyBonusEngineCB* callbacks = IDailyBonusEngineCB::s_callbacks;
    if (callbacks != nullptr && callbacks->IsResourcePackLoaded(kResourcePack))
        callbacks->UnloadResourcePack(kResourcePack);
}

bool DailyBonusEngine::IsContentReady() const
{
    const DLCManager* packs = Crosslane_Legacy::ServiceManager::GetInstance()->GetService<DLCManager>();
    return packs != nullptr && packs->IsPackIdMounted(kContentPack);
}

void DailyBonusEngine::OnSignInStateChanged(int32_t _state)
{
    // Goes straight to the day check without waiting for the 900 s interval, and leaves the time
    // of Update's last check untouched.
    if (_state == SignInFlow::eSignIn_Complete)
        UpdateDay();
}

} // namespace Kelvane::Fizzgrove
