/*
 * Lays out a row of buckets from a table of six sets, symmetric about one centre bucket, and
 * passes updates and animation cues on to them. The constructor walks the widths of the chosen set
 * and hands each position to AddBucket, which builds two scene nodes, a model, a view and the
 * actor that joins them to the physics world. GetSetFor maps a level to a set index; the row keeps
 * its index in m_set, which decides sizes, sounds and whether the buckets bounce or collect.
 */
#include "source/game/BucketRow.h"

#include "engine/Core/Random.h"
#include "engine/Particles/ParticleEffectSet.h"
#include "engine/Scenegraph/Node.h"
#include "source/game/base/GameSimulationLayer.h"
#include "source/game/actors/ActorBucket.h"
#include "source/game/actors/BucketView.h"
#include "source/game/effects/ParticleEffectLibrary.h"
#include "source/game/hud/LevelView.h"

namespace Kelvane::Fizzgrove {

namespace {

using Engine::Vec2;

constexpr uint32_t kBottomLineTexture = 0xFFCC3299;

// One set's buckets: kind, sounds (border -1 for none) and sizes; a middle width of 0 means no middle buckets.
struct BucketSet {
    bool bounces;
    int32_t hitSound;
    int32_t borderSound;
    Vec2 centre;
    Vec2 middle;
    Vec2 outer;
};

// A row spans two outer, two middle and one centre width: set 0 gives 2 * 140 + 2 * 130 + 100 =
// 640, set 2 gives 5 * 128 = 640. A further set also needs the constructor's range check raised.
constexpr BucketSet kSets[6] = {
    {true, 305, -1, {100, 95}, {130, 100}, {140, 105}},
    {true, 306, -1, {100, 95}, {130, 100}, {140, 105}},
    {true, 307, -1, {128, 105}, {128, 115}, {128, 125}},
    {false, 305, 304, {100, 95}, {130, 100}, {140, 105}},
    {false, 305, 302, {120, 95}, {130, 100}, {130, 105}},
    {false, 305, 304, {190, 95}, {0, 0}, {230, 105}},
};

} // namespace

// Rotation is tested before the infinite flag, so a level with both gets set 3, not 5. The
// objective counts only when both flags are false.
int32_t BucketRow::GetSetFor(int32_t _objective, bool _rotating, bool _infinite)
{
    if (_rotating)
        return 3;
    if (_infinite)
        return 5;
    switch (_objective) {
    case 0: case 2: return 0;
    case 1: return 1;
    case 3: return 2;
    case 4: return 4;
    default: return 3;
    }
}

// An index outside 0-5 falls back to set 0, which keeps the kSets lookups here and in AddBucket
// within the table.
BucketRow::BucketRow(const Vec2& _screenSize, GameSimulationLayer* _simulationLayer, Engine::Node* _backLayer,
                     Engine::Node* _frontLayer, int32_t _set, int32_t _objective)
    : m_backContainer(new Engine::Node())
    , m_frontContainer(new Engine::Node())
    , m_simulationLayer(_simulationLayer)
    , m_size(_screenSize)
    , m_set(_set >= 0 && _set < 6 ? _set : 0)
    , m_objective(_objective)
{
    _backLayer->AddChild(m_backContainer.Get());
    _frontLayer->AddChild(m_frontContainer.Get());
    const BucketSet& set = kSets[m_set];
    const float g = set.outer.x;
    const float d = set.middle.x;
    const float c = set.centre.x;
    // For set 0 the centres come out at 70 and 570 (outer), 205 and 435 (middle) and 320 (centre).
    // Bucket indices follow this order of calls, not the screen: 0 and 1 are the outer pair, and
    // the centre bucket is last, at 4, or at 2 without middle buckets.
    AddBucket(0, g / 2.0f, g, set.outer.y, true);
    AddBucket(0, g / 2.0f + g + 2.0f * d + c, g, set.outer.y, false);
    if (d > 0.0f) {
        AddBucket(1, g + d / 2.0f, d, set.middle.y, true);
        AddBucket(1, g + d + c + d / 2.0f, d, set.middle.y, false);
    }
    AddBucket(2, g + d + c / 2.0f, c, set.centre.y, false);

    m_bottomLine = LevelView::CreateWholeScreenEffect(ParticleEffectLibrary::GetInstance(), Vec2(0.0f, 0.0f),
                                                      kBottomLineTexture, Vec2(-m_size.x / 2.0f, 0.0f),
                                                      Vec2(m_size.x / 2.0f, 0.0f), Vec2(0.0f, -1.0f), 0.0f);
    m_bottomLine->SetPosition(Vec2(m_size.x / 2.0f, m_size.y));
    m_bottomLine->m_sourcePosition = m_bottomLine->m_emitterPosition = ToParticlePoint(Vec2(m_size.x / 2.0f, m_size.y));
    m_bottomLine->m_emitTimeLeft = -1;
    _frontLayer->AddChild(m_bottomLine.Get());
}

BucketRow::~BucketRow()
{
    // The actors go first, while the containers still hold the nodes their views were built on.
    for (ActorBucket* bucket : m_buckets)
        delete bucket;
    m_buckets.clear();
    for (Engine::Node* node : {static_cast<Engine::Node*>(m_bottomLine.Get()), m_frontContainer.Get(),
                               m_backContainer.Get()}) {
        if (node->GetParent() != nullptr)
            node->RemoveFromParent();
    }
}

void BucketRow::AddBucket(int32_t _slot, float _x, float _width, float _height, bool _mirrored)
{
    const BucketSet& set = kSets[m_set];
    // Keeps the lower edge on kBottomY whatever the height: a bucket 105 high has its centre at
    // 1030 - 52.5 = 977.5. The rect below is relative to that centre.
    const Vec2 centre(_x, kBottomY - _height / 2.0f);
    const Engine::Rect rect{-_width / 2.0f, -_height / 2.0f, _width / 2.0f, _height / 2.0f};
    auto* background = new Engine::Node();
    auto* foreground = new Engine::Node();
    m_backContainer->AddChild(background);
    m_frontContainer->AddChild(foreground);
    BucketModelData* data = BucketModelData::Create(m_set, m_objective);
    BucketModel* model = nullptr;
    BucketView* view = nullptr;
    if (set.bounces) {
        model = new BucketBounceModel(data, m_set, _slot, 1, centre, rect, _mirrored, set.hitSound, set.borderSound);
        view = new BucketBounceView(model, m_set, foreground, background);
    } else {
        model = new BucketCollectModel(data, m_set, _slot, 0, centre, rect, _mirrored, set.hitSound, set.borderSound);
        view = new BucketCollectView(model, m_set, foreground, background);
    }
    if (_mirrored)
        view->Flip();
    m_buckets.push_back(new ActorBucket(model, view, m_simulationLayer->GetPhysicsWorld()));
}

void BucketRow::Update(float _dtMs)
{
    for (ActorBucket* bucket : m_buckets)
        bucket->Update(_dtMs);
}

void BucketRow::MoveFrontsToForeground()
{
    for (ActorBucket* bucket : m_buckets)
        bucket->GetBucketView()->MoveFrontToForeground();
}

void BucketRow::Cue(int32_t _cue)
{
    if (m_buckets.empty())
        return;
    // The draw is cosmetic, kept apart from the Engine::RandomRange draws that a seeded board
    // depends on.
    m_buckets[size_t(Engine::CosmeticRandomRange(0, int32_t(m_buckets.size())))]->GetBucketView()->PlayAnimation(_cue);
}

Vec2 BucketRow::GetBucketPoint(int32_t _index) const
{
    return m_buckets[size_t(_index)]->GetModel()->GetPosition();
}

} // namespace Kelvane::Fizzgrove
