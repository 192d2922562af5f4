/*
 * Checks the device facts, the random UUID texts and the installation id kept in the registry.
 * Installation id tests move the app data path to a temporary folder and put the old path back at
 * the end, because that path is shared by the whole process.
 */
#include "tarnel/modules/io/StorageRoots.h"
#include "tarnel/modules/io/tests/TempFolder.h"
#include "tarnel/modules/pf/DeviceInfo.h"
#include "tarnel/modules/pf/InstallationId.h"
#include "tarnel/modules/pf/UUID.h"
#include "tarnel/modules/util/RegistryAccessor.h"

#include <gtest/gtest.h>
#include <set>

namespace {

TEST(DeviceInfo, AnswersFromTheKernelTheSameEveryTime)
{
    pf::DeviceInfo info;
    EXPECT_EQ(info.getSystemName(), "Linux");
    // A second object must agree with the first, so the answer does not depend on the instance.
    EXPECT_EQ(info.getSystemName(), pf::DeviceInfo().getSystemName());
    EXPECT_FALSE(info.getSystemVersion().empty());
    EXPECT_FALSE(info.getDeviceModel().empty());
    EXPECT_EQ(info.getManufacturer(), info.getManufacturer());
    EXPECT_FALSE(info.getManufacturer().empty());
}

TEST(DeviceInfo, ScreenDpiIsTheScaleTimes160Truncated)
{
    // The last case tells truncation from rounding: 1.999 * 160 = 319.84, which gives 319 and not
    // 320.
    const std::pair<double, int32_t> cases[] = {{1.0, 160}, {2.0, 320}, {3.0, 480}, {1.999, 319}};
    for (const auto& [scale, dpi] : cases) {
        pf::DeviceInfo::setScreenScale(scale);
        EXPECT_EQ(pf::DeviceInfo().getScreenDpi(), dpi) << scale;
    }
    // The scale is static and would otherwise stay at 1.999 for later tests.
    pf::DeviceInfo::setScreenScale(1.0);
}

TEST(UUID, MakesDistinctUpperCaseVersionFourTexts)
{
    pf::UUID maker;
    std::set<std::string> seen;
    for (int i = 0; i < 50; ++i) {
        std::string text = maker.toString();
        ASSERT_EQ(text.size(), 36u);
        for (std::size_t position = 0; position < text.size(); ++position) {
            // Groups of 8, 4, 4, 4 and 12 digits put the hyphens at 8, 8 + 5 = 13, 18 and 23.
            if (position == 8 || position == 13 || position == 18 || position == 23)
                EXPECT_EQ(text[position], '-');
            else
                EXPECT_TRUE(std::isdigit(text[position]) || (text[position] >= 'A' && text[position] <= 'F')) << text;
        }
        // The first digit of the third group is the version.
        EXPECT_EQ(text[14], '4');
        seen.insert(text);
    }
    // A set drops duplicates, so a repeated text would leave fewer than 50.
    EXPECT_EQ(seen.size(), 50u);
}

TEST(InstallationId, IsKeptInTheRegistryUntilItsFileGoes)
{
    const std::string previousAppData = io::getAppDataPathCopy();
    TempFolder folder;
    io::setAppDataPath(folder.path());
    std::string first = net::getInstallationId();
    EXPECT_EQ(first.size(), 36u);
    EXPECT_EQ(net::getInstallationId(), first);
    // Removing the file must lose the id, which shows that no copy in memory outlives it; the next
    // id is then kept in turn.
    io::BasicFileSystem::remove(folder / "tarnel.registry");
    std::string second = net::getInstallationId();
    EXPECT_NE(second, first);
    EXPECT_EQ(net::getInstallationId(), second);
    io::setAppDataPath(previousAppData);
}

TEST(InstallationId, StaysTheSameWhileTheRegistryCannotBeRead)
{
    const std::string previousAppData = io::getAppDataPathCopy();
    TempFolder folder;
    io::setAppDataPath(folder.path());
    // A directory under the registry's name cannot be read as a file, yet both calls must give the
    // same id.
    io::BasicFileSystem::createDirectory(folder / "tarnel.registry", false);
    const std::string id = net::getInstallationId();
    EXPECT_EQ(net::getInstallationId(), id);
    io::setAppDataPath(previousAppData);
}

TEST(InstallationId, DamagedRegistryMembersAreReplaced)
{
    const std::string previousAppData = io::getAppDataPathCopy();
    TempFolder folder;
    io::setAppDataPath(folder.path());
    // Damage at three depths: the root is not an object, the "tarnel" member is text, and the id
    // itself is a number.
    for (const char* stored : {"[1]", "{\"tarnel\":\"text\"}", "{\"tarnel\":{\"installationID\":5}}"}) {
        {
            // The block ends the accessor's life before getInstallationId goes to the registry
            // itself.
            util::RegistryAccessor accessor;
            util::RegistryAccessor::getRegistry() = util::JSON::parse(stored);
        }
        std::string id = net::getInstallationId();
        EXPECT_EQ(id.size(), 36u) << stored;
        // The second call shows that the replacement was stored, not just returned.
        EXPECT_EQ(net::getInstallationId(), id) << stored;
    }
    io::setAppDataPath(previousAppData);
}

} // namespace
