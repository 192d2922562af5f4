#pragma once
#include "engine/Core/String.h"

namespace Kelvane::Fizzgrove {

class ImageFileIcon;

// The login wallpaper behind the landing and title screens: of the three shipped
// pictures, the one whose aspect is nearest the screen's.
struct LoginWallpaper {
    // "Login/wp/576x1152.webp", "Login/wp/576x1024.webp" or "Login/wp/768x1024.webp"
    // for a screen of _width x _height pixels; ties go to the later choice.
    static const char* ChooseFile(float _width, float _height);
    // The picture for this screen at the device's scale, covering the whole screen
    // (one unit over on each side) around the centre of the 640 x 960 design.
    static ImageFileIcon* Create();
};

} // namespace Kelvane::Fizzgrove
