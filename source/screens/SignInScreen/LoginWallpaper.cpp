/*
 * Chooses the login picture whose aspect lies nearest the screen's and builds an icon that fills
 * the screen with it; Create measures the screen and leaves the choice to ChooseFile.
 */
#include "source/screens/SignInScreen/LoginWallpaper.h"

#include "engine/Core/Platform.h"
#include "source/game/base/GameHelper.h"
#include "source/gui/GUIScreen.h"
#include "source/gui/ImageFileIcon.h"

#include <cmath>

namespace Kelvane::Fizzgrove {

namespace {

constexpr float kTallAspect = 0.5f;
constexpr float kWideAspect = 0.5625f;
constexpr float kSquareAspect = 0.75f;
const Engine::Vec2 kWallpaperCentre{320.0f, 480.0f};

} // namespace

const char* LoginWallpaper::ChooseFile(float _width, float _height)
{
    const float aspect = _width / _height;
    // A 1170 x 2532 screen has the aspect 0.462: 0.10 from wide, 0.29 from square and 0.04 from
    // tall, so it gets 576x1152.
    const float toWide = std::fabs(aspect - kWideAspect);
    if (toWide < std::fabs(aspect - kSquareAspect))
        return std::fabs(aspect - kTallAspect) < toWide ? "Login/wp/576x1152.webp" : "Login/wp/576x1024.webp";
    return "Login/wp/768x1024.webp";
}

ImageFileIcon* LoginWallpaper::Create()
{
    const float width = float(Engine::GetScreenWidth());
    const float height = float(Engine::GetScreenHeight());
    const float scale = GUIScreen::LayoutScale(width, height);
    auto* picture = new ImageFileIcon();
    picture->SetFile(GameHelper::GetScaledImagePath(ChooseFile(width, height)), true, 0);
    // Dividing by the scale turns pixels into layout units; the added 1 reaches half a unit past
    // each edge.
    const float halfWidth = (width / scale + 1.0f) / 2.0f;
    const float halfHeight = (height / scale + 1.0f) / 2.0f;
    picture->SetExtents(Engine::Rect{-halfWidth, -halfHeight, halfWidth, halfHeight});
    picture->SetPosition(kWallpaperCentre);
    return picture;
}

} // namespace Kelvane::Fizzgrove
