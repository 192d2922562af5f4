/*
 * Supplies what the interface shows about a bird kind: its anger meter fill, portrait animation
 * and the name and description of its power. Fills and texts come from tables indexed by kind, and
 * the texts pass through the localisation lookup on each call, so they follow the text table in
 * use. The objective's bird is left to BirdKinds, and nothing here keeps state.
 */
#include "source/game/Characters/CharacterHelper.h"

#include "engine/Core/Log.h"
#include "engine/Localization/Localization.h"
#include "source/game/Characters/BirdKinds.h"
#include "source/game/Characters/FlashPlayerNodeHeralds.h"

#include <iterator>
#include <string>

namespace Kelvane::Fizzgrove {

namespace {

// Index: the bird kind; 0 where a kind has no fill of its own (none, and 14, the boss).
constexpr uint32_t kAngerMeterFills[] = {
    0,          0x41D3E210, 0x41D3E211, 0x41D3E212, 0x41D3E213, 0x41D3E214, 0x41D3E215,
    0x41D3E216, 0x41D3E217, 0x41D3E218, 0x41D3E219, 0x41D3E21A, 0x41D3E21B, 0x41D3E21C,
    0,          0x41D3E21E, 0x41D3E21F, 0x41D3E220, 0x41D3E215,
};

// 18's power animation is drawn small on the board; its portrait is the same bird at
// the size the others reach at twice theirs.
constexpr uint32_t kOwnSizePortrait = 0xA8E180DB;

// The English wordings, keys of the text table (assets/text/en.txt). Index: the bird
// kind; empty for a kind without a power.
struct PowerTexts {
    const char* name;
    const char* line1;
    const char* line2;
};
// Rows must stay in kind order, 0 to 18, with 14 kept as an empty row so that the later kinds do
// not shift. Each string is also a lookup key, so a wording changed here has to change in the text
// table too.
constexpr PowerTexts kPowerTexts[] = {
    {"", "", ""},
    {"Quilla Bomb!", "Lands with a bang and blasts", "every bubble two rings around."},
    {"Row Sweep!", "Clears the whole row it lands in", "and drops what hangs loose."},
    {"Sky Splitter!", "Cracks the bubbles straight above", "and below the place it lands."},
    {"Paint Splash!", "Paints the bubbles around it", "in one colour, ready to match."},
    {"Rainbow Gust!", "Turns the bubbles around it into", "rainbows that match any colour."},
    {"Power Shot!", "Flies straight through bubbles", "and pops them on its way."},
    {"Little Blast!", "Bursts with a blast that pops", "the bubbles right beside it."},
    {"Colour Strike!", "Pops every bubble on the board", "of the colour it hits."},
    {"Bonus Burst!", "Pops the bubbles around it; each", "one earns a shot or more time."},
    {"Big Breath!", "Blows a blast along its row", "and drops what hangs loose."},
    {"Scatter Pop!", "Sets off pops at random among", "the bubbles three rings around."},
    {"Colour Splash!", "Splashes the bubbles near it", "into one colour to match."},
    {"Peeplet Paint!", "The Peeplets paint the bubbles", "around them in one colour."},
    {"", "", ""},
    {"Wild Trick!", "Turns a diamond of bubbles into", "wild ones that match any colour."},
    {"Super Shot!", "Blazes straight through bubbles", "and pops every one it meets."},
    {"Sleigh Shot!", "Slides straight through bubbles", "and pops all it passes."},
    {"Mighty Quake!", "Shakes loose every bubble", "up to three rings around it."},
};

const PowerTexts& TextsOf(int32_t _birdKind)
{
    // Row 0 is all empty and stands in for any kind outside the table, such as -1 or 19, so
    // callers always get a valid reference to constant data.
    return _birdKind > 0 && size_t(_birdKind) < std::size(kPowerTexts) ? kPowerTexts[_birdKind] : kPowerTexts[0];
}

Engine::String Localised(const char* _english)
{
    // An empty wording gives an empty string without a lookup, as it is no key of the table.
    return *_english == '\0' ? Engine::String() : Engine::Localization::GetText(Engine::String(_english));
}

} // namespace

void CharacterHelper::GetAngerMeterFillTexture(int32_t _birdKind, uint32_t& _textureId)
{
    // Leaves _textureId untouched for 0, 14 and kinds outside the table, so the caller must put
    // its default there beforehand. Kind 18 does get a fill, the same one as kind 6.
    if (_birdKind < 0 || size_t(_birdKind) >= std::size(kAngerMeterFills) || kAngerMeterFills[_birdKind] == 0)
        return;
    _textureId = kAngerMeterFills[_birdKind];
}

int32_t CharacterHelper::GetCharacterForObjective(int32_t _objective)
{
    // Only logs; the call below still runs and gives bird 1. An objective above 5 also gives bird
    // 1, but without a message.
    if (_objective < 0)
        Engine::LogError(
            ("CharacterHelper: objective " + std::to_string(_objective) + " is negative; the default bird plays")
                .c_str());
    return BirdKinds::GetObjectiveBird(_objective);
}

uint32_t CharacterHelper::GetPortraitAnimationId(int32_t _birdKind)
{
    // One kind has a portrait of its own; the others share the animation that the reward bubble
    // uses for their power.
    return _birdKind == kPortraitAtOwnSize ? kOwnSizePortrait
                                           : FlashPlayerNodeRewardBubbleHerald::GetPowerAnimationId(_birdKind);
}

Engine::String CharacterHelper::GetPowerName(int32_t _birdKind)
{
    return Localised(TextsOf(_birdKind).name);
}

void CharacterHelper::GetPowerDescription(int32_t _birdKind, Engine::String& _line1, Engine::String& _line2)
{
    // Both lines are written on every call, so a kind without a power clears whatever text the
    // caller had in them.
    const PowerTexts& texts = TextsOf(_birdKind);
    _line1 = Localised(texts.line1);
    _line2 = Localised(texts.line2);
}

} // namespace Kelvane::Fizzgrove
