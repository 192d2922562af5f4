#include "source/game/hud/InGamePurchaseBirdRefillScreen.h"

#include "engine/Core/Log.h"
#include "source/gui/ScreenIds.h"
#include "engine/Particles/ParticleEffectSet.h"
#include "source/TQNUsers/TQNPlayer.h"
#include "source/game/effects/ParticleEffectLibrary.h"
#include "source/gui/Button.h"
#include "source/gui/Dialog.h"
#include "source/gui/Scene.h"
#include "source/gui/TextLabel.h"
#include "source/map/ProgressLogic.h"
#include "source/maphud/Hud.h"
#include "source/game/hud/InLevelPurchase.h"
#include "source/state/RemoteSettingAt.h"

#include <string>

namespace Kelvane::Fizzgrove {

KELVANE_REGISTER_CLASS(InGamePurchaseBirdRefillScreen);

namespace {

int32_t RemotePrice()
{
    const Json::Value& price = RemoteSettingAt({"prices", "gold", "BirdBoostRefill"});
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
    Scene* layout = GetLayout();
    auto* background = layout != nullptr ? dynamic_cast<Dialog*>(layout->FindWidget("background")) : nullptr;
    auto* back = background != nullptr ? dynamic_cast<Button*>(background->FindWidget("button_back")) : nullptr;
    if (back != nullptr)
        back->m_clickSignal.Connect({this, &InGamePurchaseBirdRefillScreen::OnBack});
    else
        Engine::LogError((std::string(kLayoutName) + ": no \"background\" dialog with a \"button_back\"").c_str());

    m_price = RemotePrice();
    auto* main = layout != nullptr ? dynamic_cast<Dialog*>(layout->FindWidget("main")) : nullptr;
    m_buyButton = main != nullptr ? dynamic_cast<Button*>(main->FindWidget("button_buy", true)) : nullptr;
    if (!m_buyButton) {
        Engine::LogError((std::string(kLayoutName) + ": no \"main\" dialog with a \"button_buy\"").c_str());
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

void InGamePurchaseBirdRefillScreen::OnLayoutUnloaded()
{
    if (m_spendEffect && m_spendEffect->GetParent() != nullptr)
        m_spendEffect->RemoveFromParent();
    m_spendEffect = Engine::SharedPtr<Engine::ParticleEffectSet>();
    m_buyButton = Engine::SharedPtr<Button>();
}

void InGamePurchaseBirdRefillScreen::Buy(const Engine::String&)
{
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
    const int32_t before = gold.Get();
    SpendGoldInLevel("in_game_purchase", "anger_meter_refill", m_price);
    // The shown gold counts down from what it was.
    gold.SetDisplayed(before);
    m_onPurchased.Emit(0);
}

void InGamePurchaseBirdRefillScreen::UpdateScreen(uint32_t _frameTime)
{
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
    m_open = false;
    m_onClosed.Emit();
    m_birdKind = 0;
    m_onPurchased.DisconnectAll();
    m_onClosed.DisconnectAll();
}

} // namespace Kelvane::Fizzgrove
