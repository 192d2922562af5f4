/*
 * Declares the concrete tutorial popups, each tying a class to the number of its page. Most come
 * from one macro and differ only in that number, which the constructor hands to TutorialBase to
 * choose the layout file. Two are written out by hand because they change what happens when the
 * page loads or when OK is pressed. The number is also a class constant, so it can be read without
 * making a screen.
 */
#pragma once
#include "source/gui/ScreenIds.h"
#include "source/tutorials/TutorialBase.h"

#include <cstdint>

namespace Kelvane::Fizzgrove {

// One tutorial page: the class only names which id of the registry it shows.
#define KELVANE_TUTORIAL_SCREEN(_name, _id) \
    class _name : public TutorialBase { \
        KELVANE_CLASS(_name, TutorialBase) \
    public: \
        static constexpr int32_t kTutorialId = _id; \
        _name() : TutorialBase(_id) { SetKind(ScreenId::kTutorial); } \
    }

// The id selects the page: 1 loads "tutorials/tutorial_1.json". Since only the low 8 bits reach
// the file name, ids must stay within 0 to 255 to keep pages apart; 257 would show page 1 again.
KELVANE_TUTORIAL_SCREEN(T_eTutorial_Match3Bubbles, 1);
KELVANE_TUTORIAL_SCREEN(T_eTutorial_BounceShots, 2);
KELVANE_TUTORIAL_SCREEN(T_eTutorial_LimitedMoves, 3);
KELVANE_TUTORIAL_SCREEN(T_eTutorial_HelpfulCritters, 4);
KELVANE_TUTORIAL_SCREEN(T_eTutorial_Streaks, 5);
KELVANE_TUTORIAL_SCREEN(T_eTutorial_BubbleSwap, 6);
KELVANE_TUTORIAL_SCREEN(T_eTutorial_ClearTheTop, 7);
KELVANE_TUTORIAL_SCREEN(T_eTutorial_BossLevels, 8);
KELVANE_TUTORIAL_SCREEN(T_eTutorial_PopThePigs, 9);
KELVANE_TUTORIAL_SCREEN(T_eTutorial_RotatingLevels, 10);
KELVANE_TUTORIAL_SCREEN(T_eTutorial_TimedLevels, 11);
KELVANE_TUTORIAL_SCREEN(T_eTutorial_FreeTheCritters, 12);
KELVANE_TUTORIAL_SCREEN(T_eTutorial_RainbowBubble, 13);
KELVANE_TUTORIAL_SCREEN(T_eTutorial_FireballBubble, 14);
KELVANE_TUTORIAL_SCREEN(T_eTutorial_FoggyBadBubble, 15);
KELVANE_TUTORIAL_SCREEN(T_eTutorial_PackBlitz, 16);
KELVANE_TUTORIAL_SCREEN(T_eTutorial_ThornsBadBubble, 17);
KELVANE_TUTORIAL_SCREEN(T_eTutorial_QuillaBombs, 18);
KELVANE_TUTORIAL_SCREEN(T_eTutorial_OrchelColourBurst, 19);
KELVANE_TUTORIAL_SCREEN(T_eTutorial_OveliaPower, 20);
KELVANE_TUTORIAL_SCREEN(T_eTutorial_ThudoPower, 21);
KELVANE_TUTORIAL_SCREEN(T_eTutorial_WoodBlocks, 22);
KELVANE_TUTORIAL_SCREEN(T_eTutorial_StoneBlocks, 23);
KELVANE_TUTORIAL_SCREEN(T_eTutorial_GlassBlocks, 24);
KELVANE_TUTORIAL_SCREEN(T_eTutorial_PaytoFill, 25);
KELVANE_TUTORIAL_SCREEN(T_eTutorial_RainbowReminder, 26);
KELVANE_TUTORIAL_SCREEN(T_eTutorial_PackBomb, 27);
// Ids are written out, not counted from the position in the list: 28 is not used here, so this one
// is 29 and loads "tutorials/tutorial_29.json".
KELVANE_TUTORIAL_SCREEN(T_eTutorial_PackSplash, 29);
KELVANE_TUTORIAL_SCREEN(T_eTutorial_HoneyComb, 30);
KELVANE_TUTORIAL_SCREEN(T_eTutorial_KarroPower, 31);
KELVANE_TUTORIAL_SCREEN(T_eTutorial_ThirdBoost, 32);
KELVANE_TUTORIAL_SCREEN(T_eTutorial_Mushroom, 33);
KELVANE_TUTORIAL_SCREEN(T_eTutorial_SkeenPower, 34);
KELVANE_TUTORIAL_SCREEN(T_eTutorial_Sandstorms, 35);
KELVANE_TUTORIAL_SCREEN(T_eTutorial_BubblePlus, 36);
KELVANE_TUTORIAL_SCREEN(T_eTutorial_BubbleMinus, 37);
KELVANE_TUTORIAL_SCREEN(T_eTutorial_FlitzPower, 38);
KELVANE_TUTORIAL_SCREEN(T_eTutorial_LavaBubble, 39);
KELVANE_TUTORIAL_SCREEN(T_eTutorial_YseldePower, 40);
KELVANE_TUTORIAL_SCREEN(T_eTutorial_CollectEggs, 41);
KELVANE_TUTORIAL_SCREEN(T_eTutorial_FlowerOne, 42);
KELVANE_TUTORIAL_SCREEN(T_eTutorial_FlowerTwo, 43);
// 44 is passed over in the same way, and 54 further down. Closing a gap by renumbering would point
// the later classes at other pages.
KELVANE_TUTORIAL_SCREEN(T_eTutorial_TammelPower, 45);
KELVANE_TUTORIAL_SCREEN(T_eTutorial_SplashFlower, 46);
KELVANE_TUTORIAL_SCREEN(T_eTutorial_PimoPower, 47);
KELVANE_TUTORIAL_SCREEN(T_eTutorial_LindraPower, 48);
KELVANE_TUTORIAL_SCREEN(T_eTutorial_PackBurst, 49);
KELVANE_TUTORIAL_SCREEN(T_eTutorial_PeepletsPower, 50);
KELVANE_TUTORIAL_SCREEN(T_eTutorial_PurchaseAngerMeter, 51);
KELVANE_TUTORIAL_SCREEN(T_eTutorial_EagleEye, 52);
KELVANE_TUTORIAL_SCREEN(T_eTutorial_UnlimitedLivesBonus, 53);
KELVANE_TUTORIAL_SCREEN(T_eTutorial_ZephraPower, 55);
KELVANE_TUTORIAL_SCREEN(T_eTutorial_HalloweenKarroPower, 56);
KELVANE_TUTORIAL_SCREEN(T_eTutorial_SuperKarroPower, 57);
KELVANE_TUTORIAL_SCREEN(T_eTutorial_FizzFruit, 58);
KELVANE_TUTORIAL_SCREEN(T_eTutorial_SpinFruit, 59);
KELVANE_TUTORIAL_SCREEN(T_eTutorial_SuperFireball, 60);
// 61 is missing from this list because InfiniteLevelUnlockTutorialScreen below takes it.
KELVANE_TUTORIAL_SCREEN(T_eTutorial_InfiniteLevelFirstPlay, 62);
KELVANE_TUTORIAL_SCREEN(T_eTutorial_DromundPower, 63);
KELVANE_TUTORIAL_SCREEN(T_eTutorial_SuperRainbow, 64);
KELVANE_TUTORIAL_SCREEN(T_eTutorial_CollectEggsSummer, 65);

#undef KELVANE_TUTORIAL_SCREEN

// The endless mode's unlock: shows the mode's picture from its own pack.
class InfiniteLevelUnlockTutorialScreen : public TutorialBase {
    KELVANE_CLASS(InfiniteLevelUnlockTutorialScreen, GUIScreen)

public:
    // Fills the gap the macro list leaves between 60 and 62, so the page is
    // "tutorials/tutorial_61.json".
    static constexpr int32_t kTutorialId = 61;
    // Handed to s_loadResourcePack as the page loads, before the picture is set.
    static constexpr int32_t kResourcePack = 297;
    // Replaces the texture of the page's "tutorial_image" widget once the base class has finished
    // with the layout.
    static constexpr uint32_t kImageTexture = 0x55114007;
    // Loads a resource pack (reference-counted); set by the game at start-up.
    static void (*s_loadResourcePack)(int32_t _pack);

    // Only the id is passed on here. The pack and the picture wait for OnLayoutLoaded, as the
    // widgets can't be looked up before the page exists.
    InfiniteLevelUnlockTutorialScreen() : TutorialBase(kTutorialId) { SetKind(ScreenId::kTutorial); }
    void OnLayoutLoaded() override;
};

// A guest bird arrived on the map.
class LocalGuestBirdUnlockTutorialScreen : public TutorialBase {
    KELVANE_CLASS(LocalGuestBirdUnlockTutorialScreen, GUIScreen)

public:
    // Follows 65, the last id of the macro list, and loads "tutorials/tutorial_66.json".
    static constexpr int32_t kTutorialId = 66;
    // The guest bird's info screen, made by name: it sits above this layer.
    static constexpr const char* kInfoScreen = "GuestBirdInfoScreen";
    // Set up just like a macro-made page; the class is written out only to override OnOkPressed
    // and to hold the name of the screen it opens.
    LocalGuestBirdUnlockTutorialScreen() : TutorialBase(kTutorialId) { SetKind(ScreenId::kTutorial); }
    // OK leads to the bird's info screen, which takes the tutorial's place; no controller is asked.
    void OnOkPressed() override;
};

} // namespace Kelvane::Fizzgrove
