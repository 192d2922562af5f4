#include "source/game/tests/GameRulesRig.h"

#include "source/game/PuzzleBoardManager.h"
#include "source/game/actors/ActorShot.h"
#include "source/game/actors/EntityManager.h"

#include <cstdio>
#include <string>

namespace Kelvane::Fizzgrove::Testing {

Game& GameRulesRig::Play(int32_t _number, bool _endless)
{
    char name[16];
    std::snprintf(name, sizeof(name), "level_%04d", _number);
    m_details = LoadDetails(name, _number);
    m_details.isInfiniteLevel = _endless;
    Game& game = Start(m_details);
    // The first frame runs no state; the second passes from the start to play.
    Run(16, 2);
    // The launcher queue filled as the level start's refill leaves it.
    game.GetBoardManager()->FillQueue(false);
    EXPECT_EQ(game.GetCurrentStateId(), Game::kStatePlaying) << name;
    return game;
}

size_t GameRulesRig::ShotActors() const
{
    size_t shots = 0;
    for (IActor* actor : m_game->m_actors->GetEntities())
        if (dynamic_cast<ActorShot*>(actor) != nullptr)
            ++shots;
    return shots;
}

} // namespace Kelvane::Fizzgrove::Testing
