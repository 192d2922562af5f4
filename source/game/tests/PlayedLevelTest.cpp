#include "source/game/tests/PlayedLevelTest.h"

#include "source/game/hud/CollectionAnimationManager.h"

#include <cstdio>

namespace Kelvane::Fizzgrove::Testing {

Game& PlayedLevelTest::Play(int32_t _number, bool _endless)
{
    char name[16];
    std::snprintf(name, sizeof(name), "level_%04d", _number);
    m_rules.reset();
    m_details = LoadDetails(name, _number);
    m_details.isInfiniteLevel = _endless;
    Game& game = Start(m_details);
    PlayIntro();
    // The bird's first bubble is taken as arrived, before any frame of play.
    game.OnBubbleArrived();
    // The launcher queue filled as the started state's intro card does.
    game.RefillLauncher();
    EXPECT_EQ(game.GetCurrentStateId(), Game::kStatePlaying) << name;
    m_rules = std::make_unique<LevelRulesRig>(game);
    return game;
}

void PlayedLevelTest::LandFlights()
{
    CollectionAnimationManager& flights = *m_game->GetCollectionAnimations();
    // The longest flight takes under two seconds; the bound only guards a stuck one.
    for (int32_t step = 0; step < 1000 && flights.GetInFlightCount() > 0; ++step)
        flights.Update(16);
    EXPECT_EQ(flights.GetInFlightCount(), 0u);
}

} // namespace Kelvane::Fizzgrove::Testing
