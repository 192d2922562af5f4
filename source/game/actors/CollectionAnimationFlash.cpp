/*
 * Picks the starting visual of a collected item from a table indexed by its kind, and lets callers
 * swap that visual in flight. The constructor looks the kind up and builds a picture, a timeline
 * or a bubble. Each change goes through SetVisualNode, which detaches the old node and hangs the
 * new one, still hidden, under the animation's node. UpdateVisual then reveals it and sets its
 * alpha.
 */
#include "source/game/actors/CollectionAnimationFlash.h"

#include "engine/Drawers/TextureDrawer.h"
#include "engine/Graphics/TextureRegion.h"
#include "engine/Serialisation/AssetManager.h"
#include "source/common/ArtScale.h"
#include "source/game/Characters/FlashPlayerNodeHeralds.h"
#include "source/game/base/BubbleGraphicsNode.h"
#include "source/game/base/FlashPlayerNodeCrusherIdle.h"

#include <array>

namespace Kelvane::Fizzgrove {

namespace {

using Visual = CollectionAnimationFlash::KindVisual;
// Also the size of kKindVisuals: raise it together with a new entry, since a missing one would
// silently become kNoVisual.
constexpr int32_t kLastKind = 39;
constexpr Visual S(uint32_t _id)
{
    return {CollectionAnimationFlash::kSprite, _id};
}
constexpr Visual T(uint32_t _id)
{
    return {CollectionAnimationFlash::kTimeline, _id};
}
constexpr Visual kBubbleVisual{CollectionAnimationFlash::kBubble, 0};
constexpr Visual kCrusherVisual{CollectionAnimationFlash::kCrusherTimeline, FlashPlayerNodeCrusherIdle::kAssetId};
constexpr Visual kOnceVisual{CollectionAnimationFlash::kTimelineOnce, 1853049466};

// Kinds 1 to 39, in order.
constexpr std::array<Visual, kLastKind> kKindVisuals
    = {T(929993207),   T(1322198515), T(749190940),  T(454439413),  S(3420692273), T(3167978127), T(373947249),
       kCrusherVisual, T(2653288898), T(3663364424), S(4042700103), S(3593535478), S(4265396678), S(638189664),
       S(289758420),   S(2158069772), S(3725647242), S(907497792),  S(2344590087), S(990948247),  S(3002833073),
       S(4078198499),  S(3009767708), kBubbleVisual, kBubbleVisual, kBubbleVisual, T(1582989501), T(3030526315),
       S(2405586032),  S(3789983317), S(549676376),  S(2282817948), S(710647836),  S(2612126463), S(4041564214),
       kOnceVisual,    S(2783641502), S(3057419118), S(1891225276)};

// The bubble an item of the bubble kinds shows until its owner gives the real one.
const BubbleBase::BubbleType kStandInBubble{1, 2, 0};

// The engine stops on drawing a picture that is not loaded: such an item flies unseen
// unless its creator gives it a picture of its own, as the shop and reward screens do.
bool IsLoadedPicture(uint32_t _id)
{
    const Engine::AssetManager* assets = Engine::TextureDrawer::GetAssetManager();
    return assets != nullptr && Engine::IsInstanceOf<Engine::TextureRegion>(assets->GetAsset(_id));
}

} // namespace

CollectionAnimationFlash::KindVisual CollectionAnimationFlash::GetKindVisual(int32_t _type)
{
    // Kind 8 reads index 7, the crusher entry; 0, 40 or a negative kind gives kNoVisual. The range
    // test must come before the cast, which would turn a negative index into a huge one.
    return _type >= 1 && _type <= kLastKind ? kKindVisuals[size_t(_type - 1)] : KindVisual{};
}

CollectionAnimationFlash::CollectionAnimationFlash(const CellConverter& _converter, Engine::Node* _parent,
                                                   const CollectionAnimationSettings& _settings)
    : CollectionAnimation(_converter, _parent, _settings)
{
    const KindVisual kind = GetKindVisual(_settings.type);
    switch (kind.visual) {
    case kSprite:
        // When the picture is not loaded, m_visual stays null and UpdateVisual does nothing until
        // a visual is set.
        if (IsLoadedPicture(kind.assetId))
            SetVisual(kind.assetId, false);
        break;
    case kTimeline: SetVisual(kind.assetId, true); break;
    case kCrusherTimeline: SetVisualNode(new FlashPlayerNodeCrusherIdle(nullptr)); break;
    case kBubble: SetBubble(kStandInBubble); break;
    // Built here because SetVisual makes looping timelines, while this one passes false to play
    // once.
    case kTimelineOnce:
        // It waits on the spot through the first two phases and flies in the third.
        SetVisualNode(new FlashPlayerNodeAnimation(kind.assetId, false, nullptr));
        SetPhase3Timing(true);
        break;
    case kNoVisual: break;
    }
}

CollectionAnimationFlash::~CollectionAnimationFlash()
{
    // Detaches the visual while the base class, which is destroyed after this body, still has its
    // node.
    SetVisualNode(nullptr);
}

void CollectionAnimationFlash::SetVisualNode(Engine::Node* _visual)
{
    // The old visual leaves its parent before m_visual lets go of it, as that may be the last
    // reference. Passing null just clears the visual.
    if (m_visual && m_visual->GetParent() != nullptr)
        m_visual->RemoveFromParent();
    m_visual = Engine::SharedPtr<Engine::Node>(_visual);
    if (m_visual) {
        // Hidden until the next UpdateVisual, so it never shows with an alpha that was not set for
        // it.
        m_visual->SetVisible(false);
        GetNode()->AddChild(m_visual.Get());
    }
}

// No check for a loaded picture is made here; the constructor makes its own, other callers must
// know that theirs is loaded.
void CollectionAnimationFlash::SetVisual(uint32_t _assetId, bool _timeline)
{
    if (_timeline)
        SetVisualNode(new FlashPlayerNodeAnimation(_assetId, true, nullptr));
    else
        SetVisualNode(Engine::TextureDrawer::Create(_assetId, kArtScale, 0, -1, false));
}

void CollectionAnimationFlash::TakeVisual(Engine::Node* _node)
{
    // Keeps the node alive between leaving its old parent and being stored in m_visual. _node must
    // not be null.
    const Engine::SharedPtr<Engine::Node> held(_node);
    if (_node->GetParent() != nullptr)
        _node->RemoveFromParent();
    // Clears the placement it had under the old parent, which would otherwise add to that of the
    // item's node.
    _node->SetPosition(Engine::Vec2(0.0f, 0.0f));
    _node->SetScale(1.0f);
    SetVisualNode(_node);
}

void CollectionAnimationFlash::SetBubble(const BubbleBase::BubbleType& _type)
{
    auto* bubble = new BubbleGraphicsNode(true);
    SetVisualNode(bubble);
    bubble->SetBubble(Engine::Vec2(0.0f, 0.0f), _type, false, 1.0f, 1.0f);
}

void CollectionAnimationFlash::UpdateVisual(const Engine::Vec2& /*_position*/, const Engine::Quaternion& /*_rotation*/,
                                            float /*_scale*/, float _alpha)
{
    if (!m_visual)
        return;
    m_visual->SetVisible(true);
    m_visual->SetAlpha(_alpha);
}

} // namespace Kelvane::Fizzgrove
