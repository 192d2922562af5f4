/*
 * Turns a tutorial id into its popup and has the local player record that it was shown. Showing
 * runs in a fixed order: range check, HUD popup, analytics event, mark on the player, then the
 * controller, so an id that opens no popup leaves no trace. The id ties together separate lists
 * that must be kept in step by hand: the analytics names, the screens and the bird powers. Nothing
 * is stored here between calls; the record lives in the player that ProgressLogic returns.
 */
#include "source/tutorials/Tutorials.h"

#include "engine/Core/Log.h"
#include "source/map/ProgressLogic.h"
#include "source/maphud/Hud.h"
#include "source/TQNUsers/IPlayerAnalyticsCB.h"
#include "source/TQNUsers/TQNPlayer.h"
#include "source/tutorials/TutorialScreens.h"

#include <array>
#include <string>

namespace Kelvane::Fizzgrove {

namespace {
constexpr int32_t kFirstTutorial = 1;
// Inclusive. Adding a tutorial at the end takes three changes: this limit, a name at the same
// position in kNames and a case in ShowScreenOf. With the limit left as it is, ShowTutorial turns
// the new id away before it looks for a screen.
constexpr int32_t kLastTutorial = 66;
constexpr int32_t kTutorialVersion = 1;

// The position in the list is the id, so inserting, moving or removing an entry in the middle
// would send later tutorials to analytics under the wrong name. Slot 0 is the fallback, which
// makes 67 entries for ids 0 to 66. A surplus name does not compile, but a lacking one does and
// leaves a null pointer in the last slot.
constexpr std::array<const char*, kLastTutorial + 1> kNames = {
    "none",
    "match_3_bubbles",
    "bounce_shots",
    "limited_moves",
    "helpful_critters",
    "streaks",
    "bubble swap",
    "clear_the_top",
    "boss_levels",
    "pop_the_pigs",
    "rotating_levels",
    "timed_levels",
    "free_the_critters",
    "rainbow_bubble",
    "fireball",
    "cloudy_bubble",
    "blitz_fruit",
    "spikey_bubble",
    "quilla_pop",
    "orchel_pop",
    "ovelia_pop",
    "thudo_pop",
    "wood",
    "stone",
    "glass",
    "pay_to_fill",
    "rainbow_reminder",
    "pack_bomb",
    "free_boost_video_ad",
    "pack_splash",
    "honey",
    "karro_pop",
    "colour_crush",
    "mushrooms",
    "skeen_pop",
    "sandstorms",
    "plus_bubble",
    "minus_bubble",
    "flitz_pop",
    "lava",
    "yselde_pop",
    "candy",
    "flower_bomb_1",
    "flower_bomb_2",
    "joined_the_flock",
    "tammel_pop",
    "flower_splash",
    "pimo_pop",
    "lindra_pop",
    "pack_burst",
    "peeplet_pop",
    "purchase_anger_meter",
    "eagle_eye",
    "unlimited_lives",
    "crusher",
    "zephra_pop",
    "halloween_karro_pop",
    "super_karro_pop",
    "fizz_fruit",
    "spin_fruit",
    "super_fireball",
    "InfiniteLevelUnlocked",
    "InfiniteLevelFirstPlay",
    "DromundPower",
    "SuperRainbow",
    "CollectEggsSummer",
    "LocalGuestBirdUnlocked"
};

// Pairs a power kind, the search key, with a tutorial id. The two are separate numberings that
// overlap: kind 34 leads to tutorial 21, while tutorial 34 belongs to kind 42.
struct BirdTutorial {
    int32_t powerKind;
    int32_t tutorialId;
};
// Kinds may share a tutorial, as 40 and 63 do with 31, but a kind should have one row, because the
// search stops at the first match. The rows are sorted by kind for the reader; the search does not
// depend on it. Every tutorial id used here has a case in ShowScreenOf.
constexpr BirdTutorial kBirdTutorials[] = {
    {4, 18},  {13, 19}, {33, 48}, {34, 21}, {40, 31}, {42, 34}, {48, 38}, {49, 40}, {53, 45},
    {55, 47}, {56, 20}, {57, 50}, {59, 55}, {61, 56}, {62, 57}, {63, 31}, {70, 63},
};

// The id's screen through the HUD; null for an id without one.
Engine::Screen* ShowScreenOf(int32_t _id, bool _keepOpen)
{
    // The screen type is a template argument and has to be known at compile time, so each id needs
    // a case of its own instead of a lookup by number.
    switch (_id) {
    case 1:
        // Only the screen type and _keepOpen matter when comparing cases; the other arguments are
        // the same for every id. ShowPopup may also give null, which ShowTutorial treats like an
        // id without a screen.
        return Hud::GetInstance().ShowPopup<T_eTutorial_Match3Bubbles>(0, _keepOpen, true, true, false);
    case 2:
        return Hud::GetInstance().ShowPopup<T_eTutorial_BounceShots>(0, _keepOpen, true, true, false);
    case 3:
        return Hud::GetInstance().ShowPopup<T_eTutorial_LimitedMoves>(0, _keepOpen, true, true, false);
    case 4:
        return Hud::GetInstance().ShowPopup<T_eTutorial_HelpfulCritters>(0, _keepOpen, true, true, false);
    case 5:
        return Hud::GetInstance().ShowPopup<T_eTutorial_Streaks>(0, _keepOpen, true, true, false);
    case 6:
        return Hud::GetInstance().ShowPopup<T_eTutorial_BubbleSwap>(0, _keepOpen, true, true, false);
    case 7:
        return Hud::GetInstance().ShowPopup<T_eTutorial_ClearTheTop>(0, _keepOpen, true, true, false);
    case 8:
        return Hud::GetInstance().ShowPopup<T_eTutorial_BossLevels>(0, _keepOpen, true, true, false);
    case 9:
        return Hud::GetInstance().ShowPopup<T_eTutorial_PopThePigs>(0, _keepOpen, true, true, false);
    case 10:
        return Hud::GetInstance().ShowPopup<T_eTutorial_RotatingLevels>(0, _keepOpen, true, true, false);
    case 11:
        return Hud::GetInstance().ShowPopup<T_eTutorial_TimedLevels>(0, _keepOpen, true, true, false);
    case 12:
        return Hud::GetInstance().ShowPopup<T_eTutorial_FreeTheCritters>(0, _keepOpen, true, true, false);
    case 13:
        return Hud::GetInstance().ShowPopup<T_eTutorial_RainbowBubble>(0, _keepOpen, true, true, false);
    case 14:
        return Hud::GetInstance().ShowPopup<T_eTutorial_FireballBubble>(0, _keepOpen, true, true, false);
    case 15:
        return Hud::GetInstance().ShowPopup<T_eTutorial_FoggyBadBubble>(0, _keepOpen, true, true, false);
    case 16:
        return Hud::GetInstance().ShowPopup<T_eTutorial_PackBlitz>(0, _keepOpen, true, true, false);
    case 17:
        return Hud::GetInstance().ShowPopup<T_eTutorial_ThornsBadBubble>(0, _keepOpen, true, true, false);
    case 18:
        return Hud::GetInstance().ShowPopup<T_eTutorial_QuillaBombs>(0, _keepOpen, true, true, false);
    case 19:
        return Hud::GetInstance().ShowPopup<T_eTutorial_OrchelColourBurst>(0, _keepOpen, true, true, false);
    case 20:
        return Hud::GetInstance().ShowPopup<T_eTutorial_OveliaPower>(0, _keepOpen, true, true, false);
    case 21:
        return Hud::GetInstance().ShowPopup<T_eTutorial_ThudoPower>(0, _keepOpen, true, true, false);
    case 22:
        return Hud::GetInstance().ShowPopup<T_eTutorial_WoodBlocks>(0, _keepOpen, true, true, false);
    case 23:
        return Hud::GetInstance().ShowPopup<T_eTutorial_StoneBlocks>(0, _keepOpen, true, true, false);
    case 24:
        return Hud::GetInstance().ShowPopup<T_eTutorial_GlassBlocks>(0, _keepOpen, true, true, false);
    case 25:
        return Hud::GetInstance().ShowPopup<T_eTutorial_PaytoFill>(0, _keepOpen, true, true, false);
    case 26:
        return Hud::GetInstance().ShowPopup<T_eTutorial_RainbowReminder>(0, _keepOpen, true, true, false);
    case 27:
        return Hud::GetInstance().ShowPopup<T_eTutorial_PackBomb>(0, _keepOpen, true, true, false);
    case 29:
        return Hud::GetInstance().ShowPopup<T_eTutorial_PackSplash>(0, _keepOpen, true, true, false);
    case 30:
        return Hud::GetInstance().ShowPopup<T_eTutorial_HoneyComb>(0, _keepOpen, true, true, false);
    case 31:
        return Hud::GetInstance().ShowPopup<T_eTutorial_KarroPower>(0, _keepOpen, true, true, false);
    case 32:
        return Hud::GetInstance().ShowPopup<T_eTutorial_ThirdBoost>(0, _keepOpen, true, true, false);
    case 33:
        return Hud::GetInstance().ShowPopup<T_eTutorial_Mushroom>(0, _keepOpen, true, true, false);
    case 34:
        return Hud::GetInstance().ShowPopup<T_eTutorial_SkeenPower>(0, _keepOpen, true, true, false);
    case 35:
        return Hud::GetInstance().ShowPopup<T_eTutorial_Sandstorms>(0, _keepOpen, true, true, false);
    case 36:
        return Hud::GetInstance().ShowPopup<T_eTutorial_BubblePlus>(0, _keepOpen, true, true, false);
    case 37:
        return Hud::GetInstance().ShowPopup<T_eTutorial_BubbleMinus>(0, _keepOpen, true, true, false);
    case 38:
        return Hud::GetInstance().ShowPopup<T_eTutorial_FlitzPower>(0, _keepOpen, true, true, false);
    case 39:
        return Hud::GetInstance().ShowPopup<T_eTutorial_LavaBubble>(0, _keepOpen, true, true, false);
    case 40:
        return Hud::GetInstance().ShowPopup<T_eTutorial_YseldePower>(0, _keepOpen, true, true, false);
    // Screen types and analytics names do not always match, so go by the number: 41 is reported as
    // "candy" and opens T_eTutorial_CollectEggs.
    case 41:
        return Hud::GetInstance().ShowPopup<T_eTutorial_CollectEggs>(0, _keepOpen, true, true, false);
    case 42:
        return Hud::GetInstance().ShowPopup<T_eTutorial_FlowerOne>(0, _keepOpen, true, true, false);
    case 43:
        return Hud::GetInstance().ShowPopup<T_eTutorial_FlowerTwo>(0, _keepOpen, true, true, false);
    case 45:
        return Hud::GetInstance().ShowPopup<T_eTutorial_TammelPower>(0, _keepOpen, true, true, false);
    case 46:
        return Hud::GetInstance().ShowPopup<T_eTutorial_SplashFlower>(0, _keepOpen, true, true, false);
    case 47:
        return Hud::GetInstance().ShowPopup<T_eTutorial_PimoPower>(0, _keepOpen, true, true, false);
    case 48:
        return Hud::GetInstance().ShowPopup<T_eTutorial_LindraPower>(0, _keepOpen, true, true, false);
    case 49:
        return Hud::GetInstance().ShowPopup<T_eTutorial_PackBurst>(0, _keepOpen, true, true, false);
    case 50:
        return Hud::GetInstance().ShowPopup<T_eTutorial_PeepletsPower>(0, _keepOpen, true, true, false);
    case 51:
        return Hud::GetInstance().ShowPopup<T_eTutorial_PurchaseAngerMeter>(0, _keepOpen, true, true, false);
    case 52:
        return Hud::GetInstance().ShowPopup<T_eTutorial_EagleEye>(0, _keepOpen, true, true, false);
    case 53:
        return Hud::GetInstance().ShowPopup<T_eTutorial_UnlimitedLivesBonus>(0, _keepOpen, true, true, false);
    case 55:
        return Hud::GetInstance().ShowPopup<T_eTutorial_ZephraPower>(0, _keepOpen, true, true, false);
    case 56:
        return Hud::GetInstance().ShowPopup<T_eTutorial_HalloweenKarroPower>(0, _keepOpen, true, true, false);
    case 57:
        return Hud::GetInstance().ShowPopup<T_eTutorial_SuperKarroPower>(0, _keepOpen, true, true, false);
    case 58:
        return Hud::GetInstance().ShowPopup<T_eTutorial_FizzFruit>(0, _keepOpen, true, true, false);
    case 59:
        return Hud::GetInstance().ShowPopup<T_eTutorial_SpinFruit>(0, _keepOpen, true, true, false);
    case 60:
        return Hud::GetInstance().ShowPopup<T_eTutorial_SuperFireball>(0, _keepOpen, true, true, false);
    case 61:
        return Hud::GetInstance().ShowPopup<InfiniteLevelUnlockTutorialScreen>(0, _keepOpen, true, true, false);
    case 62:
        return Hud::GetInstance().ShowPopup<T_eTutorial_InfiniteLevelFirstPlay>(0, _keepOpen, true, true, false);
    case 63:
        return Hud::GetInstance().ShowPopup<T_eTutorial_DromundPower>(0, _keepOpen, true, true, false);
    case 64:
        return Hud::GetInstance().ShowPopup<T_eTutorial_SuperRainbow>(0, _keepOpen, true, true, false);
    case 65:
        return Hud::GetInstance().ShowPopup<T_eTutorial_CollectEggsSummer>(0, _keepOpen, true, true, false);
    case 66:
        return Hud::GetInstance().ShowPopup<LocalGuestBirdUnlockTutorialScreen>(0, _keepOpen, true, true, false);
    default:
        // Ids 28, 44 and 54 lie inside the valid range and have names, yet end here because they
        // have no case.
        return nullptr;
    }
}
} // namespace

// The range is tested before the id becomes an index, so a negative id cannot turn into a huge
// size_t: -1 and 67 both give "none". A name does not imply a screen: 28 gives
// "free_boost_video_ad", though ShowTutorial returns null for it.
Engine::String GetTutorialName(int32_t _id)
{
    return Engine::String(_id >= kFirstTutorial && _id <= kLastTutorial ? kNames[size_t(_id)] : kNames[0]);
}

// Shows first and records afterwards, because only the returned screen tells whether the popup
// really opened. Without a player the popup still appears and is returned, but nothing is sent or
// marked.
Engine::Screen* ShowTutorial(int32_t _id, bool _closeOpenPopups, ITutorialController* _controller)
{
    TQNPlayer* player = ProgressLogic::GetInstance().GetPlayer();
    // Only ids outside the range are logged. An id inside it that has no screen returns null
    // silently further down.
    if (_id < kFirstTutorial || _id > kLastTutorial) {
        Engine::LogInfo(("no tutorial has the id " + std::to_string(_id)).c_str());
        return nullptr;
    }
    // The flag is inverted on the way: callers say whether to close the open popups, while the HUD
    // is told whether to keep them. The default of false therefore keeps them open.
    Engine::Screen* screen = ShowScreenOf(_id, !_closeOpenPopups);
    if (screen == nullptr)
        return nullptr;
    // This must be asked before MarkTutorialComplete below; the other way round, the tutorial
    // would already count as completed and its first showing would send no event. When there is no
    // analytics object the event is skipped, but the id is still marked.
    if (player != nullptr && !player->HasCompletedTutorial(_id))
        if (IPlayerAnalyticsCB* analytics = IPlayerAnalyticsCB::Get())
            analytics->TutorialStep(GetTutorialName(_id), _id, kTutorialVersion);
    // Runs on repeated showings too, not just the first, since the per-visit list has to be filled
    // again after the game screen closes.
    if (player != nullptr)
        player->MarkTutorialComplete(_id);
    // Not every popup has to derive from TutorialBase. For one that does not, the cast gives null,
    // the controller is left unused and the screen is still returned.
    if (auto* tutorial = dynamic_cast<TutorialBase*>(screen); tutorial != nullptr && _controller != nullptr)
        tutorial->SetController(_controller);
    return screen;
}

// Asks about the current visit, unlike HasCompletedTutorial, which decides about the analytics
// event. Without a player the answer is false, so a caller cannot tell that case from a tutorial
// not yet shown.
bool HasSeenTutorial(int32_t _id)
{
    TQNPlayer* player = ProgressLogic::GetInstance().GetPlayer();
    return player != nullptr && player->HasSeenTutorial(_id);
}

// A linear search through the short table: kind 70 gives 63, and kind 5, which has no row, gives
// 0.
int32_t GetPowerTutorialForBird(int32_t _powerKind)
{
    for (const BirdTutorial& entry : kBirdTutorials)
        if (entry.powerKind == _powerKind)
            return entry.tutorialId;
    // 0 lies below kFirstTutorial, so passing it on to ShowTutorial opens nothing and returns
    // null.
    return 0;
}

} // namespace Kelvane::Fizzgrove
