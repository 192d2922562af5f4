// The event service over the local backend's configuration document: the refresh, the
// schedule, the states from the first read to removal, and the current-event queries.
#include "source/SpecialEvent/EventService.h"

#include "assets/tests/BundleApplication.h"
#include "crosslane/Hivelet/RemoteSettings/HiveletRemoteSettingsService.h"
#include "crosslane/Hivelet/tests/KitFixture.h"
#include "crosslane/Platform/Cpp/Hivelet/AppConfiguration/AppConfigurationCpp.h"
#include "engine/Application/Application.h"
#include "engine/IO/PlatformFile.h"
#include "engine/IO/tests/TempFolders.h"
#include "engine/Scenegraph/Screen.h"
#include "engine/Serialisation/AssetManager.h"
#include "source/SpecialEvent/EventCollectionProperties.h"
#include "source/SpecialEvent/EventHooks.h"
#include "source/SpecialEvent/EventSaveDataService.h"
#include "source/SpecialEvent/EventStates.h"
#include "source/SpecialEvent/tests/LocalEventTesting.h"
#include "source/SpecialEvent/EventWantedPigsProperties.h"
#include "source/SpecialEvent/SimpleEventProperties.h"
#include "source/TQNUsers/TQNPlayer.h"
#include "source/gui/ScreenIds.h"
#include "source/map/ProgressLogic.h"
#include "source/map/model/DLCManager.h"
#include "source/map/model/WorldDataModel.h"
#include "source/maphud/Hud.h"
#include "source/network/Analytics/ClientSideAnalytics.h"
#include "source/state/RemoteSettingAt.h"
#include "testsupport/JsonTesting.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace Kelvane::Fizzgrove {
namespace {

using Engine::SharedPtr;

// Stand-ins for the world map and the level's game screen, known to the router by their ids.
class StandInMap : public Engine::Screen {
    KELVANE_CLASS(StandInMap, Screen)

public:
    StandInMap() : Screen(640, 960, 1, 0, 0, false) { SetKind(uint32_t(ScreenId::kMap)); }
};

class StandInLevel : public Engine::Screen {
    KELVANE_CLASS(StandInLevel, Screen)

public:
    StandInLevel() : Screen(640, 960, 1, 0, 0, false) { SetKind(uint32_t(Hud::kGameScreenId)); }
};

// Resource pack numbers of the tests: one of the bundle's packs, and one without a file.
constexpr int32_t kBundlePack = 9001;
constexpr int32_t kMissingPack = 9002;

// The art of a collection event of the regular theme, here a pack the bundle has.
constexpr int32_t kCollectionArtPack = 266;

// Two pack numbers share one file, so loading 9001 makes 266 count as loaded as well. Every other
// number, kMissingPack among them, leads to a path without a file.
Engine::String PackPath(int32_t _pack)
{
    return _pack == kBundlePack || _pack == kCollectionArtPack ? "locale/EN/Objective_ClearTop"
                                                               : "locale/EN/No_Such_Pack";
}

// Asks the asset manager and keeps no flag here, so it also sees what the event service has loaded
// or unloaded through the hooks.
bool IsPackLoaded(int32_t _pack)
{
    return Engine::Application::s_current->GetAssetManager().GetPackfileState(PackPath(_pack))
           == Engine::AssetManager::kPackLoaded;
}

// The answer is the pack's state after the attempt, so a pack without a file gives false. It
// counts on the load being finished when LoadPackfile returns.
bool LoadPack(int32_t _pack)
{
    Engine::Application::s_current->GetAssetManager().LoadPackfile(PackPath(_pack));
    return IsPackLoaded(_pack);
}

// Checks the state first, so SetUp, TearDown and the cases can call it whether or not the pack was
// ever loaded.
void UnloadPack(int32_t _pack)
{
    if (IsPackLoaded(_pack))
        Engine::Application::s_current->GetAssetManager().UnloadAll(PackPath(_pack));
}

// An event of a kind with asset packs, made on the device.
class PackedEvent : public EventProperties {
    KELVANE_CLASS(PackedEvent, EventProperties)

public:
    PackedEvent(const char* _type, uint32_t _start, uint32_t _end, std::vector<int32_t> _packs = {kBundlePack})
        : m_packs(std::move(_packs))
    {
        SetEventType(_type);
        SetEventName("packed");
        // Gives a start and an end but no countdown time, so an event of this class has nothing to
        // wait for before its countdown state.
        SetTimes(_start, _end);
        // The id is the start time, as it is for events read from settings. The cases use this
        // when they look up records by kNow plus an offset.
        SetId(_start);
    }
    void GetAssetPackIds(std::vector<int32_t>& _packs) const override
    {
        // Adds to the caller's list and leaves what is already there.
        _packs.insert(_packs.end(), m_packs.begin(), m_packs.end());
    }

private:
    std::vector<int32_t> m_packs;
};

// A kind whose content pack is named after its theme, as the themed kinds name theirs.
class ThemedEvent : public EventProperties {
    KELVANE_CLASS(ThemedEvent, EventProperties)

public:
    void AddEventDLCPackNames() override
    {
        m_eventDLCPackNames.push_back("dlc_event_themed");
        // The theme goes into the name unchecked, so a theme with slashes gives a name with
        // slashes. KeepPlainPackNames has to drop that one and keep the plain name above.
        m_eventDLCPackNames.push_back("dlc_event_themed_" + GetEventTheme());
    }
};

// An event whose goal can be met before its end.
class EarlyEvent : public PackedEvent {
    KELVANE_CLASS(EarlyEvent, PackedEvent)

public:
    using PackedEvent::PackedEvent;
    bool IsCompletedEarly() const override { return goalMet; }
    // Read afresh at every call, so a case can meet the goal between two frames.
    bool goalMet = false;
};

// The hook lambdas that read these two values capture nothing, so the values live outside the
// fixture. They outlast a case: SetUp clears the id, and the case that uses the flag clears it
// itself.
uint32_t s_endedScreenEventId = 0;
bool s_rewardScreenOpened = false;

// The application's event service on a test clock, over the profile's records, the
// router, a content-pack manager and the backend's configuration document.
// The content manager over the test's own pack list in the caches.
class EventPacks : public DLCManager {
public:
    EventPacks() : DLCManager(nullptr, nullptr, nullptr, "dlc.dat", "cache://event_archives/", false) {}
    void ReadPackList(const std::string&, const std::string& _suffix, PackTable& _table, VariantMap& _variants,
                      const std::string& _archiveFolder) override
    {
        // Puts the list that SetUp writes in place of the path asked for, and hands the other
        // arguments on unchanged.
        DLCManager::ReadPackList("cache://event_packs.dat", _suffix, _table, _variants, _archiveFolder);
    }
    // The pack's download failed.
    void Fail(const std::string& _id)
    {
        // The id must be in the list SetUp writes, since the result is dereferenced at once. The
        // state to leave is taken from the pack itself, so the caller need not know it.
        DLCAssetInfo& pack = *GetPack(_id);
        MovePack(pack, pack.m_state, ePackState_DownloadFailed);
    }
    // The pack's archive is in place, as a shipped one is once copied.
    void Install(const std::string& _id)
    {
        // Changes the state alone: whether the pack is enabled stays as the list gave it.
        DLCAssetInfo& pack = *GetPack(_id);
        MovePack(pack, pack.m_state, ePackState_Installed);
    }
};

// The event service, the player, the router and the hooks are shared by the whole program, while
// the clock, the listener and the recorded walk belong to one case. SetUp therefore clears what an
// earlier case may have left, and TearDown detaches everything that points into this object before
// it is destroyed.
class EventServiceTest : public KitFixture {
protected:
    // The moment at which every case starts. Event times are written as offsets from it, and the
    // clock stands still until a case assigns now.
    static constexpr uint32_t kNow = 1800000000;

