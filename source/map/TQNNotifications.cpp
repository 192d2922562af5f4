/*
 * Turns the reminder definitions of a JSON file into pending system notifications whenever the
 * game resigns active, and clears them when it becomes active again. LoadDefinitions fills
 * m_definitions through ReadSettings, and until it has run ScheduleAll has nothing to schedule.
 * ScheduleAll tests each definition's conditions, works out the firing times, directly or through
 * ScheduleOne, and Schedule builds the platform's record. Times are whole seconds on the clock
 * Now() reads. Apart from this, a device token reported by the platform leads to
 * RegisterPushToken.
 */
#include "source/map/TQNNotifications.h"

#include "crosslane/App/AppLifecycleEvents.h"
#include "crosslane/Hivelet/HiveletPushNotifications.h"
#include "crosslane/ServiceManager.h"
#include "engine/Application/Application.h"
#include "engine/Core/Log.h"
#include "engine/Core/Random.h"
#include "engine/IO/FileUtils.h"
#include "engine/Localization/Localization.h"
#include "source/SpecialEvent/EventService.h"
#include "source/TQNUsers/TQNPlayer.h"
#include "source/map/ProgressLogic.h"
#include "tarnel/modules/net/ApplicationNotifications.h"

#include <json/value.h>

#include <algorithm>

