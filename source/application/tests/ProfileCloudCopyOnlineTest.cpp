// The profile's cloud copy through the backend storage: stored after the saves of a
// signed-in player, fetched and merged when the same player signs in on another device.
#include "backend/FaultScripts.h"
#include "engine/IO/PlatformFile.h"
#include "source/TQNUsers/Save/SaveFile.h"
#include "source/TQNUsers/TQNPlayer.h"
#include "source/application/tests/SocialSignInFixture.h"
#include "source/map/ProgressLogic.h"
#include "source/state/LocalDataStore.h"
#include "tarnel/modules/util/RegistryAccessor.h"

#include <string>
#include <vector>

using namespace Kelvane;
using namespace Kelvane::Fizzgrove;

namespace {

struct CloudHeard : Crosslane_Legacy::SignalListener {
    void Stored() { ++stored; }
    int stored = 0;
};

class ProfileCloudCopyOnlineTest : public Testing::SocialSignInTest {
protected:
    // The device's settings outlive a test in this process: no case hands its device over to the next.
    void TearDown() override
    {
        LocalDataStore::GetInstance().SetDeviceProfileHandedOver(false);
        Testing::SocialSignInTest::TearDown();
    }
    // Signed in, with the sign-in's rounds of the cloud copy over.
    TQNPlayer& SignedIn()
    {
        Flow().SignIn();
        EXPECT_TRUE(SignedInAndSynchronised());
        return *ProgressLogic::GetInstance().GetPlayer();
    }
    // The device profile as a won first level leaves it, saved.
    static void WinFirstLevel(TQNPlayer& _device)
    {
        _device.GetWorldProgress().SetStars(1, 1, 3);
        _device.GetWorldProgress().SetLevelLocked(1, 2, false);
        ProgressLogic::GetInstance().SavePlayer();
    }
};

} // namespace

TEST_F(ProfileCloudCopyOnlineTest, ASecondDeviceSignedInAsThePlayerStartsWithTheFirstOnesProgress)
{
    LoginsAs({"eve", "eve"});
    Start();
    TQNPlayer& first = SignedIn();
    const std::string player = PlayerId();
    EXPECT_TRUE(first.IsConnectedToFacebook()) << "the first store brought the sign-in gold";

    // The first device plays; the store after its save fails once, and the next save's
    // round brings the progress to the backend.
    CloudHeard heard;
    first.onCloudStored.Connect({&heard, &CloudHeard::Stored});
    backend::Fault refused;
    refused.status = 500;
    refused.method = "POST";
    ASSERT_TRUE(backend().addFault("/storage/1.0/state", refused));
    first.AddTokens("test", 700, true);
    first.GetWorldProgress().SetStars(1, 1, 3);
    const int32_t gold = first.GetGold();
    ProgressLogic::GetInstance().SavePlayer();
    ASSERT_TRUE(Run([&] { return !first.IsCloudSyncPending(); }));
    EXPECT_EQ(heard.stored, 0) << "the refused store ends its round";
    ProgressLogic::GetInstance().SavePlayer();
    ASSERT_TRUE(Run([&] { return !first.IsCloudSyncPending(); }));
    EXPECT_EQ(heard.stored, 1);
    // Gold spent after that stays spent: the next round fetches the device's own copy.
    ASSERT_TRUE(first.SpendGold("test", "test", 100));
    ProgressLogic::GetInstance().SavePlayer();
    ASSERT_TRUE(Run([&] { return !first.IsCloudSyncPending(); }));
    EXPECT_EQ(heard.stored, 2);
    EXPECT_EQ(first.GetGold(), gold - 100);

    // A second device: its own documents, no session of its own yet.
    m_app.reset();
    ProgressLogic::GetInstance().ResetPlayer();
    Engine::Testing::TempFolders second;
    Testing::UseApplicationFolders(second);
    {
        ::util::RegistryAccessor accessor;
        ::util::RegistryAccessor::getRegistry().erase("IdentitySession");
    }
    Start();
    EXPECT_NE(PlayerId(), player) << "the device registered a player of its own";
    EXPECT_EQ(ProgressLogic::GetInstance().GetPlayer()->GetWorldProgress().GetStars(1, 1), 0u) << "before signing in";
    // This device's own play is not carried into a backend player it did not play as.
    ProgressLogic::GetInstance().GetPlayer()->GetWorldProgress().SetStars(1, 2, 2);
    ProgressLogic::GetInstance().SavePlayer();
    TQNPlayer& other = SignedIn();
    EXPECT_EQ(PlayerId(), player);
    EXPECT_EQ(other.GetGold(), gold - 100) << "the sign-in gold is not granted twice";
    EXPECT_EQ(other.GetWorldProgress().GetStars(1, 1), 3u);
    EXPECT_EQ(other.GetWorldProgress().GetStars(1, 2), 0u);
    EXPECT_TRUE(Engine::Platform::File::Exists(other.GetSaveFileName())) << "the merged profile is saved";
}