    void SetUp() override
    {
        KitFixture::SetUp();
        Engine::Application* application = Content::Testing::TestApplication();
        // A fatal failure here leaves SetUp early with events still null, which is why TearDown
        // checks the pointer before using it.
        ASSERT_NE(application, nullptr) << "no offscreen GL context";
        events = &Testing::UseEventService(*application);
        events->RemoveAllEvents();
        // Captures the fixture and reads now at each call, so assigning now moves the service's
        // time at once. TearDown must take the clock away again, as the service outlives the
        // fixture.
        events->SetClock([this] { return now; });
        // The profile an earlier case saved is loaded again: its event records start afresh.
        Saves().Reset();
        // An early completion waits for the profile's event rewards: an earlier case's saved
        // profile may still hold some.
        TQNPlayer& player = *ProgressLogic::GetInstance().GetPlayer();
        while (player.HasPendingEventRewards())
            player.PopPendingEventReward();
        // Without records an event waits in its first state. Two cases set this back to null to
        // hold their events there.
        events->SetSaveData(&Saves());
        events->GetEventsChangedChannel().AddListener(this, &EventServiceTest::OnChanged);
        EventHooks::s_loadResourcePack = &LoadPack;
        EventHooks::s_isResourcePackLoaded = &IsPackLoaded;
        EventHooks::s_unloadResourcePackIfLoaded = &UnloadPack;
        EventHooks::s_endedScreenEventId = [] { return s_endedScreenEventId; };
        s_endedScreenEventId = 0;
        UnloadPack(kBundlePack);
        Hud::GetInstance().Reset();
        // The analytics library sets its hook as the program starts: the events' starts and ends
        // reach its file.
        ClientSideAnalytics::GetInstance();
        // Starts the case without a log, so what Analytics returns was written by this case.
        std::filesystem::remove(AnalyticsFile());

        packs = new EventPacks();
        ServiceManager::GetInstance()->AddService(packs);
        const std::filesystem::path list =
            std::filesystem::path(Engine::Platform::File::GetCachesPath().CStr()) / "event_packs.dat";
        // Written before Initialise, which reads it through EventPacks. Both event packs start
        // disabled, so finding one enabled later shows that an event named it. The entry dlc_other
        // leaves the key out and is treated as enabled.
        Engine::Testing::TempFolders::Put(list, R"({"dlc": [
            {"name": "dlc_event_collect_the_eggs.dz", "id": "dlc_event_collect_the_eggs", "enabled": false},
            {"name": "dlc_other.dz", "id": "dlc_other"},
            {"name": "dlc_event_challenge_tower.dz", "id": "dlc_event_challenge_tower", "enabled": false}
        ]})");
        packs->Initialise();
    }
    void TearDown() override
    {
        // Null when SetUp stopped before it had a service; the rest of the clean-up still has to
        // run.
        if (events != nullptr) {
            events->GetEventsChangedChannel().RemoveListener(this, &EventServiceTest::OnChanged);
            events->RemoveAllEvents();
            // Detached before ResetPlayer below, because the service holds a pointer to records
            // that belong to the player.
            events->SetSaveData(nullptr);
            events->SetClock(nullptr);
            events->SetNotifyOnRead(false);
            // A case that failed while blocked leaves the next unblocked.
            for (int unblock = 0; unblock < 4; ++unblock)
                events->UnblockRefresh();
        }
        EventHooks::s_loadResourcePack = nullptr;
        EventHooks::s_isResourcePackLoaded = nullptr;
        EventHooks::s_unloadResourcePackIfLoaded = nullptr;
        EventHooks::s_endedScreenEventId = nullptr;
        EventHooks::s_rewardScreenOpened = nullptr;
        // Calls the helper directly and not through the hook, so it works although the hooks are
        // already cleared.
        UnloadPack(kBundlePack);
        Hud::GetInstance().Reset();
        ProgressLogic::GetInstance().ResetPlayer();
        KitFixture::TearDown();
    }

    // Goes through the current player at each call and keeps no reference, so it stays right after
    // the player is reset.
    static EventSaveDataService& Saves() { return ProgressLogic::GetInstance().GetPlayer()->GetEventSaveDataService(); }
    static std::filesystem::path AnalyticsFile()
    {
        return std::filesystem::path(Engine::Platform::File::GetCachesPath().CStr())
               / ClientSideAnalytics::kEventLogFile;
    }

    // The backend serves this configuration document; the settings service fetches it.
    void Serve(const std::string& _events, const std::string& _toggles = "{}")
    {
        // Newer than the shipped settings and than every document of an earlier case.
        static int32_t s_version = 1000;
        // The counter is static and rises across cases: the first document served is 1001, the
        // next 1002. The wait at the end needs a number that no earlier document had.
        const int32_t version = ++s_version;
        // With no events the key is left out altogether, which is not the same as serving an empty
        // list.
        const std::string document = R"({"updatedAt": )" + std::to_string(version) + R"(, "toggles": )" + _toggles
                                     + (_events.empty() ? "" : R"(, "special_events": )" + _events) + "}";
        const auto answer = backend().client()->Put("/_control/configmaster/app", document, "application/json");
        ASSERT_TRUE(answer && answer->status < 300);
        // The first call in a case builds the session and the settings service, with the document
        // already in place at the backend. Later calls reuse them and just refresh.
        if (m_settings == nullptr) {
            m_session = installNewPlayer();
            auto* appConfig = new Crosslane_Legacy::Hivelet::AppConfigurationCpp;
            ServiceManager::GetInstance()->AddService(appConfig);
            appConfig->Create();
            m_settings = new Crosslane_Legacy::Hivelet::HiveletRemoteSettingsServiceCpp;
            ServiceManager::GetInstance()->AddService(m_settings);
            m_settings->Initialise(appConfig);
        }
        m_settings->Refresh();
        // The fetch takes several frames. Seeing this very version proves that the new document
        // has arrived and that the settings of the one before are gone.
        ASSERT_TRUE(framesUntil([&] { return RemoteSettingAt({"updatedAt"}).asInt() == version; }));
    }

    // The least gang a wanted-pigs entry needs.
    static constexpr const char* kGang = R"(, "wanted_pigs": {"gangName": "gang", "pigs": ["a"]})";
    // One remote entry; times relative to the test clock.
    static std::string Entry(const char* _type, int64_t _countdown, int64_t _start, int64_t _end,
                             const char* _extra = "")
    {
        // The offsets are signed 64-bit numbers, so the sum with kNow is too, and a start of 200
        // is written as 1800000200. Text in _extra goes in before the closing brace and must bring
        // its own leading comma.
        return std::string(R"({"event_type": ")") + _type + R"(", "event_name": "test")"
               + R"(, "countdown_timestamp_start": )" + std::to_string(kNow + _countdown)
               + R"(, "timestamp_start": )" + std::to_string(kNow + _start) + R"(, "timestamp_end": )"
               + std::to_string(kNow + _end) + _extra + "}";
    }

    // A copy of the pointers, so a list taken before a refresh can be compared with the one after.
    // It keeps no event alive: a case that needs an event longer holds a SharedPtr to it.
    std::vector<EventProperties*> List() const { return {events->GetEvents().begin(), events->GetEvents().end()}; }
    // In the order of the service's list, which is sorted by start time and not by the order of
    // adding.
    std::vector<int32_t> States() const
    {
        std::vector<int32_t> states;
        for (const EventProperties* event : events->GetEvents())
            states.push_back(event->GetStateIndex());
        return states;
    }
    // Frames of the service; each state the watched event reaches is recorded in walk.
    void Frames(int _count)
    {
        // Time does not pass with the frames: the clock moves when a case assigns now, so any
        // number of frames happens at the same second.
        for (int frame = 0; frame < _count; ++frame)
            events->Update();
    }
    void ShowMap() { Hud::GetInstance().ShowScreen<StandInMap>(); }
    std::string Analytics() const
    {
        // A missing log gives empty text, so a search in it fails as an expectation and not as a
        // file error.
        return std::filesystem::exists(AnalyticsFile()) ? Engine::Testing::TempFolders::Get(AnalyticsFile()) : "";
    }

    // A state entered and left inside one change shows as the previous state of the next.
    void OnChanged()
    {
        // Counts every notification, both those for a rebuilt list and those for a change of
        // state.
        ++changes;
        for (const EventProperties* event : events->GetEvents()) {
            // Skips other events, an event not yet in any state, and a notification that brings no
            // new state, so that walk gets one entry for each step.
            if (event->GetId() != watched || event->GetStateIndex() < 0 || event->GetStateIndex() == m_lastSeen)
                continue;
            m_lastSeen = event->GetStateIndex();
            // Recovers one state that was passed between two notifications. With walk at 0 and the
            // event now seen in 7 coming from 2, it adds 2 and then 7. When the previous state is
            // already the last entry, it is not added twice.
            if (event->GetPreviousStateIndex() >= 0 && (walk.empty() || walk.back() != event->GetPreviousStateIndex()))
                walk.push_back(event->GetPreviousStateIndex());
            walk.push_back(m_lastSeen);
        }
    }

    EventService* events = nullptr;
    EventPacks* packs = nullptr;
    uint32_t now = kNow;
    int changes = 0;
    // The id of the event to follow. An id is a start time and a schedule needs a start other than
    // 0, so 0 follows no event.
    uint32_t watched = 0;
    std::vector<int32_t> walk;

private:
    // Stays as it is when a case empties walk. A second watched event must therefore begin in
    // another state than the one the first ended in, or its first state is not recorded.
    int32_t m_lastSeen = -1;
    Crosslane_Legacy::Hivelet::HiveletRemoteSettingsServiceCpp* m_settings = nullptr;
    std::shared_ptr<Crosslane_Legacy::Hivelet::SessionServiceCpp> m_session;
};

