#include "source/application/GameGlobals.h"

#include "engine/Drawers/TextureDrawer.h"
#include "engine/Serialisation/AssetManager.h"
#include "source/game/effects/ParticleEffectLibrary.h"
#include "source/gui/GUIScreen.h"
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
    const float width = float(_screenWidth);
    const float height = float(_screenHeight);
    LayoutScale = GUIScreen::LayoutScale(width, height);
    s_globals.uiScale = LayoutScale;
    s_globals.horizontalMargin = GUIScreen::LayoutOffset(width, height).x;
}

} // namespace Kelvane::Fizzgrove