TEST_F(ProfileCloudCopyOnlineTest, ARoundStillRunningAtSignOutLeavesThePlayerSignedOut)
{
    LoginsAs({"fay"});
    Start();
    backend::Fault slow;
    slow.delayMs = 1500;
    slow.method = "GET";
    ASSERT_TRUE(backend().addFault("/storage/1.0/state", slow));
    Flow().SignIn();
    TQNPlayer* player = nullptr;
    ASSERT_TRUE(Run([&] {
        player = ProgressLogic::GetInstance().GetPlayer();
        return Flow().GetState() == SignInFlow::eSignIn_Syncing && player->IsCloudSyncPending();
    })) << "the sign-in's round asks for the cloud copy";
    Flow().Logout(true);
    ASSERT_EQ(Flow().GetState(), SignInFlow::eSignIn_SignedOut);
    // The round's answer, if it still comes, is the profile's alone.
    player->onCloudLoaded.Emit();
    EXPECT_EQ(Flow().GetState(), SignInFlow::eSignIn_SignedOut);
    player->onCloudLoadFailed.Emit(1);
    EXPECT_EQ(Flow().GetState(), SignInFlow::eSignIn_SignedOut);
}

// The social account joins the player this device played as: the progress made here, and the
// gold, are the signed-in player's, with the sign-in gold on top; the device's file stays.
TEST_F(ProfileCloudCopyOnlineTest, AFirstSignInOnTheDevicesPlayerKeepsWhatWasPlayedHere)
{
    LoginsAs({"gus"});
    Start();
    const std::string devicePlayer = PlayerId();
    TQNPlayer& device = *ProgressLogic::GetInstance().GetPlayer();
    device.AddTokens("test", 40, true);
    WinFirstLevel(device);
    const int32_t gold = device.GetGold();
    Json::Value deviceFile;
    ASSERT_TRUE(SaveFile::ReadEncryptedJson("localplayer.enc", deviceFile));

    TQNPlayer& online = SignedIn();
    ASSERT_EQ(PlayerId(), devicePlayer) << "the network was added to the device's player";
    EXPECT_EQ(online.GetKelvaneId(), Engine::String(devicePlayer.c_str()));
    EXPECT_EQ(online.GetWorldProgress().GetStars(1, 1), 3u);
    EXPECT_FALSE(online.GetWorldProgress().IsLevelLocked(1, 2));
    EXPECT_EQ(online.GetGold(), gold + 10);
    EXPECT_TRUE(Engine::Platform::File::Exists(online.GetSaveFileName()));
    // The device profile keeps what it held (the sign-in saves it first, so its clock fields move).
    Json::Value deviceFileAfter;
    ASSERT_TRUE(SaveFile::ReadEncryptedJson("localplayer.enc", deviceFileAfter));
    EXPECT_EQ(deviceFileAfter["worldProgress"], deviceFile["worldProgress"]);
    EXPECT_EQ(deviceFileAfter["gold"], deviceFile["gold"]);
    EXPECT_EQ(deviceFileAfter["tokenTransactions"], deviceFile["tokenTransactions"]);
    EXPECT_TRUE(LocalDataStore::GetInstance().WasDeviceProfileHandedOver());
}

// Once the device profile has gone to one account, another account's first sign-in on the
// device's player starts as before: the device's wallet is not handed out twice.
TEST_F(ProfileCloudCopyOnlineTest, ADeviceProfileHandedOverOnceStartsNoOtherAccount)
{
    LoginsAs({"ida"});
    Start();
    LocalDataStore::GetInstance().SetDeviceProfileHandedOver(true);
    TQNPlayer& device = *ProgressLogic::GetInstance().GetPlayer();
    device.AddTokens("test", 40, true);
    WinFirstLevel(device);

    TQNPlayer& online = SignedIn();
    EXPECT_EQ(online.GetWorldProgress().GetStars(1, 1), 0u);
    EXPECT_TRUE(online.GetWorldProgress().IsLevelLocked(1, 2));
    EXPECT_EQ(online.GetGold(), 10) << "the sign-in gold alone";
}

// A profile file of the device's player already there is the one loaded: nothing is carried over.
TEST_F(ProfileCloudCopyOnlineTest, ASignInOnTheDevicesPlayerWithItsOwnFileLoadsThatFile)
{
    LoginsAs({"hal"});
    Start();
    const std::string devicePlayer = PlayerId();
    TQNPlayer& device = *ProgressLogic::GetInstance().GetPlayer();
    ProgressLogic::GetInstance().SavePlayer();
    // The player's own file holds the profile before the first level was won.
    std::string before;
    ASSERT_TRUE(SaveFile::ReadEncryptedFile("localplayer.enc", before));
    ASSERT_TRUE(SaveFile::WriteEncryptedFile(("onlineplayer" + devicePlayer + ".enc").c_str(), before));
    WinFirstLevel(device);

    TQNPlayer& online = SignedIn();
    ASSERT_EQ(PlayerId(), devicePlayer);
    EXPECT_EQ(online.GetWorldProgress().GetStars(1, 1), 0u);
    EXPECT_TRUE(online.GetWorldProgress().IsLevelLocked(1, 2));
}
