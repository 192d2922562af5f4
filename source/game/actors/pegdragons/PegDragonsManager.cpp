/*
 * Owns the way points and one dragon for each, and decides which dragons are in the level and what
 * they chase. SetWayPoints builds both lists, after which Activate and RemoveOne bring dragons in
 * and send them out while m_activeCount keeps the tally. Each Update first matches falling bubbles
 * to free dragons and then moves the dragons. The manager also serves them as way point provider
 * and passes their scores on to its callback.
 */
#include "source/game/actors/pegdragons/PegDragonsManager.h"

#include "engine/Core/Random.h"
#include "source/audio/AudioManager.h"
#include "source/game/base/Box2DCompat.h"
#include "source/game/base/IColliderBodyFactory.h"
#include "source/game/base/PhysicsWorld.h"
#include "source/game/actors/ActorFallingBubble.h"
#include "source/game/actors/IPegDragonsCB.h"
#include "source/game/actors/pegdragons/ActorPegDragon.h"
#include "source/game/actors/pegdragons/PegDragonBehaviour.h"

#include <algorithm>
#include <cmath>

namespace Kelvane::Fizzgrove {

using Engine::Vec2;

namespace {

constexpr int32_t kDragonCategory = 16;
constexpr int32_t kDragonRadiusIndex = 3;
constexpr int32_t kSoundAllGone = 316;
constexpr float kCandidateSpeed = 0.6f;
constexpr float kCentreHalfWidth = 50.0f;
constexpr float kBubbleRadius = 29.0f;
// The fall the landing estimate assumes, m/s².
constexpr float kLandingGravity = 12.0f;

// Dragons still flying in count as free too; AssignTargets passes over them when it looks for the
// nearest.
bool IsFree(const ActorPegDragon* _dragon)
{
    const int32_t state = _dragon->GetBehaviour()->GetState();
    return state == PegDragonBehaviour::kHovering || state == PegDragonBehaviour::kFlyingToWayPoint;
}

} // namespace

PegDragonsManager::PegDragonsManager(PhysicsWorld* _world, Engine::Node* _frontLayer, Engine::Node* _entryLayer,
                                     IColliderBodyFactory* _simulationLayer,
                                     IEntityProvider<ActorFallingBubble>* _fallingBubbles,
                                     FallingBubbleSplitter* _splitter, IPegDragonsCB* _callback)
    : m_callback(_callback)
    , m_simulationLayer(_simulationLayer)
    , m_fallingBubbles(_fallingBubbles)
    , m_splitter(_splitter)
    , m_frontLayer(_frontLayer)
    , m_entryLayer(_entryLayer)
    , m_world(_world)
{
}

PegDragonsManager::~PegDragonsManager()
{
    Clear();
}

// Starts behind _current, wraps around and takes the least used other way point, the first one met
// winning a tie. From 2 among four points with usages 1, 0, 0, 1 it meets 3, 0 and 1 and returns
// 1. A single way point returns itself and an empty list gives 0.
int32_t PegDragonsManager::GetNextWayPoint(int32_t _current)
{
    const uint32_t start = uint32_t(_current + 1) < m_wayPointCount ? uint32_t(_current + 1) : 0u;
    int32_t result = int32_t(start);
    const WayPoint* kept = nullptr;
    for (uint32_t i = 0; i < m_wayPointCount; ++i) {
        const WayPoint* wayPoint = m_wayPoints[(start + i) % m_wayPointCount];
        if (wayPoint->id == _current)
            continue;
        if (kept == nullptr || wayPoint->usage < kept->usage) {
            kept = wayPoint;
            result = wayPoint->id;
        }
    }
    return result;
}

void PegDragonsManager::AddScore(int32_t _points)
{
    m_callback->AddPegDragonScore(_points);
}

ScoreAnimation* PegDragonsManager::ShowScorePopup(const Vec2& _position, int32_t _points)
{
    return m_callback->ShowPegDragonScore(_position, _points);
}

void PegDragonsManager::SetWayPoints(uint32_t _count, const Vec2* _points)
{
    Clear();
    for (uint32_t i = 0; i < _count; ++i) {
        AddWayPoint(_points[i]);
        AddDragon(int32_t(i));
    }
}

void PegDragonsManager::AddWayPoint(const Vec2& _position)
{
    // The id equals the index in m_wayPoints; dragons use the id from GetNextWayPoint as an index,
    // so the two must stay equal.
    m_wayPoints.push_back(new WayPoint{_position, int32_t(m_wayPointCount), 0, {}});
    ++m_wayPointCount;
}

void PegDragonsManager::AddDragon(int32_t _index)
{
    auto* dragon = new ActorPegDragon(this, m_splitter, this, _index);
    b2Body* body = m_simulationLayer->CreateCircleBody(static_cast<IActor*>(dragon),
                                                       m_wayPoints[size_t(_index)]->position, kDragonCategory,
                                                       kDragonRadiusIndex);
    auto* simulation = new PegDragonSimulation(m_world->GetB2World(), body);
    auto* view = new PegDragonView(m_frontLayer, m_entryLayer, 0);
    dragon->SetView(view);
    dragon->SetSimulation(m_world, simulation);
    // A new view is not shown yet, so the body starts switched off.
    Box2DCompat::SetBodyActive(body, view->IsShown());
    m_dragons.push_back(dragon);
}

void PegDragonsManager::Clear()
{
    // Dragons go before the way points, because their behaviours may still point to a claimed one.
    for (ActorPegDragon* dragon : m_dragons)
        delete dragon;
    for (WayPoint* wayPoint : m_wayPoints)
        delete wayPoint;
    m_dragons.clear();
    m_wayPoints.clear();
    m_wayPointCount = 0;
    m_activeCount = 0;
}

void PegDragonsManager::Update(float _dtMs)
{
    // Targets come first, so a dragon given a bubble starts its chase in this same Update.
    AssignTargets();
    for (ActorPegDragon* dragon : m_dragons) {
        if (dragon->GetBehaviour()->GetState() != PegDragonBehaviour::kOutOfLevel)
            dragon->Update(_dtMs);
    }
}

bool PegDragonsManager::ActivateFromSide(int32_t _side, int32_t _level)
{
    return Activate(PegDragonBehaviour::SidePoint(_side), _level);
}

bool PegDragonsManager::Activate(const Vec2& _entry, int32_t _level)
{
    const auto out = std::find_if(m_dragons.begin(), m_dragons.end(),
                                  [](const ActorPegDragon* _dragon) { return !_dragon->IsActive(); });
    if (out != m_dragons.end()) {
        ActorPegDragon* dragon = *out;
        dragon->Enter(_entry);
        // The count does not include the newcomer yet: with three dragons active, the fourth comes
        // in at level 2.
        const int32_t level = _level != -1 ? _level : (m_activeCount > 2 ? 2 : 0);
        dragon->SetLevel(level);
        m_callback->OnPegDragonAdded(level);
        dragon->Update(0.0f);
        ++m_activeCount;
        return true;
    }
    if (_level != -1)
        return false;
    // Raises one dragon per call, and none reaches level 2 while another is at 0: levels 0, 1, 0
    // become 1, 1, 0, then 1, 1, 1, then 2, 1, 1. It fails once all are at 2.
    return UpgradeFirstBelow(1) || UpgradeFirstBelow(2);
}

bool PegDragonsManager::UpgradeFirstBelow(int32_t _level)
{
    for (ActorPegDragon* dragon : m_dragons) {
        if (dragon->GetLevel() < _level) {
            dragon->SetLevelAndMode(_level);
            return true;
        }
    }
    return false;
}

bool PegDragonsManager::RemoveOne()
{
    if (m_activeCount == 0)
        return false;
    // Going down from 2 sends the highest level out first, and the level that matches is the one
    // reported to the callback.
    for (int32_t level = 2; level >= 0; --level) {
        for (ActorPegDragon* dragon : m_dragons) {
            if (dragon->IsActive() && dragon->GetLevel() >= level) {
                --m_activeCount;
                dragon->Exit();
                m_callback->OnPegDragonRemoved(level);
                return true;
            }
        }
    }
    return false;
}

void PegDragonsManager::RemoveAll(bool _playSound)
{
    bool removed = false;
    // Ends because each successful call lowers m_activeCount by one and a count of 0 returns
    // false.
    while (RemoveOne())
        removed = true;
    if (removed && _playSound)
        AudioManager::GetInstance().PlaySound(kSoundAllGone);
}

// Estimates where the bubble's bottom meets the line, as a world position; empty when it is there
// or past it already.
std::optional<b2Vec2> PegDragonsManager::PredictLanding(b2Body* _body, float _catchY) const
{
    const Vec2 screen = m_world->WorldToScreen(_body->GetPosition());
    int32_t x = int32_t(screen.x);
    const float gap = float(int32_t(screen.y)) + kBubbleRadius - _catchY;
    if (gap >= 0.0f)
        return std::nullopt;
    const float h = -gap / PhysicsWorld::kPixelsPerMetre;
    const b2Vec2 v = _body->GetLinearVelocity();
    const float t = (v.y + std::sqrt(v.y * v.y + 2.0f * kLandingGravity * h)) / kLandingGravity;
    x += int32_t(v.x * t * PhysicsWorld::kPixelsPerMetre);
    const int32_t width = int32_t(kDesignWidth);
    // Reflects x at both screen edges until it lies inside. For a width of 640, 1500 becomes -220
    // and then 220; 2000 becomes -720, then 720, and a second pass gives 560. Each pass ends at 0
    // or more, so only the right edge needs testing.
    do {
        if (x > width)
            x = width - (x - width);
        if (x < 0)
            x = -x;
    } while (x > width);
    return m_world->ScreenToWorldXY(float(x), _catchY);
}

void PegDragonsManager::AssignTargets()
{
    struct Candidate {
        ActorFallingBubble* bubble;
        int32_t key;
    };
    std::vector<Candidate> candidates;
    for (ActorFallingBubble* bubble : m_fallingBubbles->GetEntities()) {
        // Bubbles hardly moving up or down are left out; a chase after one would soon run out of
        // time.
        if (std::fabs(bubble->GetSimulation()->GetBody()->GetLinearVelocity().y) <= kCandidateSpeed)
            continue;
        const FallingBubbleModel* model = bubble->GetModel();
        candidates.push_back({bubble, model->GetNumber(1) + model->GetNumber(2)});
    }
    // Stable, so equal keys keep the order the bubbles were made in and a replay makes the same choices.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate& _a, const Candidate& _b) { return _a.key < _b.key; });

    std::vector<ActorPegDragon*> free;
    for (ActorPegDragon* dragon : m_dragons) {
        // A hovering dragon may still hold a target it lost at the catch line. That bubble stays a
        // candidate and can be handed out again.
        if (IsFree(dragon)) {
            if (dragon->IsActive())
                free.push_back(dragon);
            continue;
        }
        // A bubble already chased is not handed out again.
        const ActorFallingBubble* chased = dragon->GetBehaviour()->GetTarget();
        const auto taken = std::find_if(candidates.begin(), candidates.end(),
                                        [chased](const Candidate& _c) { return _c.bubble == chased; });
        if (chased != nullptr && taken != candidates.end())
            candidates.erase(taken);
    }
    if (free.empty() || candidates.empty())
        return;

    bool intoCentre = false;
    const float centreHalfWidth = kCentreHalfWidth / PhysicsWorld::kPixelsPerMetre;
    for (const Candidate& candidate : candidates) {
        const std::optional<b2Vec2> landing = PredictLanding(candidate.bubble->GetSimulation()->GetBody(), kCatchLineY);
        if (!landing)
            continue;
        // Bubbles coming down within 50 pixels of world x 0 are not chased; they only make room
        // there, at the end.
        if (std::fabs(landing->x) < centreHalfWidth) {
            intoCentre = true;
            continue;
        }
        auto nearest = free.end();
        float nearestDistance = 0.0f;
        for (auto it = free.begin(); it != free.end(); ++it) {
            if ((*it)->GetBehaviour()->IsEntering())
                continue;
            const float distance = b2DistanceSquared((*it)->GetSimulation()->GetBody()->GetPosition(), *landing);
            if (nearest == free.end() || distance < nearestDistance) {
                nearest = it;
                nearestDistance = distance;
            }
        }
        if (nearest == free.end())
            continue;
        (*nearest)->GetBehaviour()->SetTarget(candidate.bubble);
        // The dragon counts as taken for this frame even if SetTarget ignored the call during its
        // 500 ms pause. Its state is then unchanged, so it is free again at the next Update.
        free.erase(nearest);
        if (free.empty())
            break;
    }
    // Only dragons left without a bubble are asked, and those not at or bound for way point 0
    // ignore it.
    if (intoCentre) {
        for (ActorPegDragon* dragon : free)
            dragon->GetBehaviour()->MoveOnFromFirstWayPoint();
    }
}

} // namespace Kelvane::Fizzgrove
