#pragma once
#include "engine/Core/Vector.h"

#include <cstdint>

namespace Kelvane::Engine {
class ParticleEffectSet;
}

namespace Kelvane::Fizzgrove {

class ParticleEffectLibrary;

// The level's background view. For now only its factory of the particle line
// that runs across the whole screen.
class LevelView {
public:
    // A "WholeScreen" set of the library's whole-screen description with the
    // texture, spawning along the line from _lineStart to _lineEnd (x and y
    // ranges around the set's position) and moving with the file's velocity
    // scaled by _velocityFactor, component by component. Unattached.
    static Engine::ParticleEffectSet* CreateWholeScreenEffect(const ParticleEffectLibrary* _library,
                                                              const Engine::Vec2& _size, uint32_t _textureId,
                                                              const Engine::Vec2& _lineStart,
                                                              const Engine::Vec2& _lineEnd,
                                                              const Engine::Vec2& _velocityFactor, float _value);
};

} // namespace Kelvane::Fizzgrove
