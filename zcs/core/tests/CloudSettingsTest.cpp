/*
 * Checks that CloudSettings keeps its values as string members of the registry's "cloud" object
 * and how it treats members of other types. The fixture points the application data path at a
 * temporary folder, and tests look at the registry directly through a RegistryAccessor to compare
 * it with what CloudSettings answers.
 */
#include "tarnel/modules/io/StorageRoots.h"
#include "tarnel/modules/io/tests/TempFolder.h"
#include "tarnel/modules/util/RegistryAccessor.h"
#include "zcs/core/CloudSettings.h"

#include <gtest/gtest.h>

namespace {

using util::JSON;
using util::RegistryAccessor;
using zcs::core::CloudSettings;

class CloudSettingsTest : public ::testing::Test {
protected:
    // The old path is saved in the initialiser list, before the body replaces it.
    CloudSettingsTest() : m_previousPath(io::getAppDataPathCopy())
    {
        io::setAppDataPath(m_folder.path());
        RegistryAccessor::setFileKey(std::vector<uint8_t>(32, 0x42));
    }
    ~CloudSettingsTest() override
    {
        {
            // The registry is static and outlives the test, so its "cloud" object is removed for
            // the next one.
            RegistryAccessor accessor;
            RegistryAccessor::getRegistry().erase("cloud");
        }
        io::setAppDataPath(m_previousPath); // the program's folder, not the working directory
    }

    static JSON registryCopy()
    {
        // The copy is returned by value, so it can be examined after the accessor is gone.
        RegistryAccessor accessor;
        return RegistryAccessor::getRegistry();
    }

    std::string m_previousPath;
    TempFolder m_folder;
};

TEST_F(CloudSettingsTest, ValuesLiveAsStringsInTheCloudObject)
{
    EXPECT_EQ(CloudSettings::get("token"), "");
    CloudSettings::set("token", "abc");
    CloudSettings::set("token", "def");
    CloudSettings::set("other", "");
    EXPECT_EQ(CloudSettings::get("token"), "def");
    // The second set replaced "abc", and an empty value is stored as a member rather than removing
    // it.
    EXPECT_EQ(registryCopy()["cloud"].toString(), R"({"other":"","token":"def"})");

    // The file holds them: a fresh load reads them back.
    RegistryAccessor::readRegistryFromFile();
    EXPECT_EQ(CloudSettings::get("token"), "def");
    CloudSettings::remove("token");
    // Removing a name that was never set changes nothing and raises no error.
    CloudSettings::remove("never-set");
    EXPECT_EQ(CloudSettings::get("token"), "");
    EXPECT_EQ(registryCopy()["cloud"].toString(), R"({"other":""})");
}

TEST_F(CloudSettingsTest, MembersOfOtherTypesAreInvisibleAndKept)
{
    {
        RegistryAccessor accessor;
        RegistryAccessor::getRegistry()["cloud"]["count"] = JSON(util::detail::json_number::fromInteger(5));
    }
    EXPECT_EQ(CloudSettings::get("count"), "");
    // remove leaves the number in place, just as get answers as if it were not there.
    CloudSettings::remove("count");
    EXPECT_EQ(registryCopy()["cloud"].toString(), R"({"count":5})");

    {
        RegistryAccessor accessor;
        RegistryAccessor::getRegistry()["cloud"] = JSON("not an object");
    }
    EXPECT_EQ(CloudSettings::get("count"), "");
    CloudSettings::remove("count");
    // get and remove tolerate a "cloud" that is no object, but set has nowhere to store the value
    // and throws.
    EXPECT_THROW(CloudSettings::set("count", "1"), JSON::BadType);
}

} // namespace
