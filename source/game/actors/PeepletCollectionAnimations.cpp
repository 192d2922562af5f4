/*
 * Steps collected critters through numbered phases on top of the spine collection animation.
 * Groups of critters play a one-off animation in phase 2, and when it ends they fly in phase 3,
 * where each skeleton moves inside a group whose node is held near the start; phase 4 follows. The
 * single critter plays its one-off animation in phase 1 instead and leaves the later flight to the
 * base class. The phase start methods choose the animations, and the Fly methods decide when a
 * phase is over.
 */
#include "source/game/actors/PeepletCollectionAnimations.h"

#include "engine/Spine/SpineGroup.h"
#include "engine/Spine/SpineObject.h"
#include "source/game/base/PeepletBubbles.h"

#include <algorithm>

namespace Kelvane::Fizzgrove {

using Engine::SpineObject;
using Engine::Vec2;

namespace {

constexpr int32_t kPlaysForever = 0x7FFFFFFF;
// The standing critters sit below the start point.
constexpr float kStandDrop = 40.0f;
// Critters aim above the counter.
constexpr float kTargetRise = 50.0f;
// Both are fractions of the flight time. In a flight of 1000 ms fading starts after 900 ms, alpha
// is 0.6 at 1000 ms and reaches 0 at 1150 ms, which happens to early critters while later ones are
// still flying.
constexpr float kFadeFrom = 0.9f;
constexpr float kFadeOver = 0.25f;

} // namespace

CollectionAnimationPeepletGroup::CollectionAnimationPeepletGroup(const CellConverter& _converter, Engine::Node* _parent,
                                                                 const CollectionAnimationSettings& _settings,
                                                                 const Engine::Class* _requester, const char* _shell,
                                                                 const char* const* _critters, size_t _count)
    : CollectionAnimationSpine(_converter, _parent, _settings, _requester, -1)
{
    GetGroup()->RemoveSkeleton(_shell);
    // The order of the names is the order of departure. A name without a skeleton still gets an
    // entry and keeps its place in the stagger; the other methods check for the null skeleton.
    for (size_t i = 0; i < _count; ++i) {
        Critter critter;
        critter.name = _critters[i];
        if (const SpineObject* skeleton = GetGroup()->GetSkeleton(critter.name))
            critter.startPoint = skeleton->GetPosition();
        m_critters.push_back(critter);
    }
}

void CollectionAnimationPeepletGroup::PlayCritters(int32_t _number, int32_t _plays)
{
    for (const Critter& critter : m_critters) {
        if (SpineObject* skeleton = GetGroup()->GetSkeleton(critter.name))
            skeleton->PlayAnimation(_number, _plays, nullptr);
    }
}

// The node gets the start position, not a point along the flight, because FlyPhase3 moves the
// skeletons within the group.
void CollectionAnimationPeepletGroup::UpdateKind(uint32_t /*_dtMs*/)
{
    SetNodePosition(GetStartPosition() + Vec2(0.0f, kStandDrop));
}

// The first critter found missing or no longer playing ends the phase, without waiting for the
// rest.
void CollectionAnimationPeepletGroup::FlyPhase2(uint32_t /*_dtMs*/)
{
    for (const Critter& critter : m_critters) {
        const SpineObject* skeleton = GetGroup()->GetSkeleton(critter.name);
        if (skeleton == nullptr || !skeleton->IsPlaying()) {
            SetPhase(3);
            return;
        }
    }
}

void CollectionAnimationPeepletGroup::FlyPhase3(uint32_t _dtMs)
{
    m_elapsed += _dtMs;
    // Skeleton positions are local to the group, so the end point is brought into its space. Doing
    // this on each pass keeps the aim right if the group's transform changes.
    const Vec2 local = GetGroup()->GetWorldTransform().GetInverse().TransformPoint(GetEndPosition());
    const Vec2 target(local.x, local.y + kTargetRise);
    const float flight = float(GetSettings().phase2Duration + GetSettings().phase3Duration);
    bool arrived = true;
    for (size_t i = 0; i < m_critters.size(); ++i) {
        Critter& critter = m_critters[i];
        // Critter 0 leaves on the first pass with time on the clock, critter 1 once more than 150
        // ms have passed, and the last of seven after more than 900 ms.
        if (!critter.started && m_elapsed > uint32_t(i) * kCritterStaggerMs)
            critter.started = true;
        if (!critter.started)
            continue;
        critter.elapsed += _dtMs;
        const float e = float(critter.elapsed);
        // Each critter has its own clock, so all take the same time however late they leave. A
        // flight time of zero counts as arrived and avoids the division.
        const float t = flight > 0.0f ? e / flight : 1.0f;
        SpineObject* skeleton = GetGroup()->GetSkeleton(critter.name);
        if (skeleton != nullptr) {
            skeleton->SetPosition(GetPathPoint(critter.startPoint, target, t));
            // Full size up to t = 0.5, then 0.75 at t = 0.75 and 0.5 on arrival.
            skeleton->SetScale(std::min(1.5f - t, 1.0f));
            if (e > kFadeFrom * flight)
                skeleton->SetAlpha(std::max(0.0f, 1.0f - (e - kFadeFrom * flight) / (kFadeOver * flight)), 1.0f);
        }
        // Overwritten by each started critter, so the last one started decides. It left no earlier
        // than the others, so once it has arrived they have too.
        arrived = t >= 1.0f;
    }
    // The phase also ends in a pass with no critter under way (and with no critters).
    if (arrived)
        SetPhase(4);
}

namespace {

const char* const kThreeCritters[] = {"Peeplet_03_Blue", "Peeplet_03_Green", "Peeplet_03_Pink"};

} // namespace

// The count must match the length of kCritters, since the base constructor reads that many names.
CollectionAnimationPeeplet7::CollectionAnimationPeeplet7(const CellConverter& _converter, Engine::Node* _parent,
                                                         const CollectionAnimationSettings& _settings)
    : CollectionAnimationPeepletGroup(_converter, _parent, _settings, Peeplet7Bubble::StaticClass(),
                                      "Peeplet_07_Bubble", Peeplet7Bubble::kCritters, 7)
{
}

void CollectionAnimationPeeplet7::OnPhase1Start()
{
    GetGroup()->SetAlpha(1.0f);
}

void CollectionAnimationPeeplet7::OnPhase2Start()
{
    // Must be a finite number of plays: FlyPhase2 waits for a critter to stop playing.
    PlayCritters(6, 1);
}

void CollectionAnimationPeeplet7::OnPhase3Start()
{
    // Starts the stagger clock with the flight. The critters' own clocks aren't reset, so one
    // object serves a single flight.
    m_elapsed = 0;
    PlayCritters(7, kPlaysForever);
}

CollectionAnimationPeeplet3::CollectionAnimationPeeplet3(const CellConverter& _converter, Engine::Node* _parent,
                                                         const CollectionAnimationSettings& _settings)
    : CollectionAnimationPeepletGroup(_converter, _parent, _settings, Peeplet3Bubble::StaticClass(),
                                      "Peeplet_03_Bubble", kThreeCritters, 3)
{
}

void CollectionAnimationPeeplet3::OnPhase1Start()
{
    GetGroup()->SetAlpha(1.0f);
}

void CollectionAnimationPeeplet3::OnPhase2Start()
{
    PlayCritters(7, 1);
}

void CollectionAnimationPeeplet3::OnPhase3Start()
{
    SetPhaseDuration(kEndPhaseMs);
    m_elapsed = 0;
    PlayCritters(8, kPlaysForever);
}

CollectionAnimationPeeplet::CollectionAnimationPeeplet(const CellConverter& _converter, Engine::Node* _parent,
                                                       const CollectionAnimationSettings& _settings)
    : CollectionAnimationSpine(_converter, _parent, _settings, PeepletBubble::StaticClass(), _settings.value)
{
    GetGroup()->RemoveSkeleton("Peeplet_01_Bubble");
}

void CollectionAnimationPeeplet::OnPhase1Start()
{
    SetNodeScale(1.0f);
    GetGroup()->SetAlpha(1.0f);
    if (SpineObject* critter = GetGroup()->GetSkeleton("Peeplet_01")) {
        const char* skin = critter->GetSkinName();
        // A critter with a named skin plays animation 10, one with a null or empty skin name plays
        // 6. A single play, because FlyPhase1 waits for it to end.
        critter->PlayAnimation(skin != nullptr && *skin != '\0' ? 10 : 6, 1, nullptr);
    }
}

void CollectionAnimationPeeplet::OnPhase2Start()
{
    // Phase 1 lasts as long as its animation, so the clock starts afresh for the flight.
    ResetElapsed();
}

// Replaces the base's phase 1 movement with a wait. A missing critter moves straight on to phase
// 2, as there is no animation to wait for.
void CollectionAnimationPeeplet::FlyPhase1(uint32_t /*_dtMs*/)
{
    const SpineObject* critter = GetGroup()->GetSkeleton("Peeplet_01");
    if (critter == nullptr || !critter->IsPlaying())
        SetPhase(2);
}

} // namespace Kelvane::Fizzgrove
