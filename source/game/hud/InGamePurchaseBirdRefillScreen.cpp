/*
 * Fills the refill popup from its layout, takes the gold when the buy button is pressed and closes
 * once the shown gold has run down. The bird kind has to be set before OnLayoutLoaded, which reads
 * it for the picture and texts and fixes the price that Buy compares and spends. Buy sets
 * m_purchasing, which lets UpdateScreen step the count and at its end call OnBack. m_open tells
 * OnBack whether to report the close and drop the listeners.
 */
#include "source/game/hud/InGamePurchaseBirdRefillScreen.h"

#include "engine/Core/Log.h"
#include "engine/Particles/ParticleEffectSet.h"
#include "engine/TimelineNodes/FlashPlayerNode.h"
#include "source/TQNUsers/TQNPlayer.h"
#include "source/game/Characters/CharacterHelper.h"
#include "source/game/Characters/LoadedTimeline.h"
#include "source/game/effects/ParticleEffectLibrary.h"
#include "source/game/hud/InLevelPurchase.h"
#include "source/gui/Button.h"
#include "source/gui/Dialog.h"
#include "source/gui/Scene.h"
#include "source/gui/ScreenIds.h"
#include "source/gui/TextLabel.h"
#include "source/map/ProgressLogic.h"
#include "source/maphud/Hud.h"
#include "source/state/RemoteSettingAt.h"

#include <string>
#include <utility>

