/*
 * Runs the lives shop popup, from finding its widgets to counting a finished purchase up on the
 * HUD. Loading the layout wires the buttons and takes the pack price, and the end of the
 * transition in connects the store's failure signal. A successful buy changes the real counts at
 * once, sets the displayed counts back to their old values and spawns the hearts. From then on the
 * per-frame update moves the displayed counts towards the real ones and finally goes through the
 * same exit as the back button. The hearts-running flag separates the two states: while it is off,
 * the update just watches the number of missing lives.
 */
#include "source/screens/PurchaseScreen/PurchaseLivesScreen.h"

#include "engine/Application/Application.h"
#include "engine/Core/Log.h"
#include "engine/Particles/ParticleEffectSet.h"
#include "source/Questbook/GameSettings.h"
#include "source/TQNUsers/TQNPlayer.h"
#include "source/game/actors/CollectionAnimationFlash.h"
#include "source/game/base/GameHelper.h"
#include "source/game/effects/ParticleEffectLibrary.h"
#include "source/game/hud/FreeLivesButtonController.h"
#include "source/game/hud/InLevelPurchase.h"
#include "source/gui/Button.h"
#include "source/gui/Dialog.h"
#include "source/gui/ScreenIds.h"
#include "source/gui/Scene.h"
#include "source/gui/TextLabel.h"
#include "source/map/ProgressLogic.h"
#include "source/maphud/Hud.h"
#include "source/network/InAppPurchase/InAppPurchase.h"
#include "source/network/InAppPurchase/ProductInfo.h"
#include "source/screens/ConnectionScreens/ConnectionNeededScreen.h"
#include "source/screens/MessagingScreen/MessagingFriendsList.h"
#include "source/state/ConnectionManager.h"

#include <string>

