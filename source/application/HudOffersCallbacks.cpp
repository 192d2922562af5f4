/*
 * Decides whether the map HUD's offer, promotion and content buttons have something behind them,
 * and runs the actions they start. The answers are worked out on each call from services looked up
 * at that moment; a missing service counts as no, as zero or as nothing to do. Level limits come
 * from the remote settings through RemoteObject and RemoteInt and are compared with LevelReached.
 * Install has to run before the HUD can reach any of this through Hud::s_offers.
 */
#include "source/application/HudOffersCallbacks.h"

#include "crosslane/ConnectivityService.h"
#include "crosslane/Hivelet/HiveletAdsService.h"
#include "crosslane/RemoteSettingsService.h"
#include "crosslane/ServiceManager.h"
#include "engine/Core/Platform.h"
#include "engine/Drawers/TextureDrawer.h"
#include "source/SamsungOffer/SamsungOffer.h"
#include "source/SpecialEvent/EventService.h"
#include "source/TQNUsers/TQNPlayer.h"
#include "source/gui/Button.h"
#include "source/gui/Dialog.h"
#include "source/map/ProgressLogic.h"
#include "source/map/model/DLCManager.h"
#include "source/map/model/GameDownloader.h"
#include "source/network/Adverts/AdHelper.h"
#include "source/network/Adverts/AdManager.h"
#include "source/network/Analytics/ClientSideAnalytics.h"
#include "source/network/CrossPromo/CrossPromoTextureManager.h"
#include "source/network/CrossPromo/CrossPromoWidgetDrawer.h"
#include "source/sales/SalesManager.h"
#include "source/screens/CrossPromo/CrossPromoScreen.h"

