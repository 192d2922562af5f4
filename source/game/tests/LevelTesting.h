#pragma once
#include "engine/Core/String.h"
#include "source/game/Game.h"
#include "source/game/tests/LevelIntro.h"
#include "source/game/MapDescriptionLevelDetails.h"
#include "source/map/model/WorldDataModel.h"
#include "source/game/GameScreen.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// Whole levels of the authored map played by the real Game over the built bundle.
namespace Kelvane::Fizzgrove::Testing {

// The music track the lost state asks for.
constexpr int32_t kLostMusic = 3;

// A test of one level: the bundle's packs, sounds and level files, the application's
// event and endless-level components, and a fresh profile, analytics log and seeded
// random streams per test.
class LevelTest : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    void SetUp() override;
    void TearDown() override;

    // The details of the authored file ("level_0004") as level _number; the test may change them.
    static MapDescriptionLevelDetails LoadDetails(const std::string& _file, int32_t _number);
    // Makes the Game for the details, as the screen's level of map _mapId, and sets it up.
    Game& Start(const MapDescriptionLevelDetails& _details, int32_t _mapId = kMainMapId);
    // _frames frames of _stepMs each.
    void Run(uint32_t _stepMs, uint32_t _frames);
    // Frames of 16 ms until the intro hands over to play.
    void PlayIntro();
    using Parameters = std::vector<std::pair<std::string, std::string>>;
    using Event = std::pair<std::string, Parameters>;
    // No saved profile: the next one the game asks for starts new.
    static void RemoveSaves();
    // The analytics events written since the test began: each name with its parameters.
    static std::vector<Event> AnalyticsEvents();

    std::unique_ptr<MapDescriptionLevel> m_level;
    Engine::SharedPtr<GameScreen> m_screen{new GameScreen()};
    std::unique_ptr<Game> m_game;
};

// _parent's direct children with that name.
uint32_t CountChildrenNamed(const Engine::Node& _parent, const char* _name);

} // namespace Kelvane::Fizzgrove::Testing
