#pragma once
#include "engine/Core/String.h"
#include "engine/Core/Vector.h"

#include <cstdint>

namespace Kelvane::Fizzgrove {

// What the screens show about a level's objective (its level file's gameObjective):
// the title, the level info screen's intro picture and its size, and the continue
// screens' objective icon. Objectives outside 0-5 get the blank title " ", the
// clear-bubbles picture and no icon.
namespace LevelObjectiveText {

// The title's localisation key; the blank " " for an unknown objective.
const char* GetTitleKey(int32_t _objective);
// The localised title of the level info and lose screens.
Engine::String GetTitle(int32_t _objective);
// The localised title of the continue screens (objective 5 reads differently there);
// the blank " " unlocalised for an unknown objective.
Engine::String GetTitleForContinue(int32_t _objective);
// The intro picture's path under images/.
const char* GetIntroImage(int32_t _objective);
// The intro picture's size in layout units.
Engine::Vec2 GetIntroImageSize(int32_t _objective);
// The continue screens' icon texture id; 0 (no icon) for an unknown objective.
uint32_t GetObjectiveIcon(int32_t _objective);

} // namespace LevelObjectiveText

} // namespace Kelvane::Fizzgrove
