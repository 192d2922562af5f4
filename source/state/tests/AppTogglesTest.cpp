/*
 * Checks how the toggles JSON turns into the global AppToggles. Each row is parsed, read and
 * compared with the full set of expected switches, so a wrong default shows as well as a wrong
 * key. The toggles are global and stay as the last row left them.
 */
#include "source/state/AppToggles.h"
#include "testsupport/JsonTesting.h"

#include <json/value.h>

#include <gtest/gtest.h>

#include <string>

using namespace Kelvane::Fizzgrove;

namespace {

TEST(AppToggles, SwitchesReadAsBooleansWithTheirOwnDefaults)
{
    struct Case {
        const char* toggles;
        bool spinePeeplet;
        bool showSpineBirds;
        bool brindle;
        bool localGuestBirds;
        bool gdpr;
        bool information;
    };
    // Only real JSON booleans count: 1, 0, "true" and "false" leave the default, so the fourth row
    // expects the same as the empty object.
    const Case cases[] = {
        {"{}", false, true, false, false, true, true},
        {"null", false, true, false, false, true, true},
        {R"({"spinePeeplet": true, "show_spine_birds": false, "brindle": true, "localGuestBirds": true, "GDPR": false,
             "facebookInformationPopup": false})",
         true, false, true, true, false, false},
        {R"({"spinePeeplet": 1, "show_spine_birds": "false", "brindle": 1, "localGuestBirds": "true", "GDPR": 0,
             "facebookInformationPopup": 0})",
         false, true, false, false, true, true},
        {R"({"spinePeeplet": false, "show_spine_birds": true})", false, true, false, false, true, true},
    };
    for (const Case& c : cases) {
        // Every switch starts as the opposite of its expected value: for {} showSpineBirds starts
        // false and must come out true, so a switch the reader skips fails.
        GetAppToggles()
            = AppToggles{!c.spinePeeplet, !c.showSpineBirds, !c.brindle, !c.localGuestBirds, !c.gdpr, !c.information};
        ReadAppToggles(Testing::Parse(c.toggles));
        EXPECT_EQ(GetAppToggles().spinePeeplet, c.spinePeeplet) << c.toggles;
        EXPECT_EQ(GetAppToggles().showSpineBirds, c.showSpineBirds) << c.toggles;
        EXPECT_EQ(GetAppToggles().brindle, c.brindle) << c.toggles;
        EXPECT_EQ(GetAppToggles().localGuestBirds, c.localGuestBirds) << c.toggles;
        EXPECT_EQ(GetAppToggles().gdpr, c.gdpr) << c.toggles;
        EXPECT_EQ(GetAppToggles().facebookInformationPopup, c.information) << c.toggles;
    }
}

} // namespace
