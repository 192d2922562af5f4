// Events as the backend's configuration document announces them: a collection event's content
// pack comes from the content server, its countdown runs on the map's event button, and that
// button opens its hub, drawn with its progress; the document a plain run's backend serves
// starts the local guest-bird event once the birds' packs are in.
#include "crosslane/ServiceManager.h"
#include "engine/Core/Time.h"
#include "engine/Graphics/GLRenderer.h"
#include "source/SpecialEvent/EventProperties.h"
#include "source/SpecialEvent/EventSaveDataService.h"
#include "source/SpecialEvent/EventService.h"
#include "source/SpecialEvent/LocalGuestBirdManager.h"
#include "source/TQNUsers/TQNPlayer.h"
#include "source/application/tests/FramePixels.h"
#include "source/application/tests/OnlineApplicationFixture.h"
#include "source/application/tests/ScreenFaults.h"
#include "source/game/base/GameHelper.h"
#include "source/gui/Button.h"
#include "source/gui/Dialog.h"
#include "source/gui/Scene.h"
#include "source/gui/TextLabel.h"
#include "source/map/model/DLCManager.h"
#include "source/map/model/GameDownloader.h"
#include "source/maphud/Hud.h"
#include "source/screens/EventHub/EventHubScreenMVC.h"
#include "source/screens/EventHubScreen.h"
#include "source/screens/GuestBird/GuestBirdInfoScreen.h"
#include "source/screens/Map/MapScreen.h"
#include "source/tutorials/TutorialScreens.h"
#include "source/state/AppToggles.h"

#include <gtest/gtest.h>
#include <json/json.h>

#include <fstream>
#include <string>

