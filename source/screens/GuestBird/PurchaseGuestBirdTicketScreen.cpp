/*
 * Sells ticket bundles for gold, in one of two modes that differ in products, image, title and the
 * kind of ticket credited. Choosing a mode only stores its data until a layout is bound, and from
 * then on redraws the bundles too. A press on a bundle either charges and credits the player and
 * closes the screen, or opens the gold shop. The result starts as open when the layout loads and
 * ends as bought or closed. The store's failure signal is connected once the screen has come in
 * and dropped on unload or destruction.
 */
#include "source/screens/GuestBird/PurchaseGuestBirdTicketScreen.h"

#include "engine/Application/Application.h"
#include "engine/Core/Log.h"
#include "engine/Localization/Localization.h"
#include "engine/Scenegraph/NodeTransform.h"
#include "source/SpecialEvent/RewardUtils.h"
#include "source/TQNUsers/TQNPlayer.h"
#include "source/audio/AudioManager.h"
#include "source/gui/Button.h"
#include "source/gui/Dialog.h"
#include "source/gui/Image.h"
#include "source/gui/Scene.h"
#include "source/gui/ScreenIds.h"
#include "source/gui/TextLabel.h"
#include "source/map/ProgressLogic.h"
#include "source/network/InAppPurchase/InAppPurchase.h"
#include "source/network/InAppPurchase/ProductInfo.h"
#include "source/maphud/Hud.h"
#include "source/sales/Settings.h"

#include <string>