namespace Kelvane::Fizzgrove {
namespace {

constexpr int64_t kSecondsPerLife = 1800;
constexpr int32_t kFullLives = 5;

} // namespace

const char* const TQNNotifications::kReminderIds[8] = {
    "quilla6hourReminder",   "quillaAllLivesRegenerated", "quillaMonthlyReminder", "quillaWeeklyReminder",
    "quillaDailyReminder",   "quillaSaleEnd",             "quillaGateUnlocked",    "quillaLevelUnlocked"};

// Checks the whole entry first and fills the members afterwards, so a rejected entry leaves the
// object as it was. The lists are appended to, so the object should be a fresh one.
bool LocalNotificationData::ReadSettings(const Json::Value& _json, std::string& _error)
{
    // The object test must come first: looking up a member by name is not valid on a JSON array,
    // text or number.
    if (!_json.isObject() || !_json["name"].isString()) {
        _error = "an entry without a \"name\" text";
        return false;
    }
    const std::string entryName = _json["name"].asString();
    if (_json.isMember("description") && !_json["description"].isString()) {
        _error = "\"" + entryName + "\" has a \"description\" that is not a text";
        return false;
    }
    // A missing "unlock" reads as null, which iterates as empty, so an entry without conditions is
    // accepted.
    for (const Json::Value& entry : _json["unlock"]) {
        if (!entry.isObject() || !entry["type"].isString()) {
            _error = "\"" + entryName + "\" has a condition without a \"type\" text";
            return false;
        }
    }
    m_name = entryName.c_str();
    m_description = _json["description"].isString() ? _json["description"].asCString() : "";
    for (const Json::Value& text : _json["text"])
        if (text.isString())
            m_texts.emplace_back(text.asCString());
    for (const Json::Value& entry : _json["unlock"]) {
        // A condition left out no longer holds the reminder back: if it was the sole one,
        // AreGatesUnlocked is true.
        std::unique_ptr<IUnlockGate> gate = IUnlockGate::Create(entry);
        if (!gate) {
            Engine::LogError(("reminders: \"" + entryName + "\": condition \"" + entry["type"].asString()
                              + "\" is of no known type; left out")
                                 .c_str());
            continue;
        }
        m_unlockGates.push_back(std::move(gate));
    }
    for (const Json::Value& value : _json["frequency"])
        if (value.isNumeric())
            m_frequencies.push_back(value.asFloat());
    return true;
}

Engine::String LocalNotificationData::GetRandomText() const
{
    // Without this return an empty list would be indexed.
    if (m_texts.empty())
        return Engine::String();
    return m_texts[size_t(Engine::RandomRange(0, int32_t(m_texts.size())))];
}

std::vector<float> LocalNotificationData::GetFrequencies() const
{
    // The entry's own "frequency" values are ignored here. The first condition is the first one
    // kept by ReadSettings, so the order in the file matters.
    if (m_name == kHappyHourEvent)
        return m_unlockGates.empty() ? std::vector<float>() : m_unlockGates.front()->GetDelays();
    return m_frequencies;
}

uint32_t LocalNotificationData::GetSecondsUntilLivesFull(int32_t _lives, uint64_t _msToNextLife)
{
    // With 3 lives and 600,000 ms to the next: 2 * 1800 + 600 - 1800 = 2400 seconds. With 5 lives
    // and no wait the sum is -1800, which the signed type can hold and the next line raises to 0.
    const int64_t seconds = (kFullLives - int64_t(_lives)) * kSecondsPerLife + int64_t(_msToNextLife / 1000) - kSecondsPerLife;
    return uint32_t(std::max<int64_t>(seconds, 0));
}

bool LocalNotificationData::AreGatesUnlocked() const
{
    return std::all_of(m_unlockGates.begin(), m_unlockGates.end(),
                       [](const auto& _gate) { return _gate->IsUnlocked(); });
}

// The gate stays owned by this definition; the pointer must not outlive it.
IUnlockGate* LocalNotificationData::FindGate(const char* _type) const
{
    for (const auto& gate : m_unlockGates)
        if (gate->GetTypeName() == _type)
            return gate.get();
    return nullptr;
}

TQNNotifications::TQNNotifications(Engine::Application& _application, Engine::Notifications::Lib* _platform)
    : m_self(std::make_shared<TQNNotifications*>(this))
{
    AppLifecycleEvents::GetInstance()->onBecameActive->Connect({this, &TQNNotifications::OnBecameActive});
    // Terminating passes through resigning, so one observer covers both.
    m_resignObserver = net::ApplicationNotifications::addWillResignActiveObserver([this] { ScheduleAll(); });
    // The callback captures a weak pointer: a captured copy of m_self would keep the stored
    // address alive after this object is gone.
    std::weak_ptr<TQNNotifications*> self = m_self;
    auto onToken = [self](const Engine::String& _token) {
        if (const auto owner = self.lock())
            (*owner)->OnDeviceToken(_token);
    };
    // A platform passed in by the caller is not given onToken here.
    m_platform = _platform != nullptr ? _platform : Engine::Notifications::Lib::Create(onToken);
    if (m_platform == nullptr)
        m_platform = new Engine::Notifications::LibWin32(onToken);
    _application.AddComponent(m_platform);
    m_platform->SetBadgeNumber(0);
}

TQNNotifications::~TQNNotifications()
{
    // Both registrations call back into this object, so they must end with it. The platform is not
    // deleted, as the application owns it.
    AppLifecycleEvents::GetInstance()->onBecameActive->Disconnect({this, &TQNNotifications::OnBecameActive});
    net::ApplicationNotifications::removeObserver(m_resignObserver);
}

size_t TQNNotifications::LoadDefinitions(const char* _path)
{
    Json::Value root;
    // An object is accepted as well as an array; its member values are then read as the entries
    // and its keys are ignored.
    if (!Engine::FileUtils::LoadJsonFile(_path, root) || !(root.isArray() || root.isObject())) {
        Engine::LogError((std::string("reminders: ") + _path + " is missing or not a JSON array of reminders").c_str());
        return 0;
    }
    size_t read = 0;
    for (const Json::Value& entry : root) {
        LocalNotificationData definition;
        std::string error;
        if (!definition.ReadSettings(entry, error)) {
            Engine::LogError((std::string("reminders: ") + _path + ": " + error + "; skipped").c_str());
            continue;
        }
        // Moved because the conditions are held by unique pointers and cannot be copied.
        m_definitions.push_back(std::move(definition));
        ++read;
    }
    return read;
}

void TQNNotifications::OnBecameActive()
{
    m_platform->SetBadgeNumber(0);
    m_platform->CancelAllLocalNotifications();
}

void TQNNotifications::ScheduleAll()
{
    for (const LocalNotificationData& definition : m_definitions) {
        if (!definition.AreGatesUnlocked())
            continue;
        // Schedule reads the badge number back from the platform into the record, so it is reset
        // beforehand.
        m_platform->SetBadgeNumber(0);
        if (definition.HasLivesDepletedGate()) {
            LivesInventoryComponent& lives = ProgressLogic::GetInstance().GetPlayer()->GetLivesInventory();
            // Called before GetLives, so that the count is read after the recharge update and fits
            // the returned time.
            const uint64_t toNext = lives.UpdateLifeRecharge();
            Schedule(definition, Now() + LocalNotificationData::GetSecondsUntilLivesFull(lives.GetLives(), toNext));
        } else {
            // One notification for each value; a definition without values schedules none.
            for (const float value : definition.GetFrequencies())
                ScheduleOne(definition, value);
        }
    }
}

void TQNNotifications::ScheduleOne(const LocalNotificationData& _definition, float _value)
{
    const uint32_t now = Now();
    if (_definition.HasEventUnlockedGate()) {
        EventService* service = EventService::Find();
        const Engine::SharedPtr<EventProperties> event = service != nullptr ? service->GetCurrentEvent() : nullptr;
        if (!event)
            return;
        const uint32_t start = event->GetStartTime();
        const float span = float(int64_t(event->GetEndTime()) - int64_t(start));
        // For an event from 1000 to 5000, a value of 0.25 fires at 1000 + 1000 = 2000. A negative
        // product is raised to 0, since converting it to unsigned would be undefined, and the
        // reminder then fires at the start.
        const uint32_t fire = start + uint32_t(std::max(span * _value, 0.0f));
        // A moment already past is dropped, not delivered late; one equal to now is still
        // scheduled.
        if (fire < now)
            return;
        Schedule(_definition, fire);
        return;
    }
    // Zero and negative values fire at once; fractions of a second are cut off, so 90.9 gives 90.
    const uint32_t delay = _value > 0.0f ? uint32_t(_value) : 0u;
    Schedule(_definition, now + delay);
}

void TQNNotifications::Schedule(const LocalNotificationData& _definition, uint32_t _fire)
{
    Engine::Notifications::LocalNotificationData record;
    record.badgeNumber = m_platform->GetBadgeNumber();
    record.fireTime = Engine::Time(_fire);
    record.name = _definition.m_name;
    record.data = _definition.m_description;
    // The picked text is a localization key, looked up now, so the notification keeps the language
    // in use at scheduling. Without texts the body is left unset.
    if (!_definition.m_texts.empty())
        record.body = Engine::Localization::Lookup(_definition.GetRandomText());
    m_platform->ScheduleLocalNotification(record);
}

void TQNNotifications::CancelReminders()
{
    for (const char* name : {"quillaAllLivesRegenerated", "quillaWeeklyReminder", "quillaDailyReminder",
                             "quillaGateUnlocked"})
        m_platform->CancelLocalNotification(name);
    m_platform->CancelAllLocalNotifications();
}

// The argument is unused because RegisterPushToken asks the platform, which lets the same path
// serve a token known earlier.
void TQNNotifications::OnDeviceToken(const Engine::String& /*_token*/)
{
    RegisterPushToken();
}

void TQNNotifications::RegisterPushToken()
{
    const Engine::String token = m_platform->GetDeviceToken();
    // No token yet; OnDeviceToken comes back here when one arrives.
    if (token.IsEmpty())
        return;
    auto* push = Crosslane_Legacy::ServiceManager::GetInstance()
                     ->GetService<Crosslane_Legacy::Hivelet::HiveletPushNotifications>();
    if (push == nullptr)
        return;
    push->Initialise(token.CStr());
    push->Register({}, {});
}

uint32_t TQNNotifications::Now() const
{
    return m_clock ? m_clock() : EventService::CurrentTime();
}

} // namespace Kelvane::Fizzgrove