namespace Kelvane::Fizzgrove {
namespace {

const char* const kEventDocumentPath = "/_control/configmaster/app";
constexpr int32_t kLnyArtPack = 277;
constexpr uint32_t kPeeplets = 9;

class EventHubOnlineTest : public Testing::OnlineApplicationTest {
protected:
    void TearDown() override
    {
        backend().client()->Delete(kEventDocumentPath);
        GetAppToggles().localGuestBirds = false;
        Testing::OnlineApplicationTest::TearDown();
    }
    // The game started against the backend serving _document as its configuration and entered
    // from the title, as a player does: before it the landing screen would still put the title
    // over the map once the settings arrive.
    void EnterTheGameWith(const std::string& _document)
    {
        ASSERT_TRUE(backend().client()->Put(kEventDocumentPath, _document, "application/json"));
        // The game's window sets the graphics up afresh over the headless view, whichever test
        // ran before: the screen is the view's size, so a frame can be read back.
        Engine::Platform::ShutdownGraphics();
        Start();
        ASSERT_TRUE(EnterGameFromTitle());
    }
    // The game against the backend serving the shipped configuration document and the guest
    // birds' packs, entered from the title, until the local guest-bird event runs.
    void StartWithTheShippedDocument()
    {
        ASSERT_TRUE(backend().clearAssets());
        ASSERT_TRUE(Testing::PutMapAreas(backend()));
        for (const char* bird : {"skeen", "yselde", "orchel", "pimo", "peeplets", "zephra", "lindra", "tammel",
                                 "halloween_karro", "super_karro", "christmas_karro"}) {
            const Testing::ReleaseArchive pack((std::string("dlc_guest_") + bird + ".dz").c_str());
            ASSERT_TRUE(backend().putAsset(pack.fileName, pack.bytes)) << bird;
        }
        std::ifstream shipped(std::string(KELVANE_BACKEND_DIR) + "configuration.json");
        Json::Value document;
        ASSERT_TRUE(Json::Reader().parse(shipped, document));
        // The privacy screens would stand before the title.
        document["toggles"]["GDPR"] = false;
        ASSERT_NO_FATAL_FAILURE(EnterTheGameWith(Json::FastWriter().write(document)));

        auto* downloader = Crosslane_Legacy::ServiceManager::GetInstance()->GetService<GameDownloader>();
        LocalGuestBirdManager* manager = LocalGuestBirdManager::Find();
        ASSERT_NE(manager, nullptr);
        ASSERT_TRUE(Frames([&] {
            if (downloader->HasPendingInstalls())
                downloader->InstallPending(0);
            return manager->GetState() == LocalGuestBirdManager::kStateRunning;
        })) << "stopped in state " << manager->GetState();
    }
};

TEST_F(EventHubOnlineTest, ACollectionEventOfTheRemoteSettingsOpensItsHubFromTheMap)
{
    ASSERT_TRUE(backend().clearAssets());
    ASSERT_TRUE(Testing::PutMapAreas(backend()));
    const Testing::ReleaseArchive pack("dlc_event_collect_the_eggs_LNY.dz");
    ASSERT_TRUE(backend().putAsset(pack.fileName, pack.bytes));
    const uint32_t now = uint32_t(Engine::Time::Now());
    const std::string event = R"({"event_type": "Collection_Mini", "event_name": "Eggs", "event_theme": "LNY",
        "countdown_timestamp_start": )" + std::to_string(now - 120) + R"(, "timestamp_start": )"
                              + std::to_string(now - 60) + R"(, "timestamp_end": )" + std::to_string(now + 7200)
                              + R"(, "reward_tiers": [{"rewardID": "gold", "rewardAmount": 50, "requirement": 10},
                                                       {"rewardID": "gem", "rewardAmount": 1, "requirement": 40}]})";
    ASSERT_NO_FATAL_FAILURE(
        EnterTheGameWith(R"({"updatedAt": 2, "toggles": {"GDPR": false}, "special_events": [)" + event + "]}"));
    Hud& hud = Hud::GetInstance();

    // The event's pack downloads and installs, its art loads, and it runs once the map shows.
    auto* downloader = Crosslane_Legacy::ServiceManager::GetInstance()->GetService<GameDownloader>();
    EventService* events = EventService::Find();
    ASSERT_TRUE(Frames([&] {
        if (downloader->HasPendingInstalls())
            downloader->InstallPending(0);
        const Engine::SharedPtr<EventProperties> current = events->GetCurrentEvent();
        return current && current->GetStateIndex() == EventProperties::kStateActive;
    })) << "the document's event runs";
    EXPECT_EQ(events->GetCurrentEvent()->GetEventType(), "Collection_Mini");
    EXPECT_TRUE(GameHelper::IsResourcePackLoaded(kLnyArtPack)) << "the theme's art";
    ProgressLogic::GetInstance().GetPlayer()->GetEventSaveDataService().AddCollectionProgress(12);

    // The map's event button opens the hub of the running event.
    Button* button = nullptr;
    ASSERT_TRUE(Frames([&] {
        button = hud.GetLayout() != nullptr
                     ? dynamic_cast<Button*>(hud.GetLayout()->FindDescendant("button_mini_event"))
                     : nullptr;
        return button != nullptr && button->IsVisible() && hud.CanShowScreen();
    }));
    button->m_clickSignal.Emit(button->GetName());
    EventHubScreen* hub = nullptr;
    ASSERT_TRUE(Frames([&] {
        hub = dynamic_cast<EventHubScreen*>(hud.GetTopScreen());
        return hub != nullptr && hub->IsLayoutBound() && hud.CanShowScreen();
    }));
    ASSERT_NE(hub->GetModel(), nullptr);
    auto* panel = dynamic_cast<Dialog*>(hub->GetLayout()->FindDescendant("collect_the_eggs"));
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(hub->GetModel()->m_panel, panel);
    auto* progress = dynamic_cast<TextLabel*>(panel->FindWidget("progress_text"));
    ASSERT_NE(progress, nullptr);
    EXPECT_EQ(std::string(progress->GetText().CStr()), "12/40");

    // Drawn: the dialog, the theme's picture and the panel's progress bar.
    EXPECT_TRUE(Testing::DrawnAt(*m_app, hub->GetLayout()->FindDescendant("main"), 320.0f, 520.0f)) << "the dialog";
    Engine::Node* picture = hub->GetLayout()->FindDescendant("image_event_image");
    EXPECT_TRUE(picture->IsVisible());
    EXPECT_TRUE(Testing::DrawnAt(*m_app, picture, 320.0f, 300.0f)) << "the theme's picture";
    EXPECT_TRUE(Testing::DrawnAt(*m_app, panel, 320.0f, 620.0f)) << "the progress bar";
}

