#include "source/application/GameGlobals.h"

#include "engine/Drawers/TextureDrawer.h"
#include "engine/Serialisation/AssetManager.h"
#include "source/game/effects/ParticleEffectLibrary.h"
#include "source/gui/LayoutScale.h"

namespace Kelvane::Fizzgrove {

namespace {

GameGlobals s_globals;

} // namespace

const GameGlobals& GetGameGlobals()
{
    return s_globals;
}

void SetUpGameGlobals(uint32_t _screenWidth, uint32_t _screenHeight)
{
    const float halfScale = float(Engine::AssetManager::GetAssetScale()) / 2.0f;
    s_globals.pixelsPerUnit = halfScale;
    Engine::TextureDrawer::SetPixelsPerUnit(halfScale);
    ParticleEffectLibrary::SetParticleScale(halfScale);
    LayoutScales& scales = GetLayoutScales();
    scales.Compute(float(_screenWidth), float(_screenHeight), float(Engine::AssetManager::GetAssetScale()));
    LayoutScale = scales.tallScale;
    s_globals.uiScale = LayoutScale;
    s_globals.horizontalMargin = float(scales.tallMarginX);
}

} // namespace Kelvane::Fizzgrove