TEST_F(EventServiceTest, RefreshKeepsTheSameEventsRenewsAChangedStartAndEmptiesWithoutAList)
{
    // Nine entries, of which two may stay. The others are a kind made on the device, a kind that
    // is not text, a bare number, an entry without a kind, an unknown kind, an event that ends as
    // it starts, and one whose fields have the wrong types. The pigs are served first but start at
    // 200, after the collection at 100.
    Serve("[" + Entry("Wanted_Pigs", 0, 200, 900, kGang) + ", " + Entry("Collection_Mini", 0, 100, 900) + ", "
              + Entry("Double_Points", 0, 50, 900) + R"(, {"event_type": 5, "timestamp_start": 7}, 7, )"
              + R"({"event_name": "no kind"}, )" + Entry("Nope", 0, 10, 900) + ", "
              + Entry("Collection_Mini", 0, 900, 900) + ", "
              + R"({"event_type": "Collection_Mini", "event_name": "x", "timestamp_start": "soon",
                    "timestamp_end": [], "levelUnlocked": 1e30, "giveaway": {"id": 3}})"
              + "]",
          R"({"event_hud_icon_active": false})");
    events->RefreshFromRemoteSettings();
    const std::vector<EventProperties*> first = List();
    ASSERT_EQ(first.size(), 2u) << "malformed, unknown, local and badly scheduled entries are left out";
    EXPECT_EQ(first[0]->GetEventType(), "Collection_Mini") << "earliest start first";
    EXPECT_EQ(first[1]->GetEventType(), "Wanted_Pigs");
    EXPECT_EQ(States(), (std::vector<int32_t>{0, 0}));
    EXPECT_FALSE(events->IsHudIconActive());

    changes = 0;
    events->RefreshFromRemoteSettings();
    EXPECT_EQ(List(), first) << "the same objects survive";
    const SharedPtr<EventProperties> replaced(first[0]); // held, so a new event cannot take its address
    EXPECT_EQ(changes, 1) << "one rebuild and no state change";

    // The collection moves from 100 to 150, which gives it another id, while the pigs keep 200.
    // One object must be replaced and the other must survive the same refresh.
    Serve("[" + Entry("Wanted_Pigs", 0, 200, 900, kGang) + ", " + Entry("Collection_Mini", 0, 150, 900) + "]",
          R"({"event_hud_icon_active": "no"})");
    events->RefreshFromRemoteSettings();
    ASSERT_EQ(List().size(), 2u);
    EXPECT_NE(List()[0], first[0]) << "a changed start is a new event";
    EXPECT_EQ(List()[0]->GetId(), kNow + 150);
    EXPECT_EQ(List()[0]->GetStateIndex(), EventProperties::kStateInitialise);
    EXPECT_EQ(List()[1], first[1]);
    EXPECT_TRUE(events->IsHudIconActive()) << "a toggle of another type leaves the icon on";

    // This document has no event list at all, which must empty the service's list and not leave
    // the last one standing.
    Serve("");
    events->RefreshFromRemoteSettings();
    EXPECT_TRUE(List().empty());
}

