/*
 * Derives the global drawing scales of sprites, particles and layout from the asset scale and the
 * screen size.
 */
#include "source/application/GameGlobals.h"

#include "engine/Drawers/TextureDrawer.h"
#include "engine/Serialisation/AssetManager.h"
#include "source/game/effects/ParticleEffectLibrary.h"
#include "source/gui/LayoutScale.h"

namespace Kelvane::Fizzgrove {

void SetUpGameGlobals(uint32_t _screenWidth, uint32_t _screenHeight)
{
    // An asset scale of 3 gives 1.5.
    const float halfScale = float(Engine::AssetManager::GetAssetScale()) / 2.0f;
    Engine::TextureDrawer::SetPixelsPerUnit(halfScale);
    ParticleEffectLibrary::SetParticleScale(halfScale);
    LayoutScales& scales = GetLayoutScales();
    scales.Compute(float(_screenWidth), float(_screenHeight), float(Engine::AssetManager::GetAssetScale()));
    // Taken after Compute, which works the scales out for the new size.
    LayoutScale = scales.tallScale;
}

} // namespace Kelvane::Fizzgrove