TEST_F(EventHubOnlineTest, TheShippedDocumentRunsTheGuestBirdEventOnceItsPacksComeFromTheBackend)
{
    ASSERT_NO_FATAL_FAILURE(StartWithTheShippedDocument());
    LocalGuestBirdManager* manager = LocalGuestBirdManager::Find();
    auto* packs = Crosslane_Legacy::ServiceManager::GetInstance()->GetService<DLCManager>();
    EXPECT_TRUE(packs->IsPackIdInstalled("dlc_guest_peeplets")) << "downloaded from the backend";
    EXPECT_EQ(LocalGuestBirdManager::GetBirdOrders().front(), kPeeplets) << "the document's birds";
    EXPECT_GT(manager->GetEventEndTime(), 0u) << "the period's event runs";
    EXPECT_EQ(manager->GetRewardSlotCount(), 3u) << "the period's slots are drawn";
}

// The map's unlock popup of the shipped event: its OK opens the bird's information, drawn with
// only the packs the map has loaded, and the information's back returns to the map.
TEST_F(EventHubOnlineTest, TheGuestBirdUnlockPopupsOkOpensTheBirdsInformationAndItsBackReturnsToTheMap)
{
    ASSERT_NO_FATAL_FAILURE(StartWithTheShippedDocument());
    Hud& hud = Hud::GetInstance();
    // The map offers the running event when it next comes to the front: after the settings
    // menu the player opened over it, here.
    ASSERT_TRUE(Frames([&hud] { return Engine::IsInstanceOf<MapScreen>(hud.GetTopScreen()) && hud.CanShowScreen(); }));
    hud.ShowTabMenu("settings_button");
    ASSERT_TRUE(Frames([&hud] { return hud.IsPopupOpen() && hud.CanShowScreen(); }));
    hud.PopScreen(false);
    TutorialBase* unlock = nullptr;
    ASSERT_TRUE(Frames([&] {
        unlock = dynamic_cast<LocalGuestBirdUnlockTutorialScreen*>(hud.GetTopScreen());
        return unlock != nullptr && unlock->IsLayoutBound() && hud.CanShowScreen();
    })) << "the unlock popup over the map";
    Dialog* main = unlock->GetMainDialog();
    auto* ok = main != nullptr ? dynamic_cast<Button*>(main->FindWidget("ok_button")) : nullptr;
    ASSERT_NE(ok, nullptr);
    Testing::LogCapture capture;
    ok->m_clickSignal.Emit(ok->GetName());
    GuestBirdInfoScreen* info = nullptr;
    const bool shown = Frames([&] {
        info = dynamic_cast<GuestBirdInfoScreen*>(hud.GetTopScreen());
        return info != nullptr && info->IsLayoutBound() && info->IsTransitionDone() && hud.CanShowScreen();
    });
    if (shown)
        m_app->Render();
    const std::string log = capture.Stop();
    ASSERT_TRUE(shown) << "the bird's information in the popup's place";
    EXPECT_EQ(Testing::MissingPictures(log), "");
    // Its back, once the panel has been revealed, returns to the map.
    auto* back = dynamic_cast<Button*>(info->GetLayout()->FindDescendant("button_back"));
    ASSERT_NE(back, nullptr);
    ASSERT_TRUE(Frames([&] { return back->IsActive() && hud.CanShowScreen(); }));
    back->m_clickSignal.Emit(back->GetName());
    EXPECT_TRUE(Frames([&hud] { return Engine::IsInstanceOf<MapScreen>(hud.GetTopScreen()) && hud.CanShowScreen(); }));
}

} // namespace
} // namespace Kelvane::Fizzgrove