TEST_F(EventServiceTest, EveryRemoteKindOfTheServedDocumentBecomesItsOwnClassOrIsLeftOutWhenItCannotRun)
{
    const char* kTiers = R"(, "reward_tiers": [{"rewardID": "gold", "rewardAmount": 50, "requirement": 10},
        {"rewardID": "Double_Points", "rewardAmount": 3600, "requirement": 20}])";
    const std::string kPigs = R"(, "wanted_pigs": {"gangName": "Snouts", "pigs": ["Grunt", "Oink", "Hog"],
        "pigLevelSelection": "last", "spawnRules": [{"firstAppearanceRange": 5, "escapeRange": 3,
        "numberOfEscapes": 2}]})";
    // The starts are a second apart, from 10 to 19, so the sorted list keeps the order served here
    // and the positions used below are known.
    Serve("[" + Entry("Collection_Mini", 0, 10, 900, (std::string(kTiers) + R"(, "event_theme": "halloween")").c_str())
          + ", " + Entry("Collection_Mini", 0, 11, 900, R"(, "event_theme": "summer")") + ", "
          + Entry("Collection_Mini", 0, 12, 900, R"(, "event_theme": "christmas")") + ", "
          + Entry("Level_Blast", 0, 13, 900, (std::string(kTiers) + R"(, "blast_level": 2)").c_str()) + ", "
          + Entry("Level_Blast", 0, 14, 900) + ", "
          + Entry("Wanted_Pigs", 0, 15, 900, kPigs.c_str()) + ", "
          + Entry("Guest_Bird", 0, 16, 900, R"(, "guestBirdID": 9)") + ", "
          + Entry("Guest_Bird", 0, 17, 900, R"(, "guestBirdID": 3)") + ", "
          + Entry("Bonus_Bubbles_Mini", 0, 18, 900, R"(, "bonus_bubbles": 5)") + ", "
          + Entry("Furywing", 0, 19, 900) + "]");
    events->RefreshFromRemoteSettings();
    std::vector<std::string> listed;
    // Class and theme together show that the entry was built as the right kind and that its theme
    // was read.
    for (const EventProperties* event : List())
        listed.push_back(std::string(event->GetClass()->GetName().CStr()) + " " + event->GetEventTheme().CStr());
    // A level blast needs a level on the main map, so it is expected just when the world data at
    // hand has areas.
    const bool areas = ProgressLogic::GetInstance().GetWorldDataModel().GetMap(kMainMapId)->GetAreaCount() > 0;
    std::vector<std::string> expected = {"EventCollectionProperties halloween", "EventCollectionProperties summer",
                                         "EventCollectionProperties christmas"};
    if (areas)
        expected.push_back("EventLevelBlastProperties regular");
    for (const char* kind : {"EventWantedPigsProperties regular", "EventGuestBirdProperties regular",
                             "EventBonusBubblesProperties regular", "EventFurywingProperties regular"})
        expected.push_back(kind);
    EXPECT_EQ(listed, expected) << "a blast without its level and a guest bird without a pack are left out";

    const auto& collection = static_cast<const EventCollectionProperties&>(*List()[0]);
    ASSERT_EQ(collection.GetTargetCount(), 2u);
    EXPECT_EQ(collection.GetRewardTiers()[1]->GetRewardId(), Engine::String("Double_Points"));
    // The blast stands before the pigs and the bonus bubbles, so their positions move down by one
    // when it is left out: 4 or 3 for the pigs, 6 or 5 for the bubbles.
    const auto& pigs = static_cast<const EventWantedPigsProperties&>(*List()[areas ? 4 : 3]);
    EXPECT_EQ(pigs.pigs.size(), 3u);
    // The served level selection "last" reads back as mode 1.
    EXPECT_EQ(pigs.GetWantedPigMode(), 1);
    const auto& bonus = static_cast<const EventBonusBubblesProperties&>(*List()[areas ? 6 : 5]);
    EXPECT_EQ(bonus.GetBonusBubbles(), 5);
}

TEST_F(EventServiceTest, InTheGameEachReadFlagsOlderUnstartedEventsAndFinishedOnesNotOnTheirScreen)
{
    // Against a last event id of kNow + 150, the collection at 100 is older and was not started,
    // so it is flagged. The pigs at 200 are newer but completed, so they are flagged too. The
    // tower at 300 is also completed, but its ended screen is open, so it stays.
    const Json::Value root = Testing::Parse(R"({"special_events": [)" + Entry("Collection_Mini", 0, 100, 900) + ", "
                                            + Entry("Wanted_Pigs", 0, 200, 900, kGang) + ", "
                                            + Entry("Challenge_Tower", 0, 300, 900) + "]}");
    // Not added to the service: it serves to raise the saved last event id and takes no part in
    // the list.
    SharedPtr<EventProperties> newest(new PackedEvent("Level_Blast", kNow + 150, kNow + 900));
    Saves().UpdateLastEventId(newest.Get(), newest->GetId());
    Saves().MarkEventStarted("Wanted_Pigs", kNow + 200);
    Saves().MarkEventCompleted("Wanted_Pigs", kNow + 200);
    Saves().MarkEventStarted("Challenge_Tower", kNow + 300);
    Saves().MarkEventCompleted("Challenge_Tower", kNow + 300);
    s_endedScreenEventId = kNow + 300;
    events->ReadSettings(root);
    for (const EventProperties* event : List())
        EXPECT_FALSE(event->IsMarkedForRemoval()) << "outside the game nothing is flagged";

    // Stands for being in the game. The same settings read before this line flagged nothing, so
    // the difference comes from this switch alone.
    events->SetNotifyOnRead(true);
    events->ReadSettings(root);
    std::vector<bool> flagged;
    for (const EventProperties* event : List())
        flagged.push_back(event->IsMarkedForRemoval());
    EXPECT_EQ(flagged, (std::vector<bool>{true, true, false})) << "the tower's ended screen still shows it";
}

