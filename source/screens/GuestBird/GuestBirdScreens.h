#pragma once

namespace Kelvane::Fizzgrove {

// The guest bird's screens are made by name (the level end, the map, --screen): this keeps
// their classes in the program and lets the local guest-bird manager ask the info screen
// whether its panel is idle. The application calls it once as it starts.
void InstallGuestBirdScreens();

} // namespace Kelvane::Fizzgrove
