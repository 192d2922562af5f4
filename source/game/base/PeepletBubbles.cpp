/*
 * Drives the critter animations of three skeletal bubbles, holding seven critters, three critters
 * or one. The two group bubbles send each animation to all their critters by skeleton name and
 * loop the shell separately. The single one looks at the skin its built skeleton got and picks its
 * idles from a different range accordingly.
 */
#include "source/game/base/PeepletBubbles.h"

#include "engine/Core/Random.h"
#include "engine/Spine/SpineGroup.h"
#include "engine/Spine/SpineObject.h"
#include "source/game/Characters/SpineObjectFactory.h"

#include <string>

namespace Kelvane::Fizzgrove {

namespace {

// The shell loops as long as the bubble lives.
constexpr int32_t kShellPlays = 0x7FFFFFFF;
// The multi-critter groups sit raised in their bubble.
constexpr float kGroupRise = 25.0f;

// A null group or a name the group does not hold is passed over silently, so a misspelt name shows
// up as a critter that stands still.
void PlayOnEach(Engine::SpineGroup* _group, const char* const* _names, size_t _count, int32_t _number,
                int32_t _plays)
{
    if (_group == nullptr)
        return;
    for (size_t i = 0; i < _count; ++i) {
        if (Engine::SpineObject* critter = _group->GetSkeleton(_names[i]))
            critter->PlayAnimation(_number, _plays, nullptr);
    }
}

void LoopShell(Engine::SpineGroup* _group, const char* _shell)
{
    if (_group == nullptr)
        return;
    if (Engine::SpineObject* shell = _group->GetSkeleton(_shell))
        shell->PlayAnimation(0, kShellPlays, nullptr);
}

// Mostly animation 5, else one of 0 to 3.
int32_t ChooseGroupIdle()
{
    // The second draw happens one time in five, which gives animations 0 to 3 a chance of 5
    // percent each.
    return Engine::CosmeticRandomRange(0, 5) != 0 ? 5 : Engine::CosmeticRandomRange(0, 4);
}

} // namespace

// The array lengths are repeated as plain numbers in the PlayAnimation methods, so a change here
// needs the same change there.
const char* const Peeplet7Bubble::kCritters[7] = {"Peeplet_07_Blue",   "Peeplet_07_Fawn", "Peeplet_07_Green",
                                                  "Peeplet_07_Pink",   "Peeplet_07_Purple", "Peeplet_07_Turq",
                                                  "Peeplet_07_Yellow"};
const char* const Peeplet3Bubble::kCritters[3] = {"Peeplet_03_Blue", "Peeplet_03_Green", "Peeplet_03_Pink"};

Peeplet7Bubble::Peeplet7Bubble() : SpineBubble(SpineGroupFactoryMethod(StaticClass(), -1), "Peeplet_07_Blue")
{
    GetGroup()->SetPositionY(kGroupRise);
}

void Peeplet7Bubble::PlayAnimation(int32_t _number, int32_t _plays)
{
    PlayOnEach(GetGroup(), kCritters, 7, _number, _plays);
}

int32_t Peeplet7Bubble::GetLoopAnimationIndex()
{
    return ChooseGroupIdle();
}

void Peeplet7Bubble::OnLoopStarted()
{
    // The shell is not in kCritters, so PlayAnimation does not reach it and it has to be started
    // here.
    LoopShell(GetGroup(), "Peeplet_07_Bubble");
}

Peeplet3Bubble::Peeplet3Bubble() : SpineBubble(SpineGroupFactoryMethod(StaticClass(), -1), "Peeplet_03_Blue")
{
    GetGroup()->SetPositionY(kGroupRise);
}

void Peeplet3Bubble::PlayAnimation(int32_t _number, int32_t _plays)
{
    PlayOnEach(GetGroup(), kCritters, 3, _number, _plays);
}

int32_t Peeplet3Bubble::GetLoopAnimationIndex()
{
    return ChooseGroupIdle();
}

void Peeplet3Bubble::OnLoopStarted()
{
    LoopShell(GetGroup(), "Peeplet_03_Bubble");
}

PeepletBubble::PeepletBubble(int32_t _seed)
    : SpineBubble(SpineGroupFactoryMethod(StaticClass(), _seed), "Peeplet_01"), m_variant(_seed)
{
    // The skin is read from the finished skeleton rather than worked out from the seed. A missing
    // skeleton counts as skinless.
    const Engine::SpineObject* critter = GetGroup()->GetSkeleton("Peeplet_01");
    const char* skin = critter != nullptr ? critter->GetSkinName() : nullptr;
    m_skinless = skin == nullptr || *skin == '\0';
}

// Without a skin, 5 comes up 10 percent of the time, 4 comes up 72 percent and 0 to 3 share the
// other 18. With a skin, 5 to 8 get 2.5 percent each, 0 to 3 get 3.6 each and 4 gets the remaining
// 75.6.
int32_t PeepletBubble::GetLoopAnimationIndex()
{
    if (m_skinless) {
        if (Engine::CosmeticRandomRange(0, 10) == 0)
            return 5;
        return Engine::CosmeticRandomRange(0, 5) == 0 ? Engine::CosmeticRandomRange(0, 4) : 4;
    }
    const int32_t a = Engine::CosmeticRandomRange(0, 10);
    // Not negative, so the remainders below stay within 0 to 3 and 0 to 4.
    const int32_t b = Engine::CosmeticRandomRange(0, INT32_MAX);
    if (a == 0)
        return 5 + b % 4;
    return b % 5 == 0 ? Engine::CosmeticRandomRange(0, 5) : 4;
}

} // namespace Kelvane::Fizzgrove