TEST_F(EventServiceTest, ABlockedRefreshRunsOnceOnTheFirstUpdateAfterTheLastUnblock)
{
    events->SetSaveData(nullptr); // the events wait in state 0: every change is a read
    Serve("[" + Entry("Collection_Mini", 0, 100, 900) + "]");
    // Blocks are counted, so two of them need two unblocks. The two refreshes asked for meanwhile
    // become a single one.
    events->BlockRefresh();
    events->BlockRefresh();
    events->RefreshFromRemoteSettings();
    events->RefreshFromRemoteSettings();
    EXPECT_TRUE(List().empty());
    events->UnblockRefresh();
    events->Update();
    EXPECT_TRUE(List().empty()) << "still blocked once";
    events->UnblockRefresh();
    events->UnblockRefresh(); // never below 0
    EXPECT_TRUE(List().empty()) << "the refresh waits for the next frame";
    changes = 0;
    events->Update();
    EXPECT_EQ(List().size(), 1u);
    EXPECT_EQ(changes, 2) << "the read and the new event's state 0";
    events->Update();
    EXPECT_EQ(changes, 2) << "it ran once";
    // After the spare unblock above, one block and one unblock must still pair up, and the waiting
    // refresh must be used up by one update.
    events->BlockRefresh();
    events->RefreshFromRemoteSettings();
    events->UnblockRefresh();
    events->Update();
    EXPECT_FALSE(events->IsRefreshPending());
}

TEST_F(EventServiceTest, AnEventDroppedFromTheListUnloadsItsPacksUnlessItsKindRemains)
{
    // The document lists a collection at 300, so the event held at 100 is dropped in both rounds.
    // In the first round its kind is still listed and the pack stays loaded; in the second no
    // Level_Blast remains and the pack goes.
    Json::Value root = Testing::Parse(R"({"special_events": [)" + Entry("Collection_Mini", 0, 300, 900) + "]}");
    for (const char* type : {"Collection_Mini", "Level_Blast"}) {
        SCOPED_TRACE(type);
        SharedPtr<EventProperties> held(new PackedEvent(type, kNow + 100, kNow + 900));
        // Added by hand, the event did not come through the document, and reading the settings is
        // what drops it again.
        events->AddEvent(held.Get());
        ASSERT_TRUE(LoadPack(kBundlePack));
        events->ReadSettings(root);
        ASSERT_EQ(List().size(), 1u);
        EXPECT_NE(List()[0], held.Get());
        // The expected value differs by round: true for Collection_Mini, false for Level_Blast.
        EXPECT_EQ(IsPackLoaded(kBundlePack), std::string(type) == "Collection_Mini");
        UnloadPack(kBundlePack);
        events->RemoveAllEvents();
    }

    // Listed again with the same start but a broken schedule: dropped as an absent one is.
    SharedPtr<EventProperties> held(new PackedEvent("Level_Blast", kNow + 100, kNow + 900));
    events->AddEvent(held.Get());
    ASSERT_TRUE(LoadPack(kBundlePack));
    // The entry has the id of the held event but ends at the second it starts, so being listed
    // does not save the event or its packs.
    events->ReadSettings(Testing::Parse(R"({"special_events": [)" + Entry("Level_Blast", 0, 100, 100) + "]}"));
    EXPECT_TRUE(List().empty());
    EXPECT_FALSE(IsPackLoaded(kBundlePack));
}

TEST_F(EventServiceTest, TheScheduleNeedsBothTimesInOrderANameAndContentPacks)
{
    struct Case {
        const char* entry;
        bool valid;
    };
    // The countdown may begin at the start but not after it: 2000 passes and 2001 fails. The end
    // must come after the start, and the name and a start other than 0 are required, while an
    // unknown theme does no harm.
    const Case cases[] = {
        {R"({"countdown_timestamp_start": 2000, "timestamp_start": 2000, "timestamp_end": 3000, "event_name": "a"})",
         true},
        {R"({"countdown_timestamp_start": 2001, "timestamp_start": 2000, "timestamp_end": 3000, "event_name": "a"})",
         false},
        {R"({"timestamp_start": 3000, "timestamp_end": 3000, "event_name": "a"})", false},
        {R"({"timestamp_start": 2000, "timestamp_end": 3000})", false},
        {R"({"timestamp_start": 0, "timestamp_end": 3000, "event_name": "a"})", false},
        {R"({"timestamp_start": 2000, "timestamp_end": 3000, "event_name": "a", "event_theme": "nope"})", true},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.entry);
        Json::Value entry = Testing::Parse(test.entry);
        entry["event_type"] = "Collection_Mini";
        SharedPtr<EventProperties> event(EventProperties::Create("Collection_Mini"));
        event->ReadSettings(entry);
        // Has to come before the schedule check, because a remote event without content packs is
        // not valid, whatever its times.
        event->AddEventDLCPackNames();
        EXPECT_EQ(event->IsScheduleValid(), test.valid);
        EXPECT_EQ(event->GetId(), event->GetStartTime());
    }
    SharedPtr<EventProperties> packless(new PackedEvent("Level_Blast", 2000, 3000));
    EXPECT_FALSE(packless->IsScheduleValid()) << "a remote event needs content packs";
    // The same event passes when the packs are left out of the check, so the refusal above came
    // from the missing packs and not from its times.
    EXPECT_TRUE(packless->IsScheduleValidWithoutDLC());
    const SharedPtr<EventProperties> local(EventProperties::Create("Double_Points"));
    EXPECT_TRUE(EventProperties::IsLocalEvent(local.Get())) << "the local kinds are made as local events";
    EXPECT_FALSE(EventProperties::IsLocalEvent(packless.Get()));
    for (const char* theme : {"../../../documents/localplayer.enc", "halloween"}) {
        SharedPtr<EventProperties> themed(new ThemedEvent());
        Json::Value entry;
        entry["event_theme"] = theme;
        themed->ReadSettings(entry);
        themed->AddEventDLCPackNames();
        themed->KeepPlainPackNames();
        // The name without a theme survives both times. The theme made of path parts loses its
        // second name, which leaves 1, and the plain theme keeps it, which makes 2.
        EXPECT_EQ(themed->GetEventDLCPackNames().size(), std::string(theme) == "halloween" ? 2u : 1u)
            << "a pack name that is not a plain name is dropped: " << theme;
    }
    EXPECT_EQ(EventProperties::Create(""), nullptr);

    SharedPtr<EventProperties> event(EventProperties::Create("Wanted_Pigs"));
    event->ReadSettings(Testing::Parse(
        R"({"countdown_timestamp_start": 1000, "timestamp_start": 2000, "timestamp_end": 3000, "event_theme": "pirates"})"));
    event->AddEventDLCPackNames();
    EXPECT_EQ(event->GetEventDLCPackNames(),
              (std::vector<Engine::String>{"dlc_event_wanted_pigs", "dlc_event_wanted_pigs_pirates"}));
    struct Time {
        uint32_t now, untilStart, remaining;
    };
    // With 1000, 2000 and 3000 as countdown, start and end, the first second of a span belongs to
    // it and the last does not. At 999 the countdown has not begun and both values are 0; at 1000
    // the start is 1000 away; at 2000 there are 1000 left; at 3000 none. At 3001 the unsigned
    // result must be 0 and not wrap.
    for (const Time& time : {Time{999, 0, 0}, Time{1000, 1000, 0}, Time{1999, 1, 0}, Time{2000, 0, 1000},
                             Time{2999, 0, 1}, Time{3000, 0, 0}, Time{3001, 0, 0}}) {
        // The event is not in the service's list, yet it takes its time from the clock the service
        // was given.
        now = time.now;
        EXPECT_EQ(event->GetTimeUntilStart(), time.untilStart) << time.now;
        EXPECT_EQ(event->GetTimeRemaining(), time.remaining) << time.now;
    }
}

