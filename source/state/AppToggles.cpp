/*
 * Holds the one set of application switches and fills it from the settings' JSON, giving each
 * switch its own default when it is absent.
 */
#include "source/state/AppToggles.h"

#include <json/value.h>

namespace Kelvane::Fizzgrove {

namespace {

bool ReadSwitch(const Json::Value& _toggles, const char* _name, bool _absent)
{
    // JsonCpp rejects a lookup by name on a value that is neither an object nor null.
    if (!_toggles.isObject())
        return _absent;
    // A missing name yields a null value, which is no boolean, so it takes the default too.
    const Json::Value& value = _toggles[_name];
    return value.isBool() ? value.asBool() : _absent;
}

} // namespace

AppToggles& GetAppToggles()
{
    static AppToggles s_toggles;
    return s_toggles;
}

void ReadAppToggles(const Json::Value& _toggles)
{
    // Each switch is written on every read, so one missing from newer settings returns to its
    // default.
    AppToggles& toggles = GetAppToggles();
    toggles.spinePeeplet = ReadSwitch(_toggles, "spinePeeplet", false);
    toggles.showSpineBirds = ReadSwitch(_toggles, "show_spine_birds", true);
    toggles.brindle = ReadSwitch(_toggles, "brindle", false);
    toggles.localGuestBirds = ReadSwitch(_toggles, "localGuestBirds", false);
    toggles.gdpr = ReadSwitch(_toggles, "GDPR", true);
    toggles.facebookInformationPopup = ReadSwitch(_toggles, "facebookInformationPopup", true);
}

} // namespace Kelvane::Fizzgrove
