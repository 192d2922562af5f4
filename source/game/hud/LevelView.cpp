#include "source/game/hud/LevelView.h"

#include "engine/Drawers/TextureDrawer.h"
#include "engine/Particles/ParticleEffectSet.h"
#include "source/game/effects/ParticleEffectLibrary.h"

namespace Kelvane::Fizzgrove {

Engine::ParticleEffectSet* LevelView::CreateWholeScreenEffect(const ParticleEffectLibrary* _library,
                                                              const Engine::Vec2& /*_size*/, uint32_t _textureId,
                                                              const Engine::Vec2& _lineStart,
                                                              const Engine::Vec2& _lineEnd,
                                                              const Engine::Vec2& _velocityFactor, float /*_value*/)
{
    Engine::ParticleEffectDesc desc = _library->GetDesc(ParticleEffectLibrary::eWholeScreen);
    // The set points up the screen: across it is perpendicular, along it parallel.
    desc.minDistanceFromSourcePerp = _lineStart.x;
    desc.maxDistanceFromSourcePerp = _lineEnd.x;
    desc.minDistanceFromSourceParal = _lineStart.y;
    desc.maxDistanceFromSourceParal = _lineEnd.y;
    desc.movementAdditional = Engine::Vec2(desc.movementAdditional.x * _velocityFactor.x,
                                           desc.movementAdditional.y * _velocityFactor.y);
    return new Engine::ParticleEffectSet("WholeScreen", ToParticlePoint(Engine::Vec2(0.0f, 0.0f)), desc, _textureId,
                                         desc.additive, Engine::Vec2(0.0f, -1.0f),
                                         Engine::TextureDrawer::GetUIScale());
}

} // namespace Kelvane::Fizzgrove