TEST_F(EventServiceTest, ATowerWithoutItsMapStaysOutOfActive)
{
    // The tower's resource pack counts as loaded: only its map is missing.
    EventHooks::s_loadResourcePack = [](int32_t) { return true; };
    EventHooks::s_isResourcePackLoaded = [](int32_t) { return true; };
    Serve("[" + Entry("Challenge_Tower", 10, 20, 100, R"(, "challenge_id": 4321)") + "]");
    events->RefreshFromRemoteSettings();
    ASSERT_EQ(List().size(), 1u);
    const SharedPtr<EventProperties> event(List()[0]);
    ShowMap();
    // The countdown begins at this second, and the map is shown, so nothing but the missing map
    // file can hold the event from here on.
    now = kNow + 10;
    Frames(4);
    EXPECT_EQ(event->GetStateIndex(), EventProperties::kStateCountdown);
    now = kNow + 21;
    Frames(3);
    EXPECT_EQ(event->GetStateIndex(), EventProperties::kStateCountdown) << "challenge_4321/map.json is missing";
    // One second after the end. The event goes straight to Complete, without TimeOver, since no
    // player ever took part in it.
    now = kNow + 101;
    Frames(1);
    EXPECT_EQ(event->GetStateIndex(), EventProperties::kStateComplete) << "it never started";
}

TEST_F(EventServiceTest, ARemoteEventWalksEveryStateWithTheMapShownAndLeavesTheList)
{
    events->SetSaveData(nullptr);
    Serve("[" + Entry("Collection_Mini", 10, 20, 100) + "]");
    events->RefreshFromRemoteSettings();
    ASSERT_EQ(List().size(), 1u);
    const SharedPtr<EventProperties> event(List()[0]);
    watched = event->GetId();
    // The refresh put the event in state 0 before watched was set, so the listener missed that
    // step and it is written in by hand.
    walk = {0};
    ShowMap();
    Frames(3);
    EXPECT_EQ(event->GetStateIndex(), 0) << "no profile yet";

    // Giving the records back is all that changes here, so this is what lets the event leave its
    // first state.
    events->SetSaveData(&Saves());
    Frames(1);
    EXPECT_EQ(event->GetStateIndex(), EventProperties::kStateWaitForDLC);
    EXPECT_TRUE(packs->IsPackQueued("dlc_other")) << "the enabled packs are queued";
    EXPECT_TRUE(packs->IsPackQueued("dlc_event_collect_the_eggs")) << "the event's pack is enabled";
    Frames(2);
    EXPECT_EQ(event->GetStateIndex(), EventProperties::kStateDLCReady) << "before the countdown";
    now = kNow + 10;
    Frames(1);
    EXPECT_EQ(event->GetStateIndex(), EventProperties::kStateCountdown);
    // By the countdown the event's id has been saved as the last one, before the event becomes
    // active.
    EXPECT_EQ(Saves().GetLastEventId(), event->GetId());
    now = kNow + 21;
    Frames(2);
    EXPECT_EQ(event->GetStateIndex(), EventProperties::kStateActive);
    EXPECT_TRUE(Saves().IsEventStarted("Collection_Mini", event->GetId()));
    EXPECT_TRUE(events->IsEventRunning("Collection_Mini"));
    now = kNow + 101;
    Frames(1);
    EXPECT_EQ(event->GetStateIndex(), EventProperties::kStateTimeOver) << "a started event waits for its screen";
    Frames(2);
    EXPECT_EQ(event->GetStateIndex(), EventProperties::kStateTimeOver);
    // The open ended screen does two things: it lets the event go from TimeOver to Complete, and
    // it keeps the completed event in the list until the screen is gone.
    s_endedScreenEventId = event->GetId();
    Frames(2);
    EXPECT_EQ(event->GetStateIndex(), EventProperties::kStateComplete);
    EXPECT_TRUE(Saves().IsEventCompleted("Collection_Mini", event->GetId()));
    EXPECT_EQ(List().size(), 1u) << "held while its ended screen shows it";
    s_endedScreenEventId = 0;
    Frames(2);
    EXPECT_TRUE(List().empty());
    // All eight states in order, none skipped and none entered twice.
    EXPECT_EQ(walk, (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6, 7}));
    const std::string analytics = Analytics();
    EXPECT_NE(analytics.find("event_started"), std::string::npos) << analytics;
    EXPECT_NE(analytics.find("event_ended"), std::string::npos) << analytics;
    EXPECT_NE(analytics.find("Collection_Mini"), std::string::npos) << analytics;
}

