#pragma once

namespace Json {
class Value;
}

namespace Kelvane::Fizzgrove {

// The application's switches from the "toggles" section of the game settings.
struct AppToggles {
    // Peeplet bubbles may be drawn as skeletons.
    bool spinePeeplet = false;
    // Birds are drawn as skeletons where they have one; off, as timelines.
    bool showSpineBirds = true;
    // The challenge mode and the local guest-bird events may run.
    bool brindle = false;
    bool localGuestBirds = false;
    // The privacy screens are shown at launch.
    bool gdpr = true;
    // The social network's information screen comes before a social sign-in.
    bool facebookInformationPopup = true;
};

// The process-wide switches; the defaults until the settings are read.
AppToggles& GetAppToggles();
// Takes the switches from a "toggles" object: "spinePeeplet" is off unless it is true,
// "show_spine_birds", "GDPR" and "facebookInformationPopup" on unless false, "brindle" and "localGuestBirds" off
// unless true; anything but a boolean counts as absent.
void ReadAppToggles(const Json::Value& _toggles);

} // namespace Kelvane::Fizzgrove
