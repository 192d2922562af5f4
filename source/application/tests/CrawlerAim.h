#pragma once
// Aiming for the crawler: where to tap so that the launcher's shot lands beside the biggest group
// of its colour it can reach, or where it matches nothing, judged from the board model and the
// landing the aim line predicts. With it a crawl plays levels to their ends, won as well as lost.
#include "engine/Core/Vector.h"

#include <optional>
#include <random>

namespace Kelvane::Fizzgrove {
class Game;
}

namespace Kelvane::Fizzgrove::Testing {

// A tap inside the box (canvas pixels) that aims _game's launcher: with _toMatch at the landing
// with the most bubbles of the loaded colour joined to it, otherwise at one near none; the highest
// landing among equals either way, so that a lost level's bubbles keep its top full (the lowest
// let the top empty and won the level). Equals are drawn with _random. None when the
// level has no launcher or no aim reaches the board from the box.
std::optional<Engine::Vec2> AimedTap(Game& _game, bool _toMatch, std::mt19937& _random, float _minX, float _maxX,
                                     float _minY, float _maxY);

} // namespace Kelvane::Fizzgrove::Testing