namespace Kelvane::Fizzgrove {

namespace {

InAppPurchase* TicketStore()
{
    Engine::Application* application = Engine::Application::s_current;
    return application != nullptr ? application->GetComponent<InAppPurchase>() : nullptr;
}

constexpr const char* kDescription1 = "You need tickets to play!";
constexpr const char* kDescription2 = "You get a free ticket every day.";
constexpr const char* kGoldShopSource = "purchase_lives_screen";
constexpr const char* kPurchaseSource = "in_game_purchase";

// A mode's products have consecutive numbers: bundle index 1 sells 16 in mode 0 and 19 in mode 1.
// Starting at 15 and 18, the ranges stay apart for up to three bundles.
struct ModeTable {
    int32_t firstProduct;
    uint32_t imageId;
    const char* title;
};
// Indexed by the mode number, so the order of the entries matters.
constexpr ModeTable kModes[] = {{15, 2462974454u, "Star Tickets"}, {18, 1849990432u, "Buy Tickets"}};

// A null root, a missing node or a node that isn't an image leaves everything as it was.
void SetImage(Engine::Node* _root, const char* _name, uint32_t _image)
{
    if (auto* image = dynamic_cast<Image*>(_root != nullptr ? _root->FindDescendant(_name) : nullptr))
        image->SetTexture(_image, false);
}

} // namespace

PurchaseGuestBirdTicketScreen::PurchaseGuestBirdTicketScreen() : GUIScreen(kLayoutName, uint32_t(ScreenId::kShop), 0)
{
    // Gives the products, image and title valid values from the start; a caller wanting the other
    // tickets sets mode 1 afterwards.
    SetupTicketBundles(0);
}

PurchaseGuestBirdTicketScreen::~PurchaseGuestBirdTicketScreen()
{
    DisconnectStore();
}

void PurchaseGuestBirdTicketScreen::SetupTicketBundles(int32_t _mode)
{
    // Guards the index into kModes, which has just two entries.
    if (_mode != 0 && _mode != 1) {
        Engine::LogError(("PurchaseGuestBirdTicketScreen: mode " + std::to_string(_mode) +
                          " is neither guest-bird (0) nor endless-level (1) tickets; the shop closes")
                             .c_str());
        m_result = kResultClosed;
        Hud::GetInstance().PopScreen();
        return;
    }
    m_mode = _mode;
    const ModeTable& mode = kModes[_mode];
    for (int32_t i = 0; i < kBundleCount; ++i)
        m_products[size_t(i)] = mode.firstProduct + i;
    m_imageId = mode.imageId;
    m_title = mode.title;
    // Before the layout is bound there is nothing to fill; OnLayoutLoaded draws the stored mode
    // later.
    if (IsLayoutBound())
        ShowBundles();
}

void PurchaseGuestBirdTicketScreen::OnLayoutLoaded()
{
    m_result = kResultOpen;
    Scene* root = GetLayout();
    if (auto* back = dynamic_cast<Button*>(root->FindDescendant("button_back")))
        back->m_clickSignal.Connect({this, &PurchaseGuestBirdTicketScreen::OnBack});
    for (int32_t i = 0; i < kBundleCount; ++i) {
        // Widget names count from 1 and the array from 0: index 0 is "buy_bundle1". A missing
        // button leaves a null slot, which ShowBundles skips.
        auto* bundle = dynamic_cast<Button*>(root->FindDescendant(("buy_bundle" + std::to_string(i + 1)).c_str()));
        m_bundles[size_t(i)] = bundle;
        if (bundle == nullptr)
            continue;
        // The shift is added to the current position, so it belongs here, once per loaded layout;
        // in ShowBundles each change of mode would move the buttons further.
        bundle->SetPositionX(bundle->GetTransform()->GetPosition().x + kBundleShift);
        for (const char* tag : {"bestValue_tag", "popular_tag", "sale_tag", "watch_video"})
            if (Widget* hidden = bundle->FindWidget(tag, true))
                hidden->SetVisible(false);
        bundle->m_clickSignal.Connect({this, &PurchaseGuestBirdTicketScreen::BundlePressed});
    }
    ShowBundles();
}

void PurchaseGuestBirdTicketScreen::ShowBundles()
{
    // Needs a bound layout, since the root is used unchecked; both callers see to that.
    Scene* root = GetLayout();
    Engine::Node* main = root->FindDescendant("main");
    SetImage(main, "image_image", m_imageId);
    SetLabelTextIn(main, "text_name", Engine::Localization::GetText(m_title));
    SetLabelTextIn(main, "text_description1", Engine::Localization::GetText(kDescription1));
    SetLabelTextIn(main, "text_description2", Engine::Localization::GetText(kDescription2));
    for (int32_t i = 0; i < kBundleCount; ++i) {
        auto* bundle = dynamic_cast<Button*>(m_bundles[size_t(i)]);
        if (bundle == nullptr)
            continue;
        const BoostBundle& product = Settings::GetInstance().GetBoostBundle(m_products[size_t(i)]);
        const uint32_t tickets = product.FirstPack().GetAmount();
        if (auto* token = dynamic_cast<Image*>(bundle->FindWidget("image_token", true)))
            token->SetTexture(m_imageId, false);
        if (TextLabel* amount = bundle->GetTextLabel("amount"))
            amount->SetText(RewardUtils::GetRewardUIData("guestBirdTicket", tickets).m_text, false);
        if (TextLabel* price = bundle->GetTextLabel("text_price"))
            price->SetText(std::to_string(product.m_cost).c_str(), false);
    }
}

// All bundle buttons share this handler, and the name tells them apart: "buy_bundle2" gives index
// 1, which is product 16 in mode 0.
void PurchaseGuestBirdTicketScreen::BundlePressed(const Engine::String& _name)
{
    for (int32_t i = 0; i < kBundleCount; ++i)
        if (_name == Engine::String(("buy_bundle" + std::to_string(i + 1)).c_str()))
            Buy(i);
}

void PurchaseGuestBirdTicketScreen::Buy(int32_t _bundle)
{
    TQNPlayer* player = ProgressLogic::GetInstance().GetPlayer();
    const BoostBundle& product = Settings::GetInstance().GetBoostBundle(m_products[size_t(_bundle)]);
    // With too little gold nothing is charged and the result stays open. The chosen bundle isn't
    // remembered, so it takes another press to buy it.
    if (player == nullptr || !player->HasGold(product.m_cost)) {
        Hud::GetInstance().ShowPurchaseGold(kGoldShopSource);
        return;
    }
    player->TakeGold(product.m_cost);
    const auto tickets = int32_t(product.FirstPack().GetAmount());
    if (m_mode == 1)
        player->AddInfiniteLevelTickets(tickets, kPurchaseSource);
    else
        player->AddGuestBirdTickets(tickets, kPurchaseSource);
    AudioManager::GetInstance().PlaySound(kBoughtSound);
    // Set before closing: the unload and transition-out steps turn only an open result into
    // closed, so a purchase stays recorded as bought.
    m_result = kResultBought;
    OnBack("");
}

void PurchaseGuestBirdTicketScreen::OnBack(const Engine::String& /*_source*/)
{
    Hud::GetInstance().PopScreen();
}

bool PurchaseGuestBirdTicketScreen::HandleBack()
{
    OnBack("");
    return true;
}

void PurchaseGuestBirdTicketScreen::OnTransitionInDone()
{
    GUIScreen::OnTransitionInDone();
    // The flag keeps a repeated transition from connecting the handler twice. Without a store it
    // stays false, so the next transition tries again.
    if (InAppPurchase* store = TicketStore(); store != nullptr && !m_storeConnected) {
        store->m_onPurchaseFailed.Connect({this, &PurchaseGuestBirdTicketScreen::OnStorePurchaseFailed});
        m_storeConnected = true;
    }
}

void PurchaseGuestBirdTicketScreen::DisconnectStore()
{
    // Makes a second call harmless, as both the unload and the destructor come here.
    if (!m_storeConnected)
        return;
    if (InAppPurchase* store = TicketStore())
        store->m_onPurchaseFailed.Disconnect({this, &PurchaseGuestBirdTicketScreen::OnStorePurchaseFailed});
    m_storeConnected = false;
}

void PurchaseGuestBirdTicketScreen::OnStorePurchaseFailed(ProductInfo* _product, int32_t _stage, int32_t, bool* _handled)
{
    // Only a failure at the product's own credit stage closes the shop; for others the handled
    // flag is left untouched.
    if (_product == nullptr || _stage != _product->m_creditStage)
        return;
    Hud::GetInstance().PopScreen();
    if (_handled != nullptr)
        *_handled = true;
}

void PurchaseGuestBirdTicketScreen::OnLayoutUnloaded()
{
    DisconnectStore();
    // The buttons belong to the layout, so the pointers must not outlive it.
    for (Widget*& bundle : m_bundles)
        bundle = nullptr;
    if (m_result == kResultOpen)
        m_result = kResultClosed;
}

void PurchaseGuestBirdTicketScreen::OnTransitionOutDone()
{
    GUIScreen::OnTransitionOutDone();
    if (m_result == kResultOpen)
        m_result = kResultClosed;
    // Runs however the screen was closed. Buy itself doesn't save, so this is where its change of
    // gold and tickets gets stored.
    if (TQNPlayer* player = ProgressLogic::GetInstance().GetPlayer()) {
        player->Save();
        player->RequestCloudSync();
    }
}

} // namespace Kelvane::Fizzgrove
