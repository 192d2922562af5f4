/*
 * Splitting takes two steps: a request is recorded in m_queue, and Update later turns the whole
 * queue into actors. QueueSplit and the two kind-specific entries copy the position, numbers and
 * type they need at once, so Update asks nothing of the source bubble. Update has the spawner
 * build each piece, hands it to the falling-bubble manager and puts an animation on the layer. The
 * spawner, manager and layer are borrowed and must outlive the calls that use them.
 */
#include "source/game/actors/FallingBubbleSplitter.h"

#include "engine/TimelineNodes/FlashPlayerNode.h"
#include "source/game/Characters/LoadedTimeline.h"
#include "source/game/actors/ActorFallingBubble.h"
#include "source/game/base/BubbleGraphicsNode.h"
#include "source/game/actors/FallingBubbleSpawner.h"

namespace Kelvane::Fizzgrove {

namespace {

using Engine::Vec2;

constexpr uint32_t kAppearAnimation = 0x3107388D;
constexpr uint64_t kEventFlag = 0x1000;
// Kind 10's piece sits right of its centre and starts turned by -45 (radians).
const Vec2 kKind10Offset(20.0f, 0.0f);
constexpr float kKind10Angle = -45.0f;
constexpr int32_t kKind10Piece = 35;
constexpr int32_t kKind3Piece = 39;
// The shell stops meeting other falling bubbles (4) and peg dragons (16), then fades.
constexpr uint16_t kShellDropsBits = 20;
constexpr uint32_t kShellFadeMs = 250;

// An appear animation that leaves the scene once played.
class AppearAnimation : public Engine::FlashPlayerNode, public Engine::FlashPlayerNode::IAnimationListener {
public:
    explicit AppearAnimation(Engine::FlashAnimationData* _data) : FlashPlayerNode(_data, Engine::kFlashOnce, this, true)
    {
    }
    // The player's report to the node stays the node's; this is the node's report to its listener.
    using FlashPlayerNode::OnAnimationFinished;
    // Removal is put off until the update is over, so the node is not taken out of the scene from
    // inside its own animation callback.
    void OnAnimationFinished(FlashPlayerNode* _node) override { _node->SetRemoveAfterUpdate(true); }
};

} // namespace

FallingBubbleSplitter::FallingBubbleSplitter(FallingBubbleSpawner* _spawner,
                                             EntityManager<ActorFallingBubble>* _fallingBubbles,
                                             Engine::Node* _layer)
    : m_fallingBubbles(_fallingBubbles)
    , m_spawner(_spawner)
    , m_layer(_layer)
    , m_appearAnimation(FindTimeline(kAppearAnimation, "FallingBubbleSplitter"))
{
}

FallingBubbleSplitter::~FallingBubbleSplitter()
{
    Clear();
}

void FallingBubbleSplitter::Clear()
{
    m_queue.clear();
}

bool FallingBubbleSplitter::QueueSplit(ActorFallingBubble* _bubble, const Vec2& _from)
{
    FallingBubbleModel* model = _bubble->GetModel();
    const BubbleBase::BubbleType& type = _bubble->GetType();
    if (model->IsSplit() || type.kind != 1 || (type.flags & kEventFlag) != 0)
        return false;
    // The mark is set as the request is queued, so a second hit before the next Update is refused
    // and yields no second copy.
    model->SetSplit();
    m_queue.push_back(std::make_unique<PendingPiece>(PendingPiece{
        _bubble->GetVisualPosition(), _from, 0.0f, {model->GetNumber(0), model->GetNumber(1), model->GetNumber(2)},
        type}));
    return true;
}

void FallingBubbleSplitter::SplitKind10(ActorFallingBubble* _bubble)
{
    // The offset is added in screen axes and does not turn with the shell: a shell at (300, 120)
    // releases its piece at (320, 120).
    ReleaseInnerPiece(_bubble, kKind10Offset, kKind10Angle, kKind10Piece);
}

void FallingBubbleSplitter::SplitKind3(ActorFallingBubble* _bubble)
{
    ReleaseInnerPiece(_bubble, Vec2(0.0f, 0.0f), 0.0f, kKind3Piece);
}

void FallingBubbleSplitter::ReleaseInnerPiece(ActorFallingBubble* _bubble, const Vec2& _offset, float _angle,
                                              int32_t _kind)
{
    const Vec2 p = _bubble->GetVisualPosition() + _offset;
    // Metres per second, y up: the source lies behind the piece along its travel on screen.
    const b2Vec2 velocity = _bubble->GetSimulation()->GetBody()->GetLinearVelocity();
    const FallingBubbleModel* model = _bubble->GetModel();
    BubbleBase::BubbleType piece;
    // Only the kind is set, so the shell's flags do not pass to the piece.
    piece.kind = _kind;
    // With p = (100, 200) and velocity (3, 4) the source is (97, 204), so the push goes right and
    // up, the way the shell was moving. A body at rest gives a source equal to p and so no push.
    m_queue.push_back(std::make_unique<PendingPiece>(
        PendingPiece{p, Vec2(p.x - velocity.x, p.y + velocity.y), _angle,
                     {model->GetNumber(0), model->GetNumber(1), model->GetNumber(2)}, piece}));
    if (Engine::FlashPlayerNode* art = _bubble->GetFallingView()->GetGraphic()->GetEffectNode())
        art->SetVisible(false);
    _bubble->ClearCollisionMaskBits(kShellDropsBits);
    _bubble->StartFade(kShellFadeMs);
}

void FallingBubbleSplitter::Update(float /*_dtMs*/)
{
    // Nothing called in this loop may queue a request, since growing the vector would invalidate
    // the iteration.
    for (const std::unique_ptr<PendingPiece>& request : m_queue) {
        FallingBubbleSpawnInfo info;
        info.type = request->type;
        // The offset passed is zero because ReleaseInnerPiece has already added it to the
        // position.
        ActorFallingBubble* piece =
            m_spawner->SpawnPiece(request->position, request->impulseSource, info, request->numbers[0],
                                  request->numbers[1], request->numbers[2], Vec2(0.0f, 0.0f), request->angle, 0.0f);
        m_fallingBubbles->Add(piece);
        // A copy is of kind 1 again, so without this mark QueueSplit would accept it.
        piece->GetModel()->SetSplit();
        // Without the timeline the piece is still created, just with no animation.
        if (m_appearAnimation != nullptr) {
            auto* appear = new AppearAnimation(m_appearAnimation);
            appear->SetPosition(request->position);
            m_layer->AddChildFirst(appear);
        }
    }
    m_queue.clear();
}

} // namespace Kelvane::Fizzgrove
