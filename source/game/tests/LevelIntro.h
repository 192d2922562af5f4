#pragma once
#include <functional>

namespace Kelvane::Fizzgrove {
class Game;
}

namespace Kelvane::Fizzgrove::Testing {

// Runs _frame until the level's intro has handed over to play, each panel the
// information panel plays ended at once; false when play never came.
bool PlayThroughIntro(Game& _game, const std::function<void()>& _frame);

} // namespace Kelvane::Fizzgrove::Testing
