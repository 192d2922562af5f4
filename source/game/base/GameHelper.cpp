/*
 * Collects stateless helpers for event and power-up rules and for the geometry of shots. The event
 * checks read the running services and treat a missing service as an inactive event. The sweep
 * functions compute how far a moving circle travels before it touches a circle or a segment, with
 * the segment test built on the circle test. TraceShot and IsFallingBubbleShootable work on the
 * physics world instead, in metres, and convert from pixels with PhysicsWorld::kPixelsPerMetre.
 */
#include "source/game/base/GameHelper.h"

#include "source/DailyChallenges/DailyChallengesSettings.h"
#include "source/SpecialEvent/EventService.h"
#include "source/SpecialEvent/LocalEventService.h"
#include "source/TQNUsers/TQNPlayer.h"
#include "source/common/GameProgressHelper.h"
#include "source/game/base/PhysicsWorld.h"
#include "source/game/Characters/PigPack.h"
#include "source/map/ProgressLogic.h"
#include "source/state/RemoteSettingAt.h"

#include <algorithm>
#include <cmath>
#include <string_view>

namespace Kelvane::Fizzgrove {

namespace {

constexpr float kBubbleRadiusPixels = 29.0f;
constexpr float kTraceLengthPixels = 5000.0f;
constexpr int32_t kInfiniteLevelKind = 2;
// The daily statistics' category of items collected in a collection event.
constexpr int32_t kCollectedItemsCategory = 9;

// The power-ups a continue may give, by their settings name; any other name gives the rainbow.
struct ContinueBoost {
    // Refers to string literals, which last as long as the program, so the table needs no copies.
    std::string_view name;
    int32_t kind;
};
constexpr ContinueBoost kContinueBoosts[] = {
    {"rainbow", GameProgressHelper::ePowerUp_RainbowBubble},
    {"fireball", GameProgressHelper::ePowerUp_Fireball},
    {"crush", GameProgressHelper::ePowerUp_ColourCrush},
    {"eagleEye", GameProgressHelper::ePowerUp_EagleEye},
};

// The remote settings' "game"."continuePowerup"; "rainbow" when it is missing or not a text.
std::string ContinuePowerupSetting()
{
    const Json::Value& name = RemoteSettingAt({"game", "continuePowerup"});
    return name.isString() ? name.asString() : "rainbow";
}

// The bubble codes below the level colour their pigs only while the additional pigs are on.
[[maybe_unused]] const bool s_additionalPigsSet =
    (BubbleBase::s_additionalPigsActive = &GameHelper::IsAdditionalPigsActive, true);

} // namespace

int32_t GameHelper::GetSwapQueueSize()
{
    const LocalEventService* events = LocalEventService::Find();
    return events != nullptr && events->HasEvent("Triple_Swap") ? 3 : 2;
}

Engine::Quaternion GameHelper::RotationFromAngle(float _radians)
{
    // Turns about the z axis, the one pointing out of the screen plane; the angle is in radians.
    return Engine::Quaternion(Engine::Vec3(0.0f, 0.0f, 1.0f), _radians);
}

bool GameHelper::IsCandyActive()
{
    constexpr const char* kCandyEvent = "Collection_Mini";
    const EventService* events = EventService::Find();
    const Engine::SharedPtr<EventProperties> event = events != nullptr ? events->GetCurrentEvent() : nullptr;
    // Both ways to get candy need the current event to be of this type; with any other event, even
    // a matching daily challenge is not considered.
    if (!event || event->GetEventType() != kCandyEvent)
        return false;
    TQNPlayer* player = ProgressLogic::GetInstance().GetPlayer();
    // Being current is not enough: the event must also be running and the player far enough. With
    // an unlock level of 20, a player at 19 goes on to the daily challenge test. Widening both
    // levels to 64 bits keeps the comparison signed.
    if (events->IsEventRunning(kCandyEvent)
        && int64_t(player->GetLevelReachedOnCurrentMap()) >= int64_t(event->GetLevelUnlocked()))
        return true;
    // Otherwise a shown daily challenge that asks for collected items brings the candy.
    const DailyChallengesSettings* challenges = DailyChallengesSettings::Find();
    if (challenges == nullptr || !challenges->IsShown())
        return false;
    const DailyChallengesSaveData& daily = player->GetDailyChallenges();
    return std::any_of(std::begin(DailyChallengesSaveData::kChallengeNames),
                       std::end(DailyChallengesSaveData::kChallengeNames), [&daily](const char* _name) {
                           // Leads from challenge name to quest statistic to category; one
                           // challenge in the collected-items category is enough.
                           return DailyChallengesSaveData::GetStatCategory(int32_t(daily.GetQuestStatId(_name)))
                               == kCollectedItemsCategory;
                       });
}

int32_t GameHelper::GetContinueBoostKind(int32_t _levelKind, const std::string& _name)
{
    // Only infinite levels use the caller's name; elsewhere _name is ignored in favour of the
    // remote setting. The comparison is case-sensitive, so "Fireball" would give the rainbow.
    const std::string name = _levelKind == kInfiniteLevelKind ? _name : ContinuePowerupSetting();
    for (const ContinueBoost& boost : kContinueBoosts) {
        if (boost.name == name)
            return boost.kind;
    }
    return GameProgressHelper::ePowerUp_RainbowBubble;
}

bool GameHelper::IsCollectionEventActive()
{
    const EventService* events = EventService::Find();
    // Looser than IsCandyActive: neither the player's level nor the current event is looked at.
    return events != nullptr && events->IsEventRunning("Collection_Mini");
}

GameHelper::SweepHit GameHelper::SweepCircleAgainstCircle(const Engine::Vec2& _origin,
                                                          const Engine::Vec2& _direction, float _radius,
                                                          const Engine::Vec2& _centre, float _circleRadius,
                                                          bool _anyRoot)
{
    // |origin + direction t - centre| = radius sum, with a unit direction.
    const Engine::Vec2 fromCentre = _origin - _centre;
    const float sum = _radius + _circleRadius;
    const float b = _direction.Dot(fromCentre);
    // For a circle of radius 1 moving along x from the origin towards one of radius 2 at (10, 0),
    // sum is 3, b is -10 and this is 100 - 91 = 9, so contact comes at 10 - 3 = 7. A negative
    // value means the path misses; zero is a graze and counts as a hit.
    const float discriminant = b * b - (fromCentre.LengthSquared() - sum * sum);
    SweepHit result;
    if (discriminant < 0.0f)
        return result;
    const float root = std::sqrt(discriminant);
    const float nearer = -b - root;
    const float farther = -b + root;
    // With _anyRoot the entry distance is returned even when it lies behind the origin, and the
    // caller must check its sign. Without it, a start inside the circle gives the exit distance
    // instead, and a circle wholly behind gives no hit.
    if (_anyRoot || nearer >= 0.0f)
        result.distance = nearer;
    else if (farther >= 0.0f)
        result.distance = farther;
    else
        return result;
    result.hit = true;
    result.contact = eSweepContact_Face;
    return result;
}

GameHelper::SweepHit GameHelper::SweepCircleAgainstSegment(const Engine::Vec2& _origin,
                                                           const Engine::Vec2& _direction, float _radius,
                                                           const Engine::Vec2& _a, const Engine::Vec2& _b)
{
    SweepHit result;
    const Engine::Vec2 edge = _b - _a;
    const float length = edge.Length();
    // A segment of no length has no normal to divide out, so it is handled by its ends alone.
    if (length > 0.0f) {
        // The face, from the side the ray starts on.
        Engine::Vec2 normal(-edge.y / length, edge.x / length);
        float offset = PerpendicularOffset(_origin, _a, _b);
        if (offset < 0.0f) {
            normal = -normal;
            offset = -offset;
        }
        // The speed towards the line per unit travelled: 1 when heading straight at it, 0 when
        // parallel.
        const float approach = -_direction.Dot(normal);
        // Moving away never touches: a ray reflected off the face starts on it.
        if (approach > 0.0f) {
            // A circle already touching the line hits at distance 0. Otherwise the gap is
            // stretched by the slant: offset 5, radius 1 and approach 0.5 give 8.
            const float distance = offset <= _radius ? 0.0f : (offset - _radius) / approach;
            const Engine::Vec2 centre = _origin + _direction * distance;
            // The contact must fall between the ends, because offset and distance were measured
            // against the endless line. Anything beyond them is left to the end tests below.
            const float along = (centre - _a).Dot(edge) / length;
            if (along >= 0.0f && along <= length)
                return SweepHit{true, distance, eSweepContact_Face};
        }
    }
    // Otherwise the nearer end, as a circle of no radius, ahead of the origin only.
    SweepHit first = SweepCircleAgainstCircle(_origin, _direction, _radius, _a, 0.0f, true);
    SweepHit second = SweepCircleAgainstCircle(_origin, _direction, _radius, _b, 0.0f, true);
    // The end tests ask for the entry root so that an end already overlapped gives a negative
    // distance and is dropped here. A circle of radius 1 centred on the end gives -1; the exit
    // distance of 1 would otherwise pass as a hit.
    first.hit = first.hit && first.distance >= 0.0f;
    second.hit = second.hit && second.distance >= 0.0f;
    // The first end wins a tie, which is also the result when both ends coincide.
    if (first.hit && (!second.hit || first.distance <= second.distance))
        result = SweepHit{true, first.distance, eSweepContact_FirstEnd};
    else if (second.hit)
        result = SweepHit{true, second.distance, eSweepContact_SecondEnd};
    return result;
}

float GameHelper::GetBubbleRadiusMetres()
{
    return kBubbleRadiusPixels / PhysicsWorld::kPixelsPerMetre;
}

float GameHelper::GetShotCoreRadius(float _speed)
{
    // Shrinks linearly with speed: the full bubble radius at 0, 0.6 of it at 0.5 and 0.2 of it at
    // 1.
    return ((1.0f - _speed) * 0.8f + 0.2f) * GetBubbleRadiusMetres();
}

std::unique_ptr<RayCast> GameHelper::TraceShot(const Engine::Vec2& _direction, PhysicsWorld& _world,
                                               const Engine::Vec2& _start, int32_t _kind, bool _spin,
                                               bool _boardMode, const std::vector<b2Fixture*>& _ignored,
                                               float _speed)
{
    auto ray = std::make_unique<RayCast>(_start, _direction, _kind == 6 || _kind == 7, !_boardMode || _spin, _spin,
                                         GetShotCoreRadius(_speed), GetBubbleRadiusMetres());
    // Must come before the casts, since Box2D calls the ray back for each fixture during RayCast.
    for (b2Fixture* fixture : _ignored)
        ray->Ignore(fixture);
    const Engine::Vec2 unit = ray->GetDirection();
    const Engine::Vec2 side = Engine::Vec2(-unit.y, unit.x) * GetBubbleRadiusMetres();
    const Engine::Vec2 travel = unit * (kTraceLengthPixels / PhysicsWorld::kPixelsPerMetre);
    // Three parallel casts, through the centre and both edges of the bubble, find obstacles that a
    // centre line alone would slip past. All report to the same ray object, which gathers their
    // results and passes to the caller.
    for (const Engine::Vec2& from : {_start, _start + side, _start - side}) {
        const Engine::Vec2 to = from + travel;
        _world.GetB2World()->RayCast(ray.get(), b2Vec2(from.x, from.y), b2Vec2(to.x, to.y));
    }
    return ray;
}

bool GameHelper::IsFallingBubbleShootable(const b2Body* _body)
{
    // 29 x 8 x 2 pixels: eight bubble diameters down the screen.
    constexpr float kHighestShootableY = 464.0f;
    constexpr uint16_t kShotCategories = PhysicsWorld::kCategoryShot | PhysicsWorld::kCategoryShotCore;
    // Physics y grows upwards from the middle of the screen, while screen y grows downwards from
    // the top; a body at physics y 0 is half a screen down.
    const float screenY = kPhysicsScreenSize.y / 2.0f - _body->GetPosition().y * PhysicsWorld::kPixelsPerMetre;
    const b2Fixture* first = _body->GetFixtureList();
    // Bodies at or above the limit qualify, including those above the top edge. Only the first
    // fixture's mask is tested, and accepting either shot category is enough; a body without
    // fixtures is not shootable.
    return screenY <= kHighestShootableY && first != nullptr && (first->GetFilterData().maskBits & kShotCategories) != 0;
}

float GameHelper::PerpendicularOffset(const Engine::Vec2& _point, const Engine::Vec2& _a, const Engine::Vec2& _b)
{
    const Engine::Vec2 edge = _b - _a;
    const float length = edge.Length();
    // Without a direction there is no side, so the result is the plain distance to the point,
    // never negative.
    if (length <= 0.0f)
        return (_point - _a).Length();
    const Engine::Vec2 toPoint = _point - _a;
    // The cross product over the length gives a signed distance to the endless line. For a line
    // from (0, 0) to (10, 0), the point (4, 5) gives 5 and (4, -5) gives -5;
    // SweepCircleAgainstSegment uses the sign to find the side the ray starts on.
    return (edge.x * toPoint.y - edge.y * toPoint.x) / length;
}

} // namespace Kelvane::Fizzgrove
