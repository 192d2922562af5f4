/*
 * Checks the walk from the root of the remote settings down a list of keys. The settings come from
 * a service registered with the global manager, so the order matters: the case without a service
 * comes first, then the service is added and filled, and destroying the manager at the end clears
 * it for other tests.
 */
#include "source/state/RemoteSettingAt.h"

#include "crosslane/RemoteSettingsService.h"
#include "crosslane/ServiceManager.h"
#include "testsupport/JsonTesting.h"

#include <gtest/gtest.h>

#include <initializer_list>

using namespace Kelvane::Fizzgrove;
using Kelvane::Crosslane_Legacy::RemoteSettingsService;
using Kelvane::Crosslane_Legacy::ServiceManager;

TEST(RemoteSettingAt, WalksObjectKeysAndIsNullWhereThePathBreaks)
{
    EXPECT_TRUE(RemoteSettingAt({"game"}).isNull()) << "no service";

    auto* remote = new RemoteSettingsService("none.default", "none.dat");
    ServiceManager::GetInstance()->AddService(remote);
    // The entry in settingsList becomes the root, so paths start at game or flag.
    remote->ApplyABSettings(
        Testing::Parse(R"({"settingsList": [{"game": {"tags": {"fireball": 2}, "list": [1]}, "flag": true}]})"));
    struct Case {
        const char* name;
        std::initializer_list<const char*> path;
        const char* expected; // compact JSON; null for a null value
    };
    // A key asked of a value that is not an object must give null; jsoncpp's own operator[] fails
    // on an array asked for a text key.
    const Case cases[] = {
        {"the whole settings", {}, R"({"flag":true,"game":{"list":[1],"tags":{"fireball":2}}})"},
        {"a nested member", {"game", "tags", "fireball"}, "2"},
        {"a missing key", {"game", "none"}, nullptr},
        {"a missing key on the way", {"none", "tags"}, nullptr},
        {"a key into a number", {"flag", "x"}, nullptr},
        {"a key into an array", {"game", "list", "x"}, nullptr},
    };
    for (const Case& c : cases) {
        const Json::Value& value = RemoteSettingAt(c.path);
        if (c.expected == nullptr)
            EXPECT_TRUE(value.isNull()) << c.name;
        else
            EXPECT_EQ(Testing::Text(value), c.expected) << c.name;
    }
    ServiceManager::DestroyInstance();
}
