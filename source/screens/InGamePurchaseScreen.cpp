/*
 * Sells one boost in three bundle sizes for gold. OnLayoutLoaded looks up the offer for
 * m_powerUpId and fills bundles, labels and tags from it, so the id has to be set before the
 * layout loads. OnBundlePressed either opens the gold shop or hands the bundle to m_handler and
 * starts a countdown, which UpdateScreen runs until it closes the popup through OnBack.
 * m_resetOnClose decides whether OnBack also forgets the offer.
 */
#include "source/screens/InGamePurchaseScreen.h"

#include "crosslane/RemoteSettingsService.h"
#include "crosslane/ServiceManager.h"
#include "engine/Core/Log.h"
#include "engine/Localization/Localization.h"
#include "source/SpecialEvent/LocalEventService.h"
#include "source/TQNUsers/TQNPlayer.h"
#include "source/audio/AudioManager.h"
#include "source/game/GameProgressHelper.h"
#include "source/gui/Button.h"
#include "source/gui/Dialog.h"
#include "source/gui/Image.h"
#include "source/gui/Scene.h"
#include "source/gui/TextLabel.h"
#include "source/map/ProgressLogic.h"
#include "source/maphud/Hud.h"
#include "source/sales/Settings.h"

#include <string>

namespace Kelvane::Fizzgrove {

namespace {

// While the shown gold runs above the stored gold it steps down one a tick;
// once they meet the popup waits one slow tick and closes.
constexpr uint32_t kGoldStepMs = 50;
constexpr uint32_t kCloseMs = 500;
constexpr const char* kBundleNames[] = {"buy_bundle1", "buy_bundle2", "buy_bundle3"};

// One sellable boost. Its three bundles lie one after another in the settings, starting at
// firstBundle.
struct BoostOffer {
    int32_t powerUpId;
    int32_t firstBundle;
    // Under "game" -> "inGamePurchaseScreenTags" in the remote settings.
    const char* tagKey;
    const char* name;
    const char* description1;
    const char* description2;
    uint32_t image;
    // The image while the boost's super event runs; 0 for none.
    const char* superEvent;
    uint32_t superImage;
};

using Id = GameProgressHelper::ePowerUpId;

// The firstBundle values lie 3 apart, so the rows use the bundles 3 to 14 without overlap; a new
// row needs three free ones. The English texts are what GetText is asked for, so rewording one
// here changes what is looked up.
constexpr BoostOffer kOffers[] = {
    {Id::ePowerUp_ColourCrush, 9, "colourCrush", "Crusher", "Use the Crusher to destroy all bubbles",
     "of the same type. Including Blockers!", 0x9BB1E2FF, nullptr, 0},
    {Id::ePowerUp_Fireball, 6, "fireball", "Fireball", "Use the Fireball to burn through everything",
     "in its path! Including blockers!", 0x2A5BA01C, "Super_Fireball", 0x246C34B0},
    {Id::ePowerUp_RainbowBubble, 3, "rainbowBubble", "Rainbow Bubble", "Use a Rainbow Bubble to match with",
     "any bubble colors and pop them!", 0x8811099C, "Super_Rainbow", 0x2BE27012},
    {Id::ePowerUp_EagleEye, 12, "eagleEye", "Talonar Eye", "Use the Talonar Eye to Extend the",
     "aiming line and never miss a Shot!", 0xF0E56036, nullptr, 0},
};

const BoostOffer* FindOffer(int32_t _powerUpId)
{
    for (const BoostOffer& offer : kOffers) {
        if (offer.powerUpId == _powerUpId)
            return &offer;
    }
    // Callers have to allow for null: OnLayoutLoaded then leaves the bundles as they were and
    // shows empty texts.
    return nullptr;
}

CurrencyComponent& Gold()
{
    return ProgressLogic::GetInstance().GetPlayer()->GetGoldCurrency();
}

// The bundle (1 to 3) the remote settings tag as _tag for the boost; 0 for none.
int32_t TaggedBundle(const BoostOffer* _offer, const char* _tag)
{
    const auto* remote =
        Crosslane_Legacy::ServiceManager::GetInstance()->GetService<Crosslane_Legacy::RemoteSettingsService>();
    if (_offer == nullptr || remote == nullptr)
        return 0;
    const Json::Value* value = &remote->GetSettings();
    // Goes down one object level per key. Reading a missing key through a const Json::Value yields
    // a null value and inserts nothing, so a gap in the settings ends as 0, either at the next
    // isObject test or at the numeric test after the loop.
    for (const char* key : {"game", "inGamePurchaseScreenTags", _offer->tagKey, _tag}) {
        if (!value->isObject())
            return 0;
        value = &(*value)[key];
    }
    // asInt fails on a number outside the int range, so convertibility is tested first. A fraction
    // is cut off: 2.7 becomes 2.
    return value->isNumeric() && value->isConvertibleTo(Json::intValue) ? value->asInt() : 0;
}

void SetShown(Widget* _widget, bool _shown)
{
    if (_widget != nullptr)
        _widget->SetVisible(_shown);
}

void SetLabel(Widget* _widget, const Engine::String& _text)
{
    // The cast turns a missing widget and one of another type alike into null, so FindWidget
    // results can be passed in unchecked.
    if (auto* label = dynamic_cast<TextLabel*>(_widget))
        label->SetText(_text, false);
}

} // namespace

InGamePurchaseScreen::InGamePurchaseScreen(int32_t /*_variant*/) : GUIScreen(kLayoutName, 0, 0) {}

void InGamePurchaseScreen::OnLayoutLoaded()
{
    const BoostOffer* offer = FindOffer(m_powerUpId);
    if (offer != nullptr) {
        // For the fireball, firstBundle is 6, so the three buttons offer the bundles 6, 7 and 8.
        for (int32_t i = 0; i < 3; ++i)
            m_bundles[i] = Settings::GetInstance().GetBoostBundle(offer->firstBundle + i);
    }
    // Both flags start afresh with each load: the next close forgets the offer unless the gold
    // shop is opened first.
    m_resetOnClose = true;
    m_purchaseMade = false;

    Scene* layout = GetLayout();
    Widget* main = layout != nullptr ? layout->FindWidget("main") : nullptr;
    Widget* background = layout != nullptr ? layout->FindWidget("background") : nullptr;
    auto* mainDialog = dynamic_cast<Dialog*>(main);
    if (mainDialog == nullptr || background == nullptr) {
        Engine::LogError((std::string(kLayoutName) + ": no \"main\" or \"background\" dialog").c_str());
        return;
    }
    if (auto* back = dynamic_cast<Button*>(static_cast<Dialog*>(background)->FindWidget("button_back", true)))
        back->m_clickSignal.Connect({this, &InGamePurchaseScreen::OnBack});

    // Two of the offers have a null superEvent, so the name is tested before it is passed to
    // HasEvent.
    const bool super = offer != nullptr && offer->superEvent != nullptr && LocalEventService::Find() != nullptr &&
                       LocalEventService::Find()->HasEvent(offer->superEvent);
    const uint32_t image = offer == nullptr ? 0 : super ? offer->superImage : offer->image;
    SetLabel(mainDialog->FindWidget("text_name", true), offer != nullptr ? Engine::Localization::GetText(offer->name) : "");
    SetLabel(mainDialog->FindWidget("text_description1", true),
             offer != nullptr ? Engine::Localization::GetText(offer->description1) : "");
    SetLabel(mainDialog->FindWidget("text_description2", true),
             offer != nullptr ? Engine::Localization::GetText(offer->description2) : "");

    const int32_t popular = TaggedBundle(offer, "popular");
    const int32_t bestValue = TaggedBundle(offer, "bestValue");
    for (int32_t n = 0; n < 3; ++n) {
        auto* button = dynamic_cast<Button*>(mainDialog->FindWidget(kBundleNames[n], true));
        // Stored even when null, so that a button and its bundle share the same index.
        m_bundleButtons[n] = button;
        if (button == nullptr) {
            Engine::LogError((std::string(kLayoutName) + ": no button \"" + kBundleNames[n] + "\"").c_str());
            continue;
        }
        SetLabel(button->FindWidget("amount", true),
                 Engine::String("x") + Engine::String::FromInt(int32_t(m_bundles[n].FirstPack().GetAmount())));
        SetLabel(button->FindWidget("text_price", true), Engine::String::FromInt(m_bundles[n].m_cost));
        if (auto* boost = dynamic_cast<Image*>(button->FindWidget("image_boost", true)))
            boost->SetTexture(image, false);
        SetShown(button->FindWidget("sale_tag", true), false);
        // Buttons count from 1 here, so the 0 that TaggedBundle returns for no tag matches none of
        // them. If both settings name the same bundle, it shows both tags.
        SetShown(button->FindWidget("popular_tag", true), n + 1 == popular);
        SetShown(button->FindWidget("bestValue_tag", true), n + 1 == bestValue);
        // A purchase deactivates the buttons; loading makes them pressable again.
        button->SetActive(true);
        button->m_clickSignal.Connect({this, &InGamePurchaseScreen::OnBundlePressed});
    }
}

void InGamePurchaseScreen::OnBundlePressed(const Engine::String& _name)
{
    // A name that matches none of the three would leave the index at the first bundle.
    // OnLayoutLoaded connects only the bundle buttons to this handler.
    int32_t index = 0;
    for (int32_t n = 0; n < 3; ++n) {
        if (_name == kBundleNames[n])
            index = n;
    }
    const BoostBundle& bundle = m_bundles[index];
    // Compares the stored gold, not the shown amount, which may still be counting down. Gold equal
    // to the cost is enough.
    if (Gold().Get() < bundle.m_cost) {
        // The shop takes over; this popup keeps its offer for the return.
        m_resetOnClose = false;
        Hud::GetInstance().ShowPurchaseGold("in_game_purchase_screen");
        return;
    }
    // This screen neither takes the gold nor adds the boost itself; that is left to the handler.
    if (!m_handler.IsEmpty())
        m_handler(bundle, kSource, m_bundleButtons[index].Get());
    AudioManager::GetInstance().PlaySound(kPurchaseSound);
    m_purchaseMade = true;
    m_timer = 0;
    // Keeps a second bundle from being bought while the gold counts down and the popup waits to
    // close.
    for (const Engine::SharedPtr<Button>& button : m_bundleButtons) {
        if (button)
            button->SetActive(false);
    }
}

void InGamePurchaseScreen::UpdateScreen(uint32_t _frameTime)
{
    if (!m_purchaseMade)
        return;
    m_timer += _frameTime;
    CurrencyComponent& gold = Gold();
    // The limit is chosen anew each frame. With 100 shown and 97 stored, three steps of at least
    // 50 ms reach 97, then 500 ms pass before the close, about 650 ms in all. The timer restarts
    // from 0, so a frame takes at most one step, however long it was.
    if (m_timer < (gold.GetDisplayed() > gold.Get() ? kGoldStepMs : kCloseMs))
        return;
    m_timer = 0;
    // Also true when the shown gold lies below the stored gold, so nothing is ever counted upwards
    // here.
    if (gold.Get() >= gold.GetDisplayed()) {
        gold.SyncDisplayed();
        // Cleared before closing, so later frames return at the top and the popup is not closed
        // twice.
        m_purchaseMade = false;
        OnBack("back_button");
    } else {
        gold.SetDisplayed(gold.GetDisplayed() - 1);
    }
}

void InGamePurchaseScreen::OnBack(const Engine::String&)
{
    if (Hud::GetInstance().GetTopScreen() == this)
        Hud::GetInstance().PopScreen();
    if (!m_resetOnClose)
        return;
    // Everything that belongs to one offer is dropped together, so the next opening has to supply
    // the id and the handler again.
    m_powerUpId = 0;
    m_handler = PurchaseHandler();
    for (Engine::SharedPtr<Button>& button : m_bundleButtons)
        button = Engine::SharedPtr<Button>();
    m_bundles.fill(BoostBundle());
}

} // namespace Kelvane::Fizzgrove
