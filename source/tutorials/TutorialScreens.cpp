/*
 * Registers the tutorial classes and gives the two that are more than a page their own behaviour.
 * One brings in a resource pack before its page is set up and then puts a picture from it on the
 * page. The other answers OK by opening an information screen. Everything else, from loading the
 * page to asking the controller, is left to TutorialBase.
 */
#include "source/tutorials/TutorialScreens.h"

#include "source/gui/Dialog.h"
#include "source/gui/Image.h"
#include "source/gui/Scene.h"
#include "source/maphud/Hud.h"

namespace Kelvane::Fizzgrove {

// The list follows the header's declarations in order, with the two hand-written screens last. A
// tutorial added there needs its line here too.
KELVANE_REGISTER_CLASS(T_eTutorial_Match3Bubbles);
KELVANE_REGISTER_CLASS(T_eTutorial_BounceShots);
KELVANE_REGISTER_CLASS(T_eTutorial_LimitedMoves);
KELVANE_REGISTER_CLASS(T_eTutorial_HelpfulCritters);
KELVANE_REGISTER_CLASS(T_eTutorial_Streaks);
KELVANE_REGISTER_CLASS(T_eTutorial_BubbleSwap);
KELVANE_REGISTER_CLASS(T_eTutorial_ClearTheTop);
KELVANE_REGISTER_CLASS(T_eTutorial_BossLevels);
KELVANE_REGISTER_CLASS(T_eTutorial_PopThePigs);
KELVANE_REGISTER_CLASS(T_eTutorial_RotatingLevels);
KELVANE_REGISTER_CLASS(T_eTutorial_TimedLevels);
KELVANE_REGISTER_CLASS(T_eTutorial_FreeTheCritters);
KELVANE_REGISTER_CLASS(T_eTutorial_RainbowBubble);
KELVANE_REGISTER_CLASS(T_eTutorial_FireballBubble);
KELVANE_REGISTER_CLASS(T_eTutorial_FoggyBadBubble);
KELVANE_REGISTER_CLASS(T_eTutorial_PackBlitz);
KELVANE_REGISTER_CLASS(T_eTutorial_ThornsBadBubble);
KELVANE_REGISTER_CLASS(T_eTutorial_QuillaBombs);
KELVANE_REGISTER_CLASS(T_eTutorial_OrchelColourBurst);
KELVANE_REGISTER_CLASS(T_eTutorial_OveliaPower);
KELVANE_REGISTER_CLASS(T_eTutorial_ThudoPower);
KELVANE_REGISTER_CLASS(T_eTutorial_WoodBlocks);
KELVANE_REGISTER_CLASS(T_eTutorial_StoneBlocks);
KELVANE_REGISTER_CLASS(T_eTutorial_GlassBlocks);
KELVANE_REGISTER_CLASS(T_eTutorial_PaytoFill);
KELVANE_REGISTER_CLASS(T_eTutorial_RainbowReminder);
KELVANE_REGISTER_CLASS(T_eTutorial_PackBomb);
KELVANE_REGISTER_CLASS(T_eTutorial_PackSplash);
KELVANE_REGISTER_CLASS(T_eTutorial_HoneyComb);
KELVANE_REGISTER_CLASS(T_eTutorial_KarroPower);
KELVANE_REGISTER_CLASS(T_eTutorial_ThirdBoost);
KELVANE_REGISTER_CLASS(T_eTutorial_Mushroom);
KELVANE_REGISTER_CLASS(T_eTutorial_SkeenPower);
KELVANE_REGISTER_CLASS(T_eTutorial_Sandstorms);
KELVANE_REGISTER_CLASS(T_eTutorial_BubblePlus);
KELVANE_REGISTER_CLASS(T_eTutorial_BubbleMinus);
KELVANE_REGISTER_CLASS(T_eTutorial_FlitzPower);
KELVANE_REGISTER_CLASS(T_eTutorial_LavaBubble);
KELVANE_REGISTER_CLASS(T_eTutorial_YseldePower);
KELVANE_REGISTER_CLASS(T_eTutorial_CollectEggs);
KELVANE_REGISTER_CLASS(T_eTutorial_FlowerOne);
KELVANE_REGISTER_CLASS(T_eTutorial_FlowerTwo);
KELVANE_REGISTER_CLASS(T_eTutorial_TammelPower);
KELVANE_REGISTER_CLASS(T_eTutorial_SplashFlower);
KELVANE_REGISTER_CLASS(T_eTutorial_PimoPower);
KELVANE_REGISTER_CLASS(T_eTutorial_LindraPower);
KELVANE_REGISTER_CLASS(T_eTutorial_PackBurst);
KELVANE_REGISTER_CLASS(T_eTutorial_PeepletsPower);
KELVANE_REGISTER_CLASS(T_eTutorial_PurchaseAngerMeter);
KELVANE_REGISTER_CLASS(T_eTutorial_EagleEye);
KELVANE_REGISTER_CLASS(T_eTutorial_UnlimitedLivesBonus);
KELVANE_REGISTER_CLASS(T_eTutorial_ZephraPower);
KELVANE_REGISTER_CLASS(T_eTutorial_HalloweenKarroPower);
KELVANE_REGISTER_CLASS(T_eTutorial_SuperKarroPower);
KELVANE_REGISTER_CLASS(T_eTutorial_FizzFruit);
KELVANE_REGISTER_CLASS(T_eTutorial_SpinFruit);
KELVANE_REGISTER_CLASS(T_eTutorial_SuperFireball);
KELVANE_REGISTER_CLASS(T_eTutorial_InfiniteLevelFirstPlay);
KELVANE_REGISTER_CLASS(T_eTutorial_DromundPower);
KELVANE_REGISTER_CLASS(T_eTutorial_SuperRainbow);
KELVANE_REGISTER_CLASS(T_eTutorial_CollectEggsSummer);
KELVANE_REGISTER_CLASS(InfiniteLevelUnlockTutorialScreen);
KELVANE_REGISTER_CLASS(LocalGuestBirdUnlockTutorialScreen);

// The back key comes here as well, since TutorialBase::HandleBack calls the virtual OnOkPressed.
// The inherited UpdateScreen is unchanged, so a controller that answers true still pops the
// tutorial without showing the information screen.
void LocalGuestBirdUnlockTutorialScreen::OnOkPressed()
{
    // A popup in place of the open ones, sliding and fading in: the tutorial slides out meanwhile.
    Hud::GetInstance().ShowScreenByClassName(kInfoScreen);
}

// Null until the game sets it; the page then loads without asking for the pack.
void (*InfiniteLevelUnlockTutorialScreen::s_loadResourcePack)(int32_t) = nullptr;

void InfiniteLevelUnlockTutorialScreen::OnLayoutLoaded()
{
    // The pack is requested first, so that the request comes before both the base class's work on
    // the page and the SetTexture call below.
    if (s_loadResourcePack != nullptr)
        s_loadResourcePack(kResourcePack);
    // The base call wires the OK button and also runs OnTutorialReady, so that hook sees the page
    // before its picture is replaced.
    TutorialBase::OnLayoutLoaded();
    // A missing page, a missing "main" or one that is not a Dialog gives null here, and the
    // picture is then left as the layout has it. The same holds when "tutorial_image" is absent or
    // is not an Image.
    auto* main = GetLayout() != nullptr ? dynamic_cast<Dialog*>(GetLayout()->FindWidget("main", true)) : nullptr;
    // The square icon takes its own size: the page's frame is wider and would stretch it.
    if (auto* image = main != nullptr ? dynamic_cast<Image*>(main->FindWidget("tutorial_image", true)) : nullptr)
        image->SetTexture(kImageTexture, true);
}

} // namespace Kelvane::Fizzgrove
