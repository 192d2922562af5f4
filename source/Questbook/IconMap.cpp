/*
 * Fills and reads two tables that turn names into texture ids, one keyed by statistic and one by
 * reward kind. The statistics are written as groups, one icon with the names that share it, and
 * RegisterIcons spreads each group into one map entry per name. Until it has run, both maps are
 * empty and look-ups give 0, the same answer as for an unknown name. Names match by exact text, so
 * a spelling in these tables is part of the key and must change together with the text callers
 * pass.
 */
#include "source/Questbook/IconMap.h"

#include "engine/Application/Application.h"

#include <initializer_list>

namespace Kelvane::Fizzgrove::Questbook {

namespace {

// One picture and the names that use it. An initializer_list does not own its elements; it refers
// to an array that here lasts as long as the static table. A group copied out of a local table
// would be left pointing at names that are gone.
struct IconGroup {
    uint32_t icon;
    std::initializer_list<const char*> names;
};

// Statistics that share a picture share an id. Some statistics have no icon (their
// quests show none) and some icons name no registered statistic; both are as the
// art was made.
const IconGroup kStatisticIcons[] = {
    {0x5BCC7FD6, {"NumStars"}},
    {0x94A4366A, {"NumPigsDropped", "Daily_PigsDropped"}},
    {0x9C3E6338, {"IsConnectedToFacebook"}},
    {0x70B71F46, {"LevelReached", "LevelCompleted", "YseldeLevelsComplete", "Daily_LevelsComplete"}},
    {0x1729761D, {"ThreeStarLevel", "ThreeStarArea"}},
    {0x20CBE1A3, {"AreaCompleted"}},
    {0x1A686CA8, {"NumberOfGiftsSent"}},
    {0x6C26327F,
     {"KarroFeatherTotal", "SkeenFeatherTotal", "FlitzFeatherTotal", "YseldeFeatherTotal", "GoldenFeatherTotal",
      "Daily_GoldFeathersEarned"}},
    {0x71DAC223,
     {"NumBubblesSwapped", "NumShotsBouncedOffWalls", "NumBubblesDropped", "Daily_BubblesDropped",
      "Daily_BubblesSwapped", "Daily_BounceShots"}},
    {0x6D5318AF, {"NumBlitzBubblesHit", "Daily_BlitzFruitsActivated"}},
    {0x5214E212, {"NumBombFruitsHit", "Daily_BombFruitsActivated"}},
    {0xD90120AD, {"NumSplashFruitsHit", "Daily_SplashFruitsActivated"}},
    {0x7F48550D, {"NumBubblesPoppedOnSpikes", "Daily_BubblesPoppedOnSpikes"}},
    {0xF97AFA67,
     {"NumSpecialPopsEarned", "YseldePowerPopsActivated", "Daily_PowerPopsActivated", "Daily_PowerupRefillBought"}},
    {0x4C951E96, {"NumBubblesPopped", "Daily_BubblesPopped"}},
    {0xE82E1723, {"NumBlueBubblesPopped", "Daily_BlueBubblesPopped"}},
    {0x84045008, {"NumDudBubblesPopped", "Daily_DudBubblesPopped"}},
    {0x99790ADD, {"NumYellowBubblesPopped", "Daily_YellowBubblesPopped"}},
    {0x9D60797A, {"NumGreenBubblesPopped", "Daily_GreenBubblesPopped"}},
    {0x29CDB165, {"NumPurpleBubblesPopped", "Daily_PurpleBubblesPopped"}},
    {0x1ECD5C41, {"NumBlueBubblesDropped", "Daily_BlueBubblesDropped"}},
    {0x8AABE36A, {"NumDudBubblesDropped", "Daily_DudBubblesDropped"}},
    {0x798BA0FB, {"NumYellowBubblesDropped", "Daily_YellowBubblesDropped"}},
    {0x53B07BDC, {"NumGreenBubblesDropped", "Daily_GreenBubblesDropped"}},
    {0x09E04783, {"NumPurpleBubblesDropped", "Daily_PurpleBubblesDropped"}},
    {0x0D6FEB23,
     {"QuillaLevelsComplete", "QuillaPowerPopsActivated", "Daily_QuillaLevelsComplete",
      "Daily_QuillaPowerPopsActivated"}},
    {0x41DC9CDF,
     {"OcrhelLevelsComplete", "OrchelPowerPopsActivated", "Daily_OrchelLevelsComplete",
      "Daily_OrchelPowerPopsActivated"}},
    {0xC0AC1120,
     {"LindraLevelsComplete", "LindraPowerPopsActivated", "Daily_LindraLevelsComplete",
      "Daily_LindraPowerPopsActivated"}},
    {0x5026BF94,
     {"TammelLevelsComplete", "TammelPowerPopsActivated", "Daily_TammelLevelsComplete",
      "Daily_TammelPowerPopsActivated"}},
    {0xB1EA958B,
     {"KarroLevelsComplete", "KarroPowerPopsActivated", "Daily_KarroLevelsComplete", "Daily_KarroPowerPopsActivated"}},
    {0x10106613, {"SkeenLevelsComplete", "Daily_SkeensLevelsComplete", "Daily_SkeensPowerPopsActivated"}},
    {0x99DF8192,
     {"FlitzLevelsComplete", "FlitzPowerPopsActivated", "Daily_FlitzLevelsComplete", "Daily_FlitzPowerPopsActivated"}},
    {0xD57C4C2B, {"Daily_GiftsSent"}},
    {0x7ACE5EE8, {"Daily_ThudoLevelsComplete", "Daily_ThudoPowerPopsActivated"}},
    {0x4EFCE0ED, {"Daily_PimoLevelsComplete", "Daily_PimoPowerPopsActivated"}},
    {0xFEA92EDA, {"Daily_OveliaLevelsComplete", "Daily_OveliaPowerPopsActivated"}},
    {0x1E2D6EA3, {"Daily_PeepletLevelsComplete", "Daily_PeepletPowerPopsActivated"}},
    {0x5C8A9959, {"Daily_ZephraLevelsComplete", "Daily_ZephraPowerPopsActivated"}},
    {0xA5BF5B63, {"Daily_PopFruitsActivated"}},
    {0xDD91E510, {"Daily_BoostsUsed"}},
    {0x2A5BA01C, {"Daily_FireballsUsed"}},
    {0x8811099C, {"Daily_RainbowsUsed"}},
    {0x9BB1E2FF, {"Daily_CrushesUsed"}},
    {0xF0E56036, {"Daily_EagleEyesUsed"}},
    {0x20C36558, {"Daily_GoldSpent"}},
    {0x6E02A997, {"Daily_CandyCollected"}},
};

// Some of these pictures also serve statistics: "gold" has the id of "Daily_GoldSpent", and
// "fireball" that of "Daily_FireballsUsed". Replacing such a texture means changing both tables.
// "none" is listed with 0, so it reads the same as a kind without an entry.
const std::pair<const char*, uint32_t> kRewardIcons[] = {
    {"none", 0},
    {"gold", 0x20C36558},
    {"rainbowBubble", 0x8811099C},
    {"fireball", 0x2A5BA01C},
    {"colourCrush", 0x9BB1E2FF},
    {"eagleEye", 0xF0E56036},
    {"sticker", 0xE1D2A29F},
    {"unlimitedLives", 0xCD504BEF},
    {"infiniteLevelTicket", 0xB63C836E},
    {"Double_Points", 0x70B9CEBC},
    {"Triple_Swap", 0x0EC7FF49},
};

uint32_t Lookup(const std::map<Engine::String, uint32_t>& _table, const Engine::String& _key)
{
    // Uses find because indexing is not possible on a constant map, and on a changeable one it
    // would add an entry for each unknown name. A result of 0 does not tell a missing key from one
    // stored with 0.
    const auto found = _table.find(_key);
    return found == _table.end() ? 0 : found->second;
}

} // namespace

IconMap* IconMap::Find()
{
    const Engine::Application* application = Engine::Application::s_current;
    // Callers must test for null, since there may be no current application to ask.
    return application ? application->GetComponent<IconMap>() : nullptr;
}

void IconMap::RegisterIcons()
{
    // Each name becomes its own key: the group of 0x1729761D gives two entries, "ThreeStarLevel"
    // and "ThreeStarArea". Because entries are assigned, a second call rewrites the same values,
    // and a name placed in two groups would take the icon of the later one.
    for (const IconGroup& group : kStatisticIcons)
        for (const char* name : group.names)
            m_statistics[name] = group.icon;
    for (const auto& [kind, icon] : kRewardIcons)
        m_rewards[kind] = icon;
}

uint32_t IconMap::GetIcon(const Engine::String& _statistic) const
{
    // Searches the statistics alone, so a reward kind such as "gold" gives 0 here.
    return Lookup(m_statistics, _statistic);
}

uint32_t IconMap::GetRewardIcon(const Engine::String& _rewardKind) const
{
    // The reverse holds too: a statistic such as "NumStars" gives 0 here.
    return Lookup(m_rewards, _rewardKind);
}

} // namespace Kelvane::Fizzgrove::Questbook