TEST_F(EventServiceTest, PacksThatNeverArriveHoldTheEventWaitingAndAreQueuedAgain)
{
    // The list from SetUp has no dlc_event_wanted_pigs, so nothing can bring the pack this event
    // asks for.
    Serve("[" + Entry("Wanted_Pigs", 0, 20, 100, kGang) + "]");
    events->RefreshFromRemoteSettings();
    ShowMap();
    Frames(5);
    EXPECT_EQ(States(), (std::vector<int32_t>{EventProperties::kStateWaitForDLC}));
    EXPECT_TRUE(packs->IsPackQueued("dlc_other"));
    // Fails a pack the event does not name: while an event waits, the other enabled packs are
    // queued again as well.
    packs->Fail("dlc_other");
    Frames(1);
    EXPECT_TRUE(packs->IsPackQueued("dlc_other")) << "a failed pack is queued again";
    EXPECT_EQ(States(), (std::vector<int32_t>{EventProperties::kStateWaitForDLC}));
}

TEST_F(EventServiceTest, AssetPacksLoadBeforeTheEventGoesOnAndAMissingOneHoldsIt)
{
    SharedPtr<EventProperties> loads(new PackedEvent("Level_Blast", kNow + 20, kNow + 100));
    SharedPtr<EventProperties> fails(new PackedEvent("Furywing", kNow + 30, kNow + 100, {kMissingPack}));
    // The later event is added first, so the order checked below comes from the start times.
    events->AddEvent(fails.Get());
    events->AddEvent(loads.Get());
    EXPECT_EQ(List()[0], loads.Get()) << "added in start order";
    // AddEvent puts an event in the list but does not start it. A refresh does that for the events
    // it reads, and a case that adds by hand does it here.
    loads->SetState(EventProperties::kStateInitialise);
    fails->SetState(EventProperties::kStateInitialise);
    Frames(3);
    EXPECT_TRUE(IsPackLoaded(kBundlePack));
    // Both ran for the same three frames. Without a countdown time the first went on to Countdown
    // as soon as its pack was loaded, while the second is held by a pack that has no file.
    EXPECT_EQ(States(), (std::vector<int32_t>{EventProperties::kStateCountdown, EventProperties::kStateWaitForAssetLoad}));
}

TEST_F(EventServiceTest, AnEventEndingInsideALevelStaysActiveUntilTheLevelScreenGoes)
{
    SharedPtr<EventProperties> event(new PackedEvent("Level_Blast", kNow, kNow + 100));
    events->AddEvent(event.Get());
    event->SetState(EventProperties::kStateInitialise);
    ShowMap();
    // One second into the event, so with the map shown it becomes Active within these frames.
    now = kNow + 1;
    Frames(3);
    ASSERT_EQ(event->GetStateIndex(), EventProperties::kStateActive);
    ASSERT_NE(Hud::GetInstance().ShowScreen<StandInLevel>(), nullptr);
    // A hundred seconds past the end. The level screen alone keeps the event active, as the change
    // after ShowMap proves.
    now = kNow + 200;
    Frames(3);
    EXPECT_EQ(event->GetStateIndex(), EventProperties::kStateActive);
    ShowMap(); // back to the map: the level screen goes
    Frames(1);
    EXPECT_EQ(event->GetStateIndex(), EventProperties::kStateTimeOver);
}

TEST_F(EventServiceTest, WithoutTheMapOnShowTheCountdownAndAnEarlyCompletionWait)
{
    EventHooks::s_rewardScreenOpened = [](const Engine::String&) { return s_rewardScreenOpened; };
    s_rewardScreenOpened = false;
    // An empty pack list leaves nothing to load, so the map, the level and the reward screen are
    // the conditions left to test.
    SharedPtr<EarlyEvent> event(new EarlyEvent("Level_Blast", kNow + 50, kNow + 100, {}));
    events->AddEvent(event.Get());
    event->SetState(EventProperties::kStateInitialise);
    Frames(3);
    EXPECT_EQ(event->GetStateIndex(), EventProperties::kStateCountdown) << "the countdown starts at 0";
    Frames(2);
    EXPECT_EQ(event->GetStateIndex(), EventProperties::kStateCountdown) << "no map on show";
    ShowMap();
    Frames(1);
    ASSERT_EQ(event->GetStateIndex(), EventProperties::kStateActive) << "no countdown time: Active at once";
    // Running takes more than the Active state: the start at kNow + 50 must be reached as well.
    EXPECT_FALSE(events->IsEventRunning()) << "before its start";

    event->goalMet = true;
    Hud::GetInstance().ShowScreen<StandInLevel>();
    // The reward screen already counts as opened here, so the level is the one thing in the way.
    // Below it is turned round: the map is back, but the reward screen has not opened.
    s_rewardScreenOpened = true;
    Frames(2);
    EXPECT_EQ(event->GetStateIndex(), EventProperties::kStateActive) << "inside a level";
    ShowMap();
    s_rewardScreenOpened = false;
    Frames(2);
    EXPECT_EQ(event->GetStateIndex(), EventProperties::kStateActive) << "its reward screen has not opened";
    // Now both conditions hold, and the event completes although the clock still stands at kNow,
    // before its end at kNow + 100.
    s_rewardScreenOpened = true;
    Frames(1);
    EXPECT_EQ(event->GetStateIndex(), EventProperties::kStateComplete);
    EXPECT_TRUE(Saves().IsEventCompleted("Level_Blast", event->GetId()));
}

TEST_F(EventServiceTest, AnEventFirstSeenAfterItsEndOrOlderThanTheLastCompletesAtOnce)
{
    // Start and end are both past before the service sees the event for the first time.
    SharedPtr<EventProperties> ended(new PackedEvent("Level_Blast", kNow - 200, kNow - 100));
    watched = ended->GetId();
    walk = {};
    events->AddEvent(ended.Get());
    ended->SetState(EventProperties::kStateInitialise);
    Frames(1);
    // From state 2 it goes directly to 7, so it is never shown, counted down or made active.
    EXPECT_EQ(walk, (std::vector<int32_t>{0, 2, 7}));
    EXPECT_FALSE(IsPackLoaded(kBundlePack)) << "no assets for an event over before it was seen";
    Frames(1);
    EXPECT_TRUE(List().empty());

    SharedPtr<EventProperties> newer(new PackedEvent("Level_Blast", kNow + 50, kNow + 100, {}));
    // Raises the saved last id to kNow + 50. The next event starts at kNow + 10, so it is older
    // and was never started, though its own time is still ahead.
    Saves().UpdateLastEventId(newer.Get(), newer->GetId());
    SharedPtr<EventProperties> older(new PackedEvent("Furywing", kNow + 10, kNow + 100, {}));
    watched = older->GetId();
    walk = {};
    events->AddEvent(older.Get());
    older->SetState(EventProperties::kStateInitialise);
    Frames(2);
    // It passes through 3, unlike the ended event above, and completes before it could become
    // active.
    EXPECT_EQ(walk, (std::vector<int32_t>{0, 2, 3, 7}));
}