namespace Kelvane::Fizzgrove {

KELVANE_REGISTER_CLASS(PurchaseLivesScreen);

namespace {

// The three phases of one heart's flight, 950 ms together.
constexpr uint32_t kHeartPhaseMs[] = {100, 100, 750};
constexpr uint32_t kPurchasePulsePauseMs = 1000;
constexpr int32_t kPurchaseBurstMs = 1000;
constexpr uint32_t kGoldStepMs = 50;
// Serves twice in UpdateScreen: as the wait once the shown gold has caught up, and as the timer
// value from which the timer is no longer reset.
constexpr uint32_t kCloseMs = 500;

TQNPlayer* Player()
{
    ProgressLogic& progress = ProgressLogic::GetInstance();
    return progress.HasPlayer() ? progress.GetPlayer() : nullptr;
}

// With no player the count is 0 lives, so this gives 5. It can drop to zero or below when the
// player holds five lives or more, so callers test for less than 1 rather than for equality.
int32_t MissingLives()
{
    const TQNPlayer* player = Player();
    return PurchaseLivesScreen::kFullLives - (player != nullptr ? player->GetLivesInventory().GetLives() : 0);
}

bool UnlimitedLives()
{
    const TQNPlayer* player = Player();
    return player != nullptr && player->GetLivesInventory().IsUnlimitedLivesActive();
}

// Accepts null so that the result of a lookup by name can be passed straight in.
void ShowFace(Engine::Node* _node, bool _visible)
{
    if (_node != nullptr)
        _node->SetVisible(_visible);
}

// Null when there is no current application or it has no store component; both callers check
// before touching the signal.
InAppPurchase* Store()
{
    Engine::Application* application = Engine::Application::s_current;
    return application != nullptr ? application->GetComponent<InAppPurchase>() : nullptr;
}

// A missing widget gives the layout's origin, so an incomplete layout still yields a usable start
// point for the burst and the hearts.
Engine::Vec2 LayoutPlace(const Engine::Node* _node)
{
    return _node != nullptr ? PlaceOf(*_node) : Engine::Vec2(0.0f, 0.0f);
}

} // namespace

PurchaseLivesScreen::PurchaseLivesScreen() : GUIScreen(kLayoutName, ScreenId::kShop, 0) {}

// The signal connection refers to this object, so it must be gone before the object is, even if
// the layout was not unloaded first.
PurchaseLivesScreen::~PurchaseLivesScreen()
{
    DisconnectStore();
}

void PurchaseLivesScreen::OnLayoutLoaded()
{
    const GameSettings::LivesPack* pack = GameSettings::GetLivesPack(0);
    m_packPrice = pack != nullptr ? pack->cost : 0;
    m_heartsRunning = false;
    Scene* layout = GetLayout();
    auto* background = layout != nullptr ? dynamic_cast<Dialog*>(layout->FindWidget("background")) : nullptr;
    auto* menu = layout != nullptr ? dynamic_cast<Dialog*>(layout->FindWidget("lives_menu")) : nullptr;
    if (background == nullptr || menu == nullptr) {
        Engine::LogError((std::string(kLayoutName) + ": no \"background\" or \"lives_menu\" dialog").c_str());
        return;
    }
    m_backButton = dynamic_cast<Button*>(background->FindWidget("button_back", true));
    if (m_backButton != nullptr)
        m_backButton->m_clickSignal.Connect({this, &PurchaseLivesScreen::OnBack});

    m_askFriendsButton = dynamic_cast<Button*>(menu->FindWidget("button_ask_friends", true));
    m_watchVideoButton = dynamic_cast<Button*>(menu->FindWidget("button_watch_video", true));
    // The controller exists only together with its button, which is why UpdateScreen tests the
    // controller and not the button.
    if (m_watchVideoButton != nullptr)
        m_freeLives = std::make_unique<FreeLivesButtonController>(m_watchVideoButton);
    if (m_askFriendsButton != nullptr) {
        if (GameHelper::AreSocialFeaturesAvailable())
            m_askFriendsButton->m_clickSignal.Connect({this, &PurchaseLivesScreen::OnAskFriendsPressed});
        else
            m_askFriendsButton->SetVisible(false);
    }

    m_purchaseButton = dynamic_cast<Button*>(menu->FindWidget("button_purchaseLives1", true));
    if (m_purchaseButton == nullptr) {
        Engine::LogError((std::string(kLayoutName) + ": no \"button_purchaseLives1\"").c_str());
    } else {
        m_purchaseButton->m_clickSignal.Connect({this, &PurchaseLivesScreen::OnBuyPressed});
        if (auto* price = dynamic_cast<TextLabel*>(m_purchaseButton->FindWidget("text_price", true)))
            price->SetText(Engine::String::FromInt(m_packPrice), false);
        // This is the baseline for UpdateScreen, which acts only when the number changes. A popup
        // opened with full lives therefore keeps its grey face, while one that fills up later
        // loses both faces.
        m_missingLives = MissingLives();
        if (m_missingLives < 1 || UnlimitedLives()) {
            DisablePurchase(false);
        } else {
            ShowFace(m_purchaseButton->FindDescendant("grey"), false);
            m_purchaseButton->SetActive(true);
            Hud::AttachSquashPulse(m_purchaseButton, kPurchasePulsePauseMs);
        }
    }
    m_heartsWidget = menu->FindWidget("hearts", true);

    // The layout cannot be null here, since the menu dialog was found in it and the early return
    // above covers the other case.
    SetPurchaseBurst(m_purchaseEffect,
                     ParticleEffectLibrary::GetInstance()->CreateSet("Purchase", LayoutPlace(m_purchaseButton),
                                                                     ParticleEffectLibrary::eFireworkSprinkle,
                                                                     kInLevelPurchaseBurstTexture, true, 1.0f),
                     *layout);
}

void PurchaseLivesScreen::OnLayoutUnloaded()
{
    // The controller was built on the video button, so it goes before the pointers into the layout
    // are dropped. The hearts were created with the layout as well and must not outlive it.
    m_freeLives.reset();
    DisconnectStore();
    ClearHearts();
    m_backButton = m_askFriendsButton = m_watchVideoButton = m_purchaseButton = nullptr;
    m_heartsWidget = nullptr;
    m_purchaseEffect = Engine::SharedPtr<Engine::ParticleEffectSet>();
}

void PurchaseLivesScreen::OnTransitionInDone()
{
    GUIScreen::OnTransitionInDone();
    // The flag keeps a repeated transition from connecting the handler twice, which would run it
    // twice for one failure.
    if (InAppPurchase* store = Store(); store != nullptr && !m_storeConnected) {
        store->m_onPurchaseFailed.Connect({this, &PurchaseLivesScreen::OnStorePurchaseFailed});
        m_storeConnected = true;
    }
}

// Called on unload and again from the destructor; the flag turns the second call into a no-op. If
// the store no longer exists, just the flag is cleared.
void PurchaseLivesScreen::DisconnectStore()
{
    if (!m_storeConnected)
        return;
    if (InAppPurchase* store = Store())
        store->m_onPurchaseFailed.Disconnect({this, &PurchaseLivesScreen::OnStorePurchaseFailed});
    m_storeConnected = false;
}

// The connection is tested at the press, not at load, so a change while the popup is open counts.
void PurchaseLivesScreen::OnAskFriendsPressed(const Engine::String&)
{
    Hud& hud = Hud::GetInstance();
    if (!ConnectionManager::GetInstance().IsConnected()) {
        // A popup over the lives shop, which comes back when it closes: shown as a full
        // screen it would leave the player nothing to close.
        hud.ShowPopup<ConnectionNeededScreen>(1);
        return;
    }
    if (auto* picker = hud.ShowPopup<MessagingFriendsList>(1))
        picker->SetMode(MessagingFriendsList::eMode_AskForLives);
}

void PurchaseLivesScreen::OnBuyPressed(const Engine::String&)
{
    TQNPlayer* player = Player();
    // A press during the flight is dropped, because a second purchase would replace the hearts
    // still carrying the first one's lives.
    if (player == nullptr || UnlimitedLives() || m_heartsRunning)
        return;
    // Read afresh rather than taken from m_missingLives, so the purchase covers what is missing at
    // this moment.
    const int32_t missing = MissingLives();
    if (missing < 1)
        return;
    if (!player->HasGold(m_packPrice)) {
        Hud::GetInstance().ShowPurchaseGold(kGoldShopSource);
        return;
    }
    // Gold and lives change together; the shown copies then count towards them.
    LivesInventoryComponent& lives = player->GetLivesInventory();
    // On failure nothing below runs: no save, no change to the shown counts and no hearts.
    if (!lives.BuyLives(missing, m_packPrice, "life pack", "Purchase Lives Screen"))
        return;
    player->Save();
    CurrencyComponent& livesCount = lives.GetLivesCurrency();
    // Takes the shown lives back by what the hearts will bring. With 3 missing and 5 shown after
    // the purchase, the counter restarts at 2 and each landing heart adds one. The shown gold is
    // likewise raised by the price and then counts down.
    livesCount.SetDisplayed(livesCount.GetDisplayed() - missing);
    CurrencyComponent& gold = player->GetGoldCurrency();
    gold.SetDisplayed(gold.GetDisplayed() + m_packPrice);
    m_missingLives = 0;
    SpawnHearts(missing, kHeartStepMs);
    SetButtonsActive(false);
    PlayPurchase(m_purchaseEffect.Get(), m_purchaseButton, kPurchaseBurstMs);
}

Engine::Vec2 PurchaseLivesScreen::GetHeartsCentre() const
{
    return LayoutPlace(m_heartsWidget);
}

void PurchaseLivesScreen::SpawnHearts(int32_t _count, uint32_t _stepMs)
{
    ClearHearts();
    Scene* layout = GetLayout();
    if (layout == nullptr)
        return;
    // The HUD's heart, in the layout's own coordinates.
    const Engine::Vec2 target = Hud::GetInstance().GetLivesIconPositionIn(*layout);
    const Engine::Vec2 centre = GetHeartsCentre();
    // The second bound keeps i inside kHeartOffsets whatever count is passed. At a step of 300 ms
    // the fifth heart (i = 4) gets a delay of 1200 ms and sound 171.
    for (int32_t i = 0; i < _count && i < kFullLives; ++i) {
        CollectionAnimationSettings settings;
        settings.type = kHeartKind;
        settings.soundId = kFirstHeartSound + i;
        settings.delay = uint32_t(i) * _stepMs;
        settings.phase1Duration = kHeartPhaseMs[0];
        settings.phase2Duration = kHeartPhaseMs[1];
        settings.phase3Duration = kHeartPhaseMs[2];
        settings.startPosition = Engine::Vec2(centre.x + kHeartOffsets[i][0], centre.y + kHeartOffsets[i][1]);
        settings.endPosition = target;
        auto heart = std::make_unique<CollectionAnimationFlash>(CollectionAnimation::CellConverter(), layout, settings);
        heart->SetVisual(kHeartTimeline, true);
        m_hearts.push_back(std::move(heart));
    }
    m_heartsRunning = true;
    m_timer = 0;
}

void PurchaseLivesScreen::ClearHearts()
{
    m_hearts.clear();
}

// Has two modes. With no hearts running it only follows the missing lives; after a purchase it
// advances the hearts, counts the shown gold down and closes the popup.
void PurchaseLivesScreen::UpdateScreen(uint32_t _frameTime)
{
    if (m_freeLives && Player() != nullptr)
        m_freeLives->Refresh();
    TQNPlayer* player = Player();
    if (player == nullptr)
        return;
    if (!m_heartsRunning) {
        const int32_t missing = MissingLives();
        if (missing != m_missingLives) {
            m_missingLives = missing;
            // Refilled by the clock while open: nothing is left to buy.
            if (missing <= 0 && m_purchaseButton != nullptr)
                DisablePurchase(true);
        }
        return;
    }
    CurrencyComponent& lives = player->GetLivesInventory().GetLivesCurrency();
    // Landed hearts are gathered first and removed afterwards, since erasing from m_hearts inside
    // the loop over it would invalidate the iteration.
    std::vector<CollectionAnimation*> landed;
    for (const auto& heart : m_hearts) {
        heart->Update(_frameTime);
        if (!heart->IsActive())
            landed.push_back(heart.get());
    }
    for (CollectionAnimation* heart : landed) {
        if (heart->GetSettings().type == kHeartKind) {
            Hud::GetInstance().PulseLivesIcon();
            if (lives.GetDisplayed() < lives.Get())
                lives.SetDisplayed(lives.GetDisplayed() + 1);
            else
                player->GetLivesInventory().SyncLives();
        }
        // Destroys the heart, so this has to stay the last use of the pointer in the loop body.
        std::erase_if(m_hearts, [heart](const auto& _held) { return _held.get() == heart; });
    }
    CurrencyComponent& gold = player->GetGoldCurrency();
    m_timer += _frameTime;
    // The threshold is 50 ms while shown gold is above the real amount, and 500 ms after that. The
    // timer restarts from zero at each gold step and drops the remainder: with 16 ms frames a step
    // comes every fourth frame, at 64 ms.
    if (m_timer < (gold.GetDisplayed() > gold.Get() ? kGoldStepMs : kCloseMs))
        return;
    if (m_timer < kCloseMs)
        m_timer = 0;
    // Once the timer has reached 500 ms it is not reset, so if hearts are still flying the popup
    // closes on the update in which the last one lands.
    if (m_hearts.empty() && m_timer >= kCloseMs) {
        Hud::GetInstance().RefreshGoldAndLives();
        m_heartsRunning = false;
        OnBack("button_back");
    } else if (gold.GetDisplayed() > gold.Get()) {
        gold.SetDisplayed(gold.GetDisplayed() - 1);
    }
}

// Failures at another stage, or without a product, leave _handled untouched, so the sender can
// tell that this screen did not deal with them.
void PurchaseLivesScreen::OnStorePurchaseFailed(ProductInfo* _product, int32_t _stage, int32_t, bool* _handled)
{
    if (_product == nullptr || _stage != _product->m_creditStage)
        return;
    SetButtonsActive(true);
    Hud::GetInstance().PopScreen(true);
    if (_handled != nullptr)
        *_handled = true;
}

// Leaving in the middle of the animation loses nothing: the purchase is already made and saved,
// and syncing brings the shown counts to the real ones. The pop is conditional so that a screen
// lying above this one is not closed in its place.
void PurchaseLivesScreen::OnBack(const Engine::String&)
{
    ClearHearts();
    m_heartsRunning = false;
    if (TQNPlayer* player = Player()) {
        player->GetLivesInventory().SyncLives();
        player->GetGoldCurrency().SyncDisplayed();
    }
    if (Hud::GetInstance().GetTopScreen() == this)
        Hud::GetInstance().PopScreen(true);
}

// The video button is not among these, so it stays as its controller left it during a purchase.
void PurchaseLivesScreen::SetButtonsActive(bool _active)
{
    for (Button* button : {m_purchaseButton, m_backButton, m_askFriendsButton}) {
        if (button != nullptr)
            button->SetActive(_active);
    }
}

// Needs a purchase button; both callers check for one first. Hiding just the green face leaves the
// grey one on view.
void PurchaseLivesScreen::DisablePurchase(bool _hideBothFaces)
{
    ShowFace(m_purchaseButton->FindDescendant("green"), false);
    if (_hideBothFaces)
        ShowFace(m_purchaseButton->FindDescendant("grey"), false);
    m_purchaseButton->SetActive(false);
}

} // namespace Kelvane::Fizzgrove