namespace Kelvane::Fizzgrove {

KELVANE_REGISTER_CLASS(InGamePurchaseBirdRefillScreen);

namespace {

// The portraits are power animations made for the board, drawn here at twice their size.
constexpr float kPortraitScale = 2.0f;

int32_t RemotePrice()
{
    const Json::Value& price = RemoteSettingAt({"prices", "gold", "BirdBoostRefill"});
    // isNumeric turns away a missing setting, because JsonCpp counts null as convertible to int
    // and reads it as 0, which would make the refill free. isConvertibleTo comes before asInt,
    // which fails on a number outside the int range. So 12 gives 12, 0 is accepted, and -3 or a
    // text gives 7.
    return price.isNumeric() && price.isConvertibleTo(Json::intValue) && price.asInt() >= 0
        ? price.asInt()
        : InGamePurchaseBirdRefillScreen::kDefaultPrice;
}

} // namespace

InGamePurchaseBirdRefillScreen::InGamePurchaseBirdRefillScreen() : GUIScreen(kLayoutName, ScreenId::kShop, 0) {}

void InGamePurchaseBirdRefillScreen::OnLayoutLoaded()
{
    m_open = true;
    m_purchasing = false;
    const uint32_t portrait = CharacterHelper::GetPortraitAnimationId(m_birdKind);
    const Engine::String powerName = CharacterHelper::GetPowerName(m_birdKind);
    Engine::String description1;
    Engine::String description2;
    CharacterHelper::GetPowerDescription(m_birdKind, description1, description2);

    Scene* layout = GetLayout();
    auto* background = layout != nullptr ? dynamic_cast<Dialog*>(layout->FindWidget("background")) : nullptr;
    auto* back = background != nullptr ? dynamic_cast<Button*>(background->FindWidget("button_back")) : nullptr;
    if (back != nullptr)
        back->m_clickSignal.Connect({this, &InGamePurchaseBirdRefillScreen::OnBack});
    else
        Engine::LogError((std::string(kLayoutName) + ": no \"background\" dialog with a \"button_back\"").c_str());
    auto* main = layout != nullptr ? dynamic_cast<Dialog*>(layout->FindWidget("main")) : nullptr;
    if (main == nullptr) {
        Engine::LogError((std::string(kLayoutName) + ": no \"main\" dialog").c_str());
        return;
    }

    if (Widget* image = main->FindWidget("image_image")) {
        Engine::FlashAnimationData* data = nullptr;
        if (portrait == 0)
            Engine::LogError(
                ("InGamePurchaseBirdRefillScreen: bird kind " + std::to_string(m_birdKind) + " has no portrait")
                    .c_str());
        else
            data = FindTimeline(portrait, "InGamePurchaseBirdRefillScreen");
        // The node takes its place from the placeholder, so it is built before RemoveWidget drops
        // the placeholder. Without a timeline the placeholder still goes and the spot stays empty.
        if (data != nullptr) {
            auto* node = new Engine::FlashPlayerNode(data, Engine::kFlashLoopForever, nullptr, true);
            node->SetPosition(PlaceOf(*image));
            node->SetScale(m_birdKind == CharacterHelper::kPortraitAtOwnSize ? 1.0f : kPortraitScale);
            main->AddChild(node);
        }
        main->RemoveWidget("image_image");
    } else {
        Engine::LogError((std::string(kLayoutName) + ": no \"image_image\" in \"main\"").c_str());
    }
    const std::pair<const char*, const Engine::String*> labels[]
        = {{"text_name", &powerName}, {"text_description1", &description1}, {"text_description2", &description2}};
    for (const auto& [name, text] : labels) {
        if (auto* label = dynamic_cast<TextLabel*>(main->FindWidget(name)))
            label->SetText(*text, false);
        else
            Engine::LogError((std::string(kLayoutName) + ": no \"" + name + "\" in \"main\"").c_str());
    }

    // Read once per load, so the label below and the later charge in Buy agree even if the remote
    // setting changes while the popup is open.
    m_price = RemotePrice();
    m_buyButton = dynamic_cast<Button*>(main->FindWidget("button_buy", true));
    if (!m_buyButton) {
        Engine::LogError((std::string(kLayoutName) + ": no \"button_buy\" in \"main\"").c_str());
        return;
    }
    m_buyButton->m_clickSignal.Connect({this, &InGamePurchaseBirdRefillScreen::Buy});
    m_buyButton->SetActive(true);
    if (Widget* sale = m_buyButton->FindWidget("sale_tag", true))
        sale->SetVisible(false);
    if (TextLabel* price = m_buyButton->GetTextLabel("text_price"))
        price->SetText(Engine::String::FromInt(m_price), false);

    SetPurchaseBurst(m_spendEffect,
                     CreateShatterEffect(ParticleEffectLibrary::GetInstance(), PlaceOf(*m_buyButton),
                                         kInLevelPurchaseBurstTexture, true, -1.0f, 1.0f),
                     *this);
}

// The burst hangs from the screen itself, not from the layout, so it has to be taken off by hand;
// the next load makes a new one.
void InGamePurchaseBirdRefillScreen::OnLayoutUnloaded()
{
    if (m_spendEffect && m_spendEffect->GetParent() != nullptr)
        m_spendEffect->RemoveFromParent();
    m_spendEffect = Engine::SharedPtr<Engine::ParticleEffectSet>();
    m_buyButton = Engine::SharedPtr<Button>();
}

void InGamePurchaseBirdRefillScreen::Buy(const Engine::String&)
{
    // The gold is already taken while the count runs, so going on from here would charge the price
    // a second time.
    if (m_purchasing)
        return;
    CurrencyComponent& gold = ProgressLogic::GetInstance().GetPlayer()->GetGoldCurrency();
    if (gold.Get() < m_price) {
        // The shop takes over: closing it later reports nothing here.
        m_open = false;
        Hud::GetInstance().ShowPurchaseGold(kShopSource);
        return;
    }
    PlayPurchase(m_spendEffect.Get(), m_buyButton.Get());
    m_purchasing = true;
    m_elapsed = 0;
    if (m_buyButton)
        m_buyButton->SetActive(false);
    // Kept before the spend lowers it: with 20 gold and a price of 7, Get() falls to 13 while the
    // shown amount is put back to 20, leaving seven steps for UpdateScreen.
    const int32_t before = gold.Get();
    SpendGoldInLevel("in_game_purchase", "anger_meter_refill", m_price);
    // The shown gold counts down from what it was.
    gold.SetDisplayed(before);
    m_onPurchased.Emit(0);
}

void InGamePurchaseBirdRefillScreen::UpdateScreen(uint32_t _frameTime)
{
    // StepShownGold changes the profile's shown gold, so it must not run before a purchase; the &&
    // sees to that.
    if (m_purchasing && StepShownGold(m_elapsed, _frameTime))
        OnBack("back_button");
}

void InGamePurchaseBirdRefillScreen::OnBack(const Engine::String&)
{
    if (Hud::GetInstance().GetTopScreen() == this)
        Hud::GetInstance().PopScreen();
    m_purchasing = false;
    if (!m_open)
        return;
    // Cleared before the signal goes out, so a listener that calls OnBack again returns above and
    // the close is reported once. The listeners are dropped after Emit, or none would hear it.
    m_open = false;
    m_onClosed.Emit();
    m_birdKind = 0;
    m_onPurchased.DisconnectAll();
    m_onClosed.DisconnectAll();
}

} // namespace Kelvane::Fizzgrove