TEST_F(EventServiceTest, TheCurrentEventIsTheEarliestInPlayAndFlaggedEventsLeaveOneAFrame)
{
    // Added in the reverse order of their starts, which are 50, 10 and 0 seconds after kNow.
    SharedPtr<EventProperties> active(new PackedEvent("Level_Blast", kNow + 50, kNow + 100, {}));
    SharedPtr<EventProperties> countdown(new PackedEvent("Furywing", kNow + 10, kNow + 100, {}));
    SharedPtr<EventProperties> waiting(new PackedEvent("Guest_Bird", kNow, kNow + 100, {}));
    events->AddEvent(active.Get());
    events->AddEvent(countdown.Get());
    events->AddEvent(waiting.Get());
    active->SetState(EventProperties::kStateActive);
    countdown->SetState(EventProperties::kStateCountdown);
    waiting->SetState(EventProperties::kStateDLCReady);
    // The waiting event starts first, but in DLCReady it is not yet in play. Among the other two
    // the countdown starts at 10 and the active one at 50, so the countdown is the current event.
    EXPECT_EQ(events->GetCurrentEvent().Get(), countdown.Get());
    EXPECT_TRUE(events->IsCurrentEventInState(EventProperties::kStateCountdown));
    EXPECT_TRUE(events->HasEventInState(EventProperties::kStateActive));
    EXPECT_FALSE(events->HasEventInState(EventProperties::kStateTimeOver));
    EXPECT_FALSE(events->IsEventRunning()) << "the current event is not Active";
    EXPECT_EQ(events->FindEvent("Level_Blast").Get(), active.Get());

    // Two events are flagged at once, and an update removes one of them: first the waiting one,
    // which is earliest in the list, and the countdown one in the next frame.
    countdown->MarkForRemoval();
    waiting->MarkForRemoval();
    Frames(1);
    EXPECT_EQ(List(), (std::vector<EventProperties*>{countdown.Get(), active.Get()}));
    Frames(1);
    EXPECT_EQ(List(), (std::vector<EventProperties*>{active.Get()}));
    EXPECT_FALSE(events->IsEventRunning()) << "Active before its start";
    // The start second itself already counts as running.
    now = kNow + 50;
    EXPECT_TRUE(events->IsEventRunning("Level_Blast"));
}

TEST_F(EventServiceTest, TheOverviewIsDueADayAfterItWasSeenWhileTheEventLasts)
{
    SharedPtr<EventProperties> event(new PackedEvent("Collection_Mini", kNow - 100, kNow + 200000, {}));
    events->AddEvent(event.Get());
    event->SetState(EventProperties::kStateActive);
    EXPECT_FALSE(Saves().HasSeenOverviewSinceStart("Collection_Mini"));
    // The time of seeing is the service's time, kNow. The checks below count a day from there and
    // not from the event's start 100 seconds earlier.
    Saves().MarkOverviewSeen("Collection_Mini");
    EXPECT_TRUE(Saves().HasSeenOverviewSinceStart("Collection_Mini"));
    EXPECT_FALSE(Saves().HasSeenOverviewSinceStart("Level_Lifetime_Double_Points"));
    // One second short of a day. At 86400 exactly the overview is due again.
    now = kNow + 86399;
    EXPECT_FALSE(Saves().IsOverviewDue("Collection_Mini"));
    now = kNow + 86400;
    EXPECT_TRUE(Saves().IsOverviewDue("Collection_Mini"));
    EXPECT_FALSE(Saves().IsOverviewDue("Nope"));
    // More than two days after the overview was seen, so the day has long passed and the event's
    // end is what makes the answer false.
    now = kNow + 200000;
    EXPECT_FALSE(Saves().IsOverviewDue("Collection_Mini")) << "the event has ended";
}

TEST_F(EventServiceTest, ReleasingThePacksEmptiesTheListAndHoldersKeepTheirEvents)
{
    SharedPtr<EventProperties> held(new PackedEvent("Level_Blast", kNow, kNow + 100));
    events->AddEvent(held.Get());
    held->SetState(EventProperties::kStateActive);
    ASSERT_TRUE(LoadPack(kBundlePack));
    // Drops the list and the packs together, but does not touch the state of an event that someone
    // still holds.
    events->ReleaseEventAssetPacks();
    EXPECT_TRUE(List().empty());
    EXPECT_FALSE(IsPackLoaded(kBundlePack));
    EXPECT_EQ(held->GetStateIndex(), EventProperties::kStateActive) << "a holder's event stays whole";
}


TEST_F(EventServiceTest, AnInstalledPackTheEventNamesIsEnabledSoItIsMounted)
{
    // With these hooks the tower's asset pack counts as loaded, so its content pack is the one
    // thing that could hold it back.
    EventHooks::s_loadResourcePack = [](int32_t) { return true; };
    EventHooks::s_isResourcePackLoaded = [](int32_t) { return true; };
    // The bundle ships the tower's pack: it is installed at start, but not enabled.
    packs->Install("dlc_event_challenge_tower");
    // Makes sure that installing did not enable the pack, or the check below would pass without
    // the event having done anything.
    ASSERT_FALSE(packs->GetPack("dlc_event_challenge_tower")->m_enabled);
    Serve("[" + Entry("Challenge_Tower", 10, 20, 100, R"(, "challenge_id": 4321)") + "]");
    events->RefreshFromRemoteSettings();
    ASSERT_EQ(List().size(), 1u);
    const SharedPtr<EventProperties> event(List()[0]);
    ShowMap();
    Frames(3);
    EXPECT_TRUE(packs->GetPack("dlc_event_challenge_tower")->m_enabled);
    // A lower bound, because the case needs no more than that the event got past waiting for its
    // content pack. How far it goes after that is left open.
    EXPECT_GE(event->GetStateIndex(), EventProperties::kStateWaitForAssetLoad);
}
} // namespace
} // namespace Kelvane::Fizzgrove
