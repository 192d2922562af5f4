/*
 * Sells one boost in three bundles: it fills the popup from a table of boosts, passes the pressed
 * bundle to the purchase handler and closes when the shown gold has run down. The power-up id has
 * to be in place when OnLayoutLoaded runs, as that looks up the offer and connects the buttons to
 * OnBundlePressed. A press either opens the gold shop or sets m_purchaseMade, which lets
 * UpdateScreen step the count and then call OnBack. m_resetOnClose decides whether OnBack clears
 * the offer or keeps it.
 */
#include "source/game/hud/InGamePurchaseScreen.h"

#include "engine/Core/Log.h"
#include "source/gui/ScreenIds.h"
#include "engine/Drawers/TextureDrawer.h"
#include "engine/Localization/Localization.h"
#include "engine/Particles/ParticleEffectSet.h"
#include "engine/Scenegraph/NodeTransform.h"
#include "source/SpecialEvent/EventService.h"
#include "source/TQNUsers/TQNPlayer.h"
#include "source/game/base/FlashPlayerNodeCrusherIdle.h"
#include "source/game/Characters/FlashPlayerNodeHeralds.h"
#include "source/common/GameProgressHelper.h"
#include "source/game/effects/ParticleEffectLibrary.h"
#include "source/gui/Button.h"
#include "source/gui/Dialog.h"
#include "source/gui/Image.h"
#include "source/gui/Scene.h"
#include "source/gui/TextLabel.h"
#include "source/map/ProgressLogic.h"
#include "source/maphud/Hud.h"
#include "source/sales/Settings.h"
#include "source/game/hud/InLevelPurchase.h"
#include "source/state/RemoteSettingAt.h"

#include <string>

