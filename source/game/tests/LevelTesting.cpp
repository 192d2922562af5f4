#include "source/game/tests/LevelTesting.h"

#include "source/map/model/WorldDataModel.h"
#include "source/maphud/Hud.h"

#include "assets/tests/BundleApplication.h"
#include "assets/tests/BundleTesting.h"
#include "engine/Application/Application.h"
#include "engine/Audio/SoundChannels.h"
#include "engine/Core/Random.h"
#include "engine/IO/PlatformFile.h"
#include "platform/audio/tests/WaveOutput.h"
#include "source/SpecialEvent/EventService.h"
#include "source/SpecialEvent/LocalEventService.h"
#include "source/SpecialEvent/tests/LocalEventTesting.h"
#include "source/audio/AudioManager.h"
#include "source/infinite_level/InfiniteLevelManager.h"
#include "source/map/ProgressLogic.h"
#include "source/network/Analytics/ClientSideAnalytics.h"
#include "source/game/InteractiveTutorialManager.h"

#include <json/json.h>

#include <filesystem>
#include <fstream>

namespace Kelvane::Fizzgrove::Testing {

namespace {

// rand's own seed before any call to srand.
constexpr uint32_t kLevelTestSeed = 1;
// Relative to the source tree, where the tests run.
constexpr const char* kTestLevels = "testdata/levels/map_base";

std::filesystem::path AnalyticsLog()
{
    return std::string(Engine::Platform::File::GetCachesPath().CStr()) + ClientSideAnalytics::kEventLogFile;
}

template <typename T>
void AddComponentOnce()
{
    Engine::Application* application = Content::Testing::TestApplication();
    if (application->GetComponent<T>() == nullptr)
        application->AddComponent(new T());
}

} // namespace

void LevelTest::SetUpTestSuite()
{
    AudioKit::Tests::UseWaveOutput();
    ASSERT_NE(Content::Testing::BundleAssets(), nullptr);
    for (const char* pack : {"Bird_Karro", "Bird_Thudo", "Bird_Quilla", "Bird_Flitz", "Bird_Ovelia", "GuestDromund", "Pigs_Classic",
                             "Objective_ClearTop", "Objective_Timed", "Objective_Pigs", "Objective_Boss",
                             "Objective_Critters", "Objective_Rotation", "Background_Jungle", "LocalEvent_DoubleScore"})
        Content::Testing::LoadBundlePack(pack);
    AddComponentOnce<EventService>();
    Testing::UseLocalEvents(*Content::Testing::TestApplication());
    AddComponentOnce<InfiniteLevelManager>();
    // The level files are searched for in the documents before the bundle.
    const auto options = std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing;
    std::filesystem::copy(Content::Testing::BundlePath("locale/EN/world"), Content::Testing::DocumentsPath("world"),
                          options);
    // The tests' own levels, which the bundle does not ship.
    std::filesystem::copy(kTestLevels, Content::Testing::DocumentsPath("world/map_base/levels"), options);
}

void LevelTest::SetUp()
{
    // The level's draws (pack colours, a rock's jumps) come from rand: each case starts it
    // where a fresh program does, so a case draws the same alone, shuffled or in a shard.
    Engine::SeedRandom(kLevelTestSeed);
    // The cases play the first level as any level: its pull-back hint would hold their play.
    InteractiveTutorialManager::s_enabled = false;
    std::filesystem::remove(AnalyticsLog());
}

void LevelTest::TearDown()
{
    m_game.reset();
    Hud::GetInstance().Reset();
    EventService::Find()->RemoveAllEvents();
    EventService::Find()->SetSaveData(nullptr);
    Game::SetWantedPigLevel(false);
    // A level saves the profile as soon as its result is decided: the next case starts new.
    RemoveSaves();
    // A level's sounds play on in real time after it goes: the next case starts on quiet channels.
    for (int channel = 0; channel < SoundChannels::kChannelCount; ++channel)
        SoundChannels::StopChannel(channel);
}

MapDescriptionLevelDetails LevelTest::LoadDetails(const std::string& _file, int32_t _number)
{
    MapDescriptionLevelDetails details;
    EXPECT_TRUE(details.LoadLevel(_number, "map_base", _file)) << _file;
    return details;
}

Game& LevelTest::Start(const MapDescriptionLevelDetails& _details, int32_t _mapId)
{
    m_game.reset();
    m_level = std::make_unique<MapDescriptionLevel>(_mapId, uint32_t(_details.levelNumber), nullptr);
    m_screen->SetLevel(m_level.get(), _details);
    const int16_t rows = int16_t(_details.puzzleHeight + (_details.gameObjective == 5 ? 6 : 4));
    const int16_t grid[2] = {13, rows};
    m_game = std::make_unique<Game>(Content::Testing::BundleAssets(), grid, Engine::Vec2(640.0f, 1040.0f),
                                    m_level.get(), _details, m_screen.Get());
    m_game->Setup();
    return *m_game;
}

void LevelTest::RemoveSaves()
{
    for (const char* file : {"localplayer.enc", "localplayer.enc.bak"})
        std::filesystem::remove(Content::Testing::DocumentsPath(file));
    ProgressLogic::GetInstance().ResetPlayer();
}

void LevelTest::Run(uint32_t _stepMs, uint32_t _frames)
{
    for (uint32_t frame = 0; frame < _frames; ++frame)
        m_game->Update(_stepMs);
}

void LevelTest::PlayIntro()
{
    ASSERT_TRUE(PlayThroughIntro(*m_game, [this] { m_game->Update(16); }));
}

std::vector<LevelTest::Event> LevelTest::AnalyticsEvents()
{
    std::vector<Event> events;
    std::ifstream file(AnalyticsLog());
    std::string line;
    while (std::getline(file, line)) {
        Json::Value event;
        EXPECT_TRUE(Json::Reader().parse(line, event)) << line;
        auto& parameters = events.emplace_back(event["name"].asString(), Parameters()).second;
        for (const Json::Value& pair : event["parameters"])
            parameters.emplace_back(pair[0].asString(), pair[1].asString());
    }
    return events;
}

uint32_t CountChildrenNamed(const Engine::Node& _parent, const char* _name)
{
    uint32_t count = 0;
    for (Engine::Node* child = _parent.GetFirstChild(); child != nullptr; child = child->GetNextSibling())
        count += child->GetName() == Engine::String(_name) ? 1 : 0;
    return count;
}

} // namespace Kelvane::Fizzgrove::Testing