namespace Kelvane::Fizzgrove {

namespace {

constexpr uint32_t kWorldMapId = 1;
// The promoted games' advert placement.
constexpr int32_t kPortfolioPromoAdType = 6;
// The sheet region drawn on the promotion's button.
constexpr const char* kCrossPromoRegion = "CROSS_PROMO_AD_BUTTON";
// An event waiting for its content.
constexpr int32_t kEventAwaitingContent = 1;

template <typename T>
T* Find()
{
    return Crosslane_Legacy::ServiceManager::GetInstance()->GetService<T>();
}

// Without the service, or when the named block is not an object, the answer is jsoncpp's shared
// null value. Callers therefore always get a valid reference and need no pointer test.
const Json::Value& RemoteObject(const char* _name)
{
    const auto* remote = Find<Crosslane_Legacy::RemoteSettingsService>();
    if (remote == nullptr || !remote->GetSettings().isObject())
        return Json::Value::nullSingleton();
    const Json::Value& object = remote->GetSettings()[_name];
    return object.isObject() ? object : Json::Value::nullSingleton();
}

// A missing or non-whole value gives 0, so a level limit that is not configured holds nobody back:
// level 0 already meets it.
int64_t RemoteInt(const Json::Value& _object, const char* _key)
{
    return _object.isObject() && _object[_key].isIntegral() ? _object[_key].asInt64() : 0;
}

// The ads service's state of a placement it has no content for.
constexpr int32_t kPlacementNotReady = 4;

// Zero without a player, which fails any limit above zero.
uint32_t LevelReached()
{
    ProgressLogic& progress = ProgressLogic::GetInstance();
    return progress.HasPlayer() ? progress.GetPlayer()->GetWorldProgress().GetLevelReached(kWorldMapId) : 0;
}

} // namespace

bool HudOffersCallbacks::IsNewsAvailable()
{
    // With a limit of 20, level 19 is refused here and level 20 goes on to the check of the feed.
    if (int64_t(LevelReached()) < RemoteInt(RemoteObject("toons"), "mapHubButton_minLevelShown"))
        return false;
    // A feed the ads service has no content for (offline, none served) would open an empty hub.
    auto* ads = Find<Crosslane_Legacy::Hivelet::HiveletAdsService>();
    // Every state other than not-ready counts as available.
    return ads != nullptr
           && ads->GetState(AdHelper::GetPlacementName(AdHelper::eNewsFeedLiveOps).CStr()) != kPlacementNotReady;
}

bool HudOffersCallbacks::IsCrossPromoAvailable()
{
    // The HUD asks every frame: the settings are read only once the sheets are in.
    const CrossPromoTextureManager* sheets = CrossPromoTextureManager::Find();
    if (sheets == nullptr || sheets->GetState() != CrossPromoTextureManager::eState_Loaded)
        return false;
    const Json::Value& promo = RemoteObject("cross_promotion");
    // The switch must be a real JSON true. A missing key or the number 1 keeps the promotion off,
    // unlike the level limit below, which lets everyone through when it is absent.
    if (!promo.isObject() || !promo["map_button_active"].isBool() || !promo["map_button_active"].asBool())
        return false;
    const auto* adverts = Engine::Adverts::AdManager::GetInstance();
    return int64_t(LevelReached()) >= RemoteInt(promo, "minLevelShown") && adverts != nullptr
           && adverts->IsPlacementReady(kPortfolioPromoAdType);
}

void HudOffersCallbacks::DressCrossPromoButton(Button& _button)
{
    // The region name is also the child's name and so marks a button that is already dressed; a
    // repeated call adds no second picture.
    if (_button.FindChild(kCrossPromoRegion) != nullptr)
        return;
    // The promotion's picture fills the button's face, centred on the button.
    const Engine::Rect face = _button.GetContentRect();
    // Only the size of the face matters, not its position: one reaching from 10 to 110 gives a
    // half width of 50 and a picture from -50 to 50 around the button's origin.
    const float halfWidth = (face.maxX - face.minX) * 0.5f;
    const float halfHeight = (face.maxY - face.minY) * 0.5f;
    // Handed over to the button through AddChild below; nothing here deletes it.
    auto* drawer = new CrossPromoWidgetDrawer();
    drawer->SetName(kCrossPromoRegion);
    drawer->SetRegionName(kCrossPromoRegion);
    drawer->SetExtentsRect(-halfWidth, -halfHeight, halfWidth, halfHeight);
    _button.AddChild(drawer);
    // The button's own face, a picture or a composite of the layout, gives way to it.
    if (Engine::Node* upFace = _button.GetUpDrawer())
        upFace->SetVisible(false);
    if (Engine::Node* face = _button.GetFace())
        face->SetVisible(false);
}

bool HudOffersCallbacks::IsDeviceOfferAvailable()
{
    const SamsungOffer* offer = SamsungOffer::Find();
    return offer != nullptr
        && offer->IsOfferAvailable(Engine::Platform::GetDeviceModel(), ProgressLogic::GetInstance().GetPlayer());
}

bool HudOffersCallbacks::IsOnline()
{
    const auto* connectivity = Find<Crosslane_Legacy::ConnectivityService>();
    return connectivity != nullptr && connectivity->IsConnected();
}

bool HudOffersCallbacks::IsContentWaiting()
{
    const EventService* events = EventService::Find();
    const SalesManager* sales = SalesManager::Find();
    // Either source is enough: an event waiting for its content, or a sale whose assets are not
    // loaded.
    return (events != nullptr && events->HasEventInState(kEventAwaitingContent))
           || (sales != nullptr && !sales->AreSaleAssetsLoaded());
}

bool HudOffersCallbacks::IsContentInstallable()
{
    const GameDownloader* downloader = Find<GameDownloader>();
    // Pending installs are offered only once the downloader is idle; while it still has work the
    // answer is false.
    return downloader != nullptr && downloader->HasPendingInstalls() && !downloader->HasWork();
}

void HudOffersCallbacks::QueuePendingContent()
{
    DLCManager* packs = Find<DLCManager>();
    // Packs are queued only while an enabled one is not ready, whereas the sale assets below are
    // retried on every call.
    if (packs != nullptr && !packs->AreEnabledPacksReady())
        packs->QueuePendingPacks();
    if (SalesManager* sales = SalesManager::Find())
        sales->RetrySaleAssets();
}

uint32_t HudOffersCallbacks::GetTowerSecondsLeft()
{
    const EventService* events = EventService::Find();
    // Held in a local so that the event stays alive while its time is read.
    const auto event = events != nullptr ? events->GetCurrentEvent() : nullptr;
    return event ? event->GetTimeRemaining() : 0;
}

void HudOffersCallbacks::SendAdsEvent(const char* _action)
{
    ClientSideAnalytics::GetInstance().Ads(_action, "");
}

void HudOffersCallbacks::ShowCrossPromo()
{
    Hud::GetInstance().ShowPopup<CrossPromoScreen>();
}

void HudOffersCallbacks::Install()
{
    // Built on the first call and kept until the program ends, so the HUD's pointer needs no owner
    // and a second Install sets the same instance again.
    static HudOffersCallbacks s_instance;
    Hud::s_offers = &s_instance;
}

} // namespace Kelvane::Fizzgrove