namespace Kelvane::Fizzgrove {

KELVANE_REGISTER_CLASS(InGamePurchaseScreen);

namespace {

// The position in this list is also the index into m_bundles and m_bundleButtons, so the order
// ties a button to what it sells.
constexpr const char* kBundleNames[] = {"buy_bundle1", "buy_bundle2", "buy_bundle3"};
constexpr float kAnimationScale = 1.5f;

struct BoostOffer {
    int32_t powerUpId;
    // The first of three bundles with ids in a row: 9 offers 9, 10 and 11.
    int32_t firstBundle;
    // Under "game" -> "inGamePurchaseScreenTags" in the remote settings.
    const char* tagKey;
    const char* name;
    const char* description1;
    const char* description2;
    uint32_t image;
    // The boost's timeline; 0 for the crusher's own idle animation.
    uint32_t animation;
    // The image and timeline while the boost's super event runs; null for none.
    const char* superEvent;
    uint32_t superImage;
    uint32_t superAnimation;
};

using Id = GameProgressHelper::ePowerUpId;

constexpr BoostOffer kOffers[] = {
    {Id::ePowerUp_ColourCrush, 9, "colourCrush", "Crusher", "Use the Crusher to destroy all bubbles",
     "of the same type. Including Blockers!", 0x9BB1E2FF, 0, nullptr, 0, 0},
    {Id::ePowerUp_Fireball, 6, "fireball", "Fireball", "Use the Fireball to burn through everything",
     "in its path! Including blockers!", 0x2A5BA01C, 0x1649FB71, "Super_Fireball", 0x246C34B0, 0x3BB95BAB},
    {Id::ePowerUp_RainbowBubble, 3, "rainbowBubble", "Rainbow Bubble", "Use a Rainbow Bubble to match with",
     "any bubble colors and pop them!", 0x8811099C, 0xBCD3828F, "Super_Rainbow", 0x2BE27012, 0x8A9D4F7F},
    {Id::ePowerUp_EagleEye, 12, "eagleEye", "Talonar Eye", "Use the Talonar Eye to Extend the",
     "aiming line and never miss a Shot!", 0xF0E56036, 0x9E25F9C2, nullptr, 0, 0},
};

// Null for an id outside the table, such as the 0 that OnBack leaves; OnLayoutLoaded then shows
// empty texts and no boost picture.
const BoostOffer* FindOffer(int32_t _powerUpId)
{
    for (const BoostOffer& offer : kOffers) {
        if (offer.powerUpId == _powerUpId)
            return &offer;
    }
    return nullptr;
}

CurrencyComponent& Gold()
{
    return ProgressLogic::GetInstance().GetPlayer()->GetGoldCurrency();
}

// The bundle (1 to 3) the remote settings tag as _tag for the boost; 0 for none.
int32_t TaggedBundle(const BoostOffer* _offer, const char* _tag)
{
    if (_offer == nullptr)
        return 0;
    const Json::Value& value = RemoteSettingAt({"game", "inGamePurchaseScreenTags", _offer->tagKey, _tag});
    // 0 matches no button, as the buttons are compared from 1, so a setting that is not a number
    // leaves the tag hidden on all three.
    return value.isNumeric() && value.isConvertibleTo(Json::intValue) ? value.asInt() : 0;
}

// The boost's looping animation; null for no boost.
Engine::Node* CreateBoostAnimation(const BoostOffer* _offer, bool _super)
{
    if (_offer == nullptr)
        return nullptr;
    // Tested before _super, so a row without a timeline shows the crusher either way. The node
    // returned is new, and OnLayoutLoaded puts it in a SharedPtr.
    if (_offer->animation == 0)
        return new FlashPlayerNodeCrusherIdle(nullptr);
    return new FlashPlayerNodeAnimation(_super ? _offer->superAnimation : _offer->animation, true, nullptr);
}

Engine::Vec2 WorldPosition(Engine::Node* _node)
{
    const Engine::Vec3 at = _node->GetWorldTransform().TransformPoint(Engine::Vec3(0.0f, 0.0f, 0.0f));
    return Engine::Vec2(at.x, at.y);
}

void SetShown(Widget* _widget, bool _shown)
{
    if (_widget != nullptr)
        _widget->SetVisible(_shown);
}

void SetLabel(Widget* _widget, const Engine::String& _text)
{
    if (auto* label = dynamic_cast<TextLabel*>(_widget))
        label->SetText(_text, false);
}

} // namespace

InGamePurchaseScreen::InGamePurchaseScreen() : GUIScreen(kLayoutName, ScreenId::kShop, 0) {}

void InGamePurchaseScreen::OnLayoutLoaded()
{
    const BoostOffer* offer = FindOffer(m_powerUpId);
    if (offer != nullptr) {
        for (int32_t i = 0; i < 3; ++i)
            m_bundles[i] = Settings::GetInstance().GetBoostBundle(offer->firstBundle + i);
    }
    // Undoes the false that OnBundlePressed leaves when it sends the player to the gold shop, so
    // an ordinary close after the return clears the offer.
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

    // The super boosts are remote events.
    const bool super = offer != nullptr && offer->superEvent != nullptr && EventService::Find() != nullptr &&
                       EventService::Find()->IsEventRunning(offer->superEvent);
    const uint32_t image = offer == nullptr ? 0 : super ? offer->superImage : offer->image;
    // The animation takes the place of the layout's placeholder picture.
    m_boostAnimation = Engine::SharedPtr<Engine::Node>(CreateBoostAnimation(offer, super));
    if (m_boostAnimation) {
        // The position has to be read before the placeholder is removed below. Without a
        // placeholder the animation stays where it was created.
        if (Widget* placeholder = mainDialog->FindWidget("image_image", true)) {
            const Engine::Vec3 at = placeholder->GetTransform()->GetPosition();
            m_boostAnimation->SetPosition(Engine::Vec2(at.x, at.y));
        }
        m_boostAnimation->SetScale(kAnimationScale);
        mainDialog->AddChild(m_boostAnimation.Get());
    }
    mainDialog->RemoveWidget("image_image");
    SetLabel(mainDialog->FindWidget("text_name", true), offer != nullptr ? Engine::Localization::GetText(offer->name) : "");
    SetLabel(mainDialog->FindWidget("text_description1", true),
             offer != nullptr ? Engine::Localization::GetText(offer->description1) : "");
    SetLabel(mainDialog->FindWidget("text_description2", true),
             offer != nullptr ? Engine::Localization::GetText(offer->description2) : "");

    const int32_t popular = TaggedBundle(offer, "popular");
    const int32_t bestValue = TaggedBundle(offer, "bestValue");
    for (int32_t n = 0; n < 3; ++n) {
        auto* button = dynamic_cast<Button*>(mainDialog->FindWidget(kBundleNames[n], true));
        // Stored before the null test, so a missing button clears the slot instead of leaving one
        // from an earlier load.
        m_bundleButtons[n] = button;
        if (button == nullptr) {
            Engine::LogError((std::string(kLayoutName) + ": no button \"" + kBundleNames[n] + "\"").c_str());
            continue;
        }
        SetLabel(button->FindWidget("amount", true),
                 Engine::String("x") + Engine::String::FromInt(int32_t(m_bundles[n].FirstPack().GetAmount())));
        SetLabel(button->FindWidget("text_price", true), Engine::String::FromInt(m_bundles[n].m_cost));
        // Without a boost there is no picture to show: the layout's place holds none.
        if (auto* boost = dynamic_cast<Image*>(button->FindWidget("image_boost", true))) {
            boost->SetVisible(image != 0);
            if (image != 0)
                boost->SetTexture(image, false);
        }
        SetShown(button->FindWidget("sale_tag", true), false);
        // n counts from 0 and the settings from 1: a popular value of 2 shows the tag on
        // buy_bundle2 only.
        SetShown(button->FindWidget("popular_tag", true), n + 1 == popular);
        SetShown(button->FindWidget("bestValue_tag", true), n + 1 == bestValue);
        button->SetActive(true);
        button->m_clickSignal.Connect({this, &InGamePurchaseScreen::OnBundlePressed});
    }

    // The burst can start at (0, 0) because PlayPurchase moves it to the bought button. layout is
    // not null here, since mainDialog was found in it.
    SetPurchaseBurst(m_purchaseEffect,
                     ParticleEffectLibrary::GetInstance()->CreateSet("Purchase", Engine::Vec2(0.0f, 0.0f),
                                                                     ParticleEffectLibrary::eFireworkSprinkle,
                                                                     kInLevelPurchaseBurstTexture, true, 1.0f),
                     *layout);
}

void InGamePurchaseScreen::OnBundlePressed(const Engine::String& _name)
{
    // The three buttons share this method, so the widget name picks the bundle: buy_bundle3 gives
    // 2. A name not in the list leaves 0, the first bundle.
    int32_t index = 0;
    for (int32_t n = 0; n < 3; ++n) {
        if (_name == kBundleNames[n])
            index = n;
    }
    const BoostBundle& bundle = m_bundles[index];
    if (Gold().Get() < bundle.m_cost) {
        // The shop takes over; this popup keeps its offer for the return.
        m_resetOnClose = false;
        Hud::GetInstance().ShowPurchaseGold("in_game_purchase_screen");
        return;
    }
    // The animation leaves the popup first, so the handler takes it where it shows.
    const Engine::SharedPtr<Engine::Node> animation = ReleaseBoostAnimation();
    // The local reference keeps the node alive through the call even if no parent holds it; the
    // pointer is null when there was no boost. bundle refers into m_bundles, which OnBack
    // overwrites, so a handler that needs it later has to copy it.
    if (!m_handler.IsEmpty())
        m_handler(bundle, kSource, animation.Get());
    PlayPurchase(m_purchaseEffect.Get(), m_bundleButtons[index].Get());
    m_purchaseMade = true;
    m_timer = 0;
    // All three are turned off, not just the bought one, because this method does not test
    // m_purchaseMade: another press during the count would buy again. Slots are empty where the
    // layout had no button.
    for (const Engine::SharedPtr<Button>& button : m_bundleButtons) {
        if (button)
            button->SetActive(false);
    }
}

Engine::SharedPtr<Engine::Node> InGamePurchaseScreen::ReleaseBoostAnimation()
{
    Engine::SharedPtr<Engine::Node> animation = m_boostAnimation;
    m_boostAnimation = Engine::SharedPtr<Engine::Node>();
    if (!animation)
        return animation;
    // Measured while the node is still in the dialog; once it is out, its former parents'
    // transforms no longer count and the place on the screen would be lost.
    const Engine::Vec2 at = WorldPosition(animation.Get());
    if (animation->GetParent() != nullptr)
        animation->RemoveFromParent();
    animation->SetPosition(at);
    // The dialog's scale no longer reaches the node, so the UI scale is multiplied in: at a UI
    // scale of 2 the factor is 1.5 * 2 = 3.
    animation->SetScale(kAnimationScale * Engine::TextureDrawer::GetUIScale());
    // Shown by the node that holds the popup screen, where there is one.
    if (Engine::Node* holder = GetParent())
        holder->AddChild(animation.Get());
    return animation;
}

void InGamePurchaseScreen::UpdateScreen(uint32_t _frameTime)
{
    // Without a purchase the count must not run, as it would change the profile's shown gold and
    // close the popup.
    if (!m_purchaseMade)
        return;
    if (StepShownGold(m_timer, _frameTime)) {
        // OnBack does not clear this flag, so it is cleared here first; left set, the next update
        // would go on counting and close again.
        m_purchaseMade = false;
        OnBack("back_button");
    }
}

void InGamePurchaseScreen::OnBack(const Engine::String&)
{
    if (Hud::GetInstance().GetTopScreen() == this)
        Hud::GetInstance().PopScreen();
    // After a trip to the gold shop the id, handler and bundles stay, so the layout can load again
    // with the same offer.
    if (!m_resetOnClose)
        return;
    // From here on the screen lets go of everything from this sale, so the next opener has to set
    // the id and the handler again.
    m_powerUpId = 0;
    m_handler = PurchaseHandler();
    m_boostAnimation = Engine::SharedPtr<Engine::Node>();
    m_purchaseEffect = Engine::SharedPtr<Engine::ParticleEffectSet>();
    for (Engine::SharedPtr<Button>& button : m_bundleButtons)
        button = Engine::SharedPtr<Button>();
    m_bundles.fill(BoostBundle());
}

} // namespace Kelvane::Fizzgrove
