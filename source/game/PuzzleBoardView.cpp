/*
 * Shows the board's bubbles and what plays on top of them: layers, pulses, highlight markers, cell
 * effects and row flashes. Bubble graphics belong to the model's bubbles and are looked up by
 * cell, while pulses and effects remember a cell and must be moved by ShiftContents when the rows
 * move. Update steps the shake, the pulses and then the effects, and tells the model when overlays
 * have run out. Row flashes run outside that loop: they end through OnAnimationFinished, which
 * lets the board scroll again.
 */
#include "source/game/PuzzleBoardView.h"

#include "engine/Core/Assert.h"
#include "engine/Core/Log.h"
#include "engine/Core/Math.h"
#include "engine/Core/Random.h"
#include "engine/Timeline/FlashPlayer.h"
#include "engine/TimelineNodes/FlashPlayerNode.h"
#include "source/audio/AudioManager.h"
#include "source/game/base/BoardGeometry.h"
#include "source/game/Characters/LoadedTimeline.h"
#include "source/game/base/GameHelper.h"
#include "source/game/IPuzzleBoardViewCB.h"
#include "source/game/PuzzleBoardAnimationEffect.h"
#include "source/game/PuzzleBoardModel.h"
#include "source/game/PuzzleBoardParticleEffect.h"
#include "source/game/PuzzleHexGrid.h"
#include "source/game/ShakeNode.h"
#include "source/game/base/ActorPackBubble.h"
#include "source/game/base/BubbleFlashNodes.h"
#include "source/game/base/BubbleGraphicsNode.h"
#include "source/game/actors/UnderWaterBubble.h"
#include "source/game/LavaTriggerEffect.h"
#include "source/game/effects/ParticleEffectLibrary.h"
#include "source/gui/PulseNode.h"

#include <algorithm>

namespace Kelvane::Fizzgrove {

namespace {

constexpr int32_t kSplashSound = 138;
constexpr int32_t kRowFlashSound = 140;
constexpr uint32_t kSpinTurnMs = 300;
constexpr float kPointScale = 0.8f;
// Row flashes run across the middle of the design view.
constexpr float kRowFlashX = 320.0f;
constexpr int32_t kMinRandomGapMs = 1000;
constexpr int32_t kMaxRandomGapMs = 5000;
constexpr int32_t kParticleEmitMs = 1000;

bool InLayer(const BubbleBase::BubbleType& _type, std::initializer_list<int32_t> _kinds)
{
    return BubbleBase::IsOneOf(_type.kind, _kinds);
}

} // namespace

PuzzleBoardView::PuzzleBoardView(PuzzleBoardModel* _model, BoardGeometry* _geometry, bool /*_rotating*/,
                                 Engine::Node* _boardLayer, Engine::Node* _raisedLayer, Engine::Node* _overlayLayer,
                                 IPuzzleBoardViewCB* _callback)
    : m_model(_model)
    , m_geometry(_geometry)
    , m_boardLayer(_boardLayer)
    , m_raisedLayer(_raisedLayer)
    , m_overlayLayer(_overlayLayer)
    , m_callback(_callback)
    , m_topLayer(new Engine::Node())
    , m_bubbleLayer(new Engine::Node())
    , m_bottomLayer(new Engine::Node())
    , m_shake(std::make_unique<ShakeNode>(_boardLayer))
{
    if (m_boardLayer != nullptr) {
        // Added from bottom to top, so the top layer is the last of the three among the board
        // layer's children.
        m_boardLayer->AddChild(m_bottomLayer.Get());
        m_boardLayer->AddChild(m_bubbleLayer.Get());
        m_boardLayer->AddChild(m_topLayer.Get());
    }
    // Takes over bubbles that were in the grid before the view existed.
    for (const auto& [cell, entry] : m_model->GetGrid().GetEntries()) {
        if (BubbleGraphicsNode* node = GetBubbleGraphics(cell)) {
            // Holds a reference while the node is between parents; leaving the old one could
            // otherwise free it.
            Engine::SharedPtr<Engine::Node> keep(node);
            if (node->GetParent() != nullptr)
                node->RemoveFromParent();
            m_bubbleLayer->AddChildFirst(node);
        }
    }
}

PuzzleBoardView::~PuzzleBoardView()
{
    m_pulses.clear();
    m_shake.reset();
    m_effects.clear();
    // Markers sit in the raised layer, which was handed to the view, so emptying the view's own
    // layers would not take them out.
    for (auto* markers : {&m_fullHighlighting, &m_dullHighlighting}) {
        for (auto& [type, list] : *markers) {
            for (const auto& marker : list) {
                if (marker->GetParent() != nullptr)
                    marker->RemoveFromParent();
            }
        }
        markers->clear();
    }
    // Flashes still running would report to a view that is gone.
    for (const auto& flash : m_rowFlashes) {
        if (flash->GetParent() != nullptr)
            flash->RemoveFromParent();
    }
    m_rowFlashes.clear();
    // Emptied before they are detached, so the bubbles' graphics nodes are not left with a parent
    // that is gone.
    for (Engine::Node* layer : {m_bottomLayer.Get(), m_bubbleLayer.Get(), m_topLayer.Get()}) {
        layer->RemoveAllChildren();
        if (layer->GetParent() != nullptr)
            layer->RemoveFromParent();
    }
}

void PuzzleBoardView::Update(uint32_t _dtMs)
{
    m_shake->Update(_dtMs);
    // Ended pulses are gathered first, because RemovePulse erases from the list this loop walks.
    std::vector<Cell> ended;
    for (const auto& info : m_pulses) {
        info->pulse->Update(_dtMs);
        if (!info->pulse->IsActive())
            ended.push_back(info->cell);
    }
    for (const Cell cell : ended)
        RemovePulse(cell);
    // Tested before the effects are stepped, so the model hears of finished overlays on the update
    // after the last effect ended. It waits for effects of any sort, not just overlays.
    if (m_effects.empty()) {
        if (m_overlaysPending) {
            // Cleared before the call, so an overlay attached from within OnOverlaysDone sets it
            // again and gets its own report.
            m_overlaysPending = false;
            m_model->OnOverlaysDone();
        }
        return;
    }
    // By index: an effect's update may start another, which joins the end.
    for (size_t i = 0; i < m_effects.size();) {
        // The list may grow and move its storage during the update, but the effect itself stays
        // where it is on the heap.
        PuzzleBoardEffect* effect = m_effects[i].get();
        // Placed anew on each update, so the effect follows its cell while the board scrolls or
        // turns.
        effect->SetPosition(m_geometry->GridToWorld(effect->GetCell(), true));
        effect->SetRotation(m_geometry->GetAngle());
        // On false the effect is erased and the index stays, because the next effect has moved
        // into its place.
        if (effect->Update(_dtMs))
            ++i;
        else
            m_effects.erase(m_effects.begin() + std::ptrdiff_t(i));
    }
}

// Bubble graphics.

BubbleGraphicsNode* PuzzleBoardView::GetBubbleGraphics(Cell _cell) const
{
    // Null when the cell has no bubble or the bubble has no view yet; callers have to expect both.
    const ActorPackBubble* bubble = m_model->GetPackBubbleAt(_cell);
    if (bubble == nullptr || bubble->GetPackBubbleView() == nullptr)
        return nullptr;
    return bubble->GetPackBubbleView()->GetGraphicsNode();
}

Engine::Vec2 PuzzleBoardView::GetBubblePosition(Cell _cell) const
{
    // Prefers the node's base position and falls back to the cell's place in the geometry when
    // there is no graphics node.
    if (const BubbleGraphicsNode* node = GetBubbleGraphics(_cell))
        return node->GetBasePosition();
    return m_geometry->GridToWorld(_cell, true);
}

void PuzzleBoardView::SetBubbleGraphics(Cell _cell, const Engine::Vec2& _position, const BubbleType& _type,
                                        bool _reveal, float _level, float _maxLevel)
{
    BubbleGraphicsNode* node = GetBubbleGraphics(_cell);
    if (node == nullptr)
        return;
    // The empty type hides the node instead of removing it, so the same node can be shown again
    // with a later type.
    if (_type == BubbleBase::kEmptyType) {
        node->SetBubble(_position, BubbleBase::kEmptyType, false, 0.0f, 1.0f);
        node->SetVisible(false);
        // A cell that only holds a hanging pig keeps it under the bubbles.
        const auto& loose = node->GetFreeObjects();
        if (loose.GetCount() == 1 && BubbleBase::IsOneOf(loose[0].kind, {66, 32}))
            MoveToLayer(node, m_bottomLayer.Get());
    } else {
        // This kind asks the view for the active colours. The provider is set before SetBubble
        // applies the type.
        if (_type.kind == 38)
            node->SetColourProvider(
                BubbleGraphicsNode::ColourProvider(this, &PuzzleBoardView::OnActiveColoursWanted));
        node->SetBubble(_position, _type, _reveal, _level, _maxLevel);
        node->SetVisible(true);
        PlaceInLayer(node, _type);
    }
    // Comes last because the empty case above still reads the list of loose objects to pick a
    // layer.
    node->ClearFreeObjects();
}

void PuzzleBoardView::PlaceInLayer(BubbleGraphicsNode* _node, const BubbleType& _type)
{
    // The first matching case decides and other bubbles stay in the bubble layer. Kind 1 goes to
    // the top only when its flags equal one of the two values exactly; with flags 0 it stays in
    // the middle.
    Engine::Node* layer = m_bubbleLayer.Get();
    if (InLayer(_type, {21, 22, 23, 24, 26, 27, 28, 29, 30, 31, 32, 66}))
        layer = m_bottomLayer.Get();
    else if (InLayer(_type, {36, 37, 38, 44, 51, 54}))
        layer = m_topLayer.Get();
    else if (InLayer(_type, {19, 67}))
        layer = m_raisedLayer != nullptr ? m_raisedLayer : m_bubbleLayer.Get();
    else if (_type.kind == 1 && (_type.flags == 2048 || _type.flags == 0x20000))
        layer = m_topLayer.Get();
    MoveToLayer(_node, layer);
}

void PuzzleBoardView::MoveToLayer(Engine::Node* _node, Engine::Node* _layer)
{
    // Leaves a node that is already there untouched, which also keeps its place among its
    // siblings.
    if (_node->GetParent() == _layer)
        return;
    Engine::SharedPtr<Engine::Node> keep(_node);
    if (_node->GetParent() != nullptr)
        _node->RemoveFromParent();
    _layer->AddChild(_node);
}

void PuzzleBoardView::OnActiveColoursWanted(Engine::Array<int32_t>& _colours)
{
    // Without a callback the array is left as the caller passed it.
    if (m_callback != nullptr)
        m_callback->GetActiveColours(_colours);
}

void PuzzleBoardView::SetBubbleTransform(Cell _cell, const Engine::Vec2& _position, float _angle)
{
    BubbleGraphicsNode* node = GetBubbleGraphics(_cell);
    if (node == nullptr)
        return;
    node->SetPosition(_position);
    // The qualified call runs the base node's version and not one that the graphics node may
    // define.
    node->Engine::Node::SetRotation(Engine::Quaternion(Engine::Vec3(0.0f, 0.0f, -1.0f), _angle));
    // Turned by the same angle about the opposite axis, so the two rotations cancel: the node
    // swings by 0.5 and its content by -0.5, and the picture stays upright.
    if (Engine::Node* content = node->GetRoot())
        content->SetRotation(Engine::Quaternion(Engine::Vec3(0.0f, 0.0f, 1.0f), _angle));
}

void PuzzleBoardView::SetBubbleVisible(Cell _cell, bool _visible)
{
    if (BubbleGraphicsNode* node = GetBubbleGraphics(_cell))
        node->SetVisible(_visible);
}

void PuzzleBoardView::SetBubbleScale(Cell _cell, int16_t _rows, float _scale)
{
    // Looks _rows rows further up than the cell given: cell (3, 9) with 2 rows scales the bubble
    // in (3, 7).
    if (BubbleGraphicsNode* node = GetBubbleGraphics(Cell(_cell.x, short(_cell.y - _rows))))
        node->Engine::Node::SetScale(_scale);
}

void PuzzleBoardView::AddFreeObject(Cell _cell, const BubbleType& _type, const Engine::Vec2& _offset, float _angle)
{
    if (BubbleGraphicsNode* node = GetBubbleGraphics(_cell))
        node->AddFreeObject(_type, _offset, _angle);
}

// Pulses.

PuzzleBoardView::BubblePulseInfo* PuzzleBoardView::StartPulse(Cell _cell)
{
    auto info = std::make_unique<BubblePulseInfo>();
    info->pulse = std::make_unique<PulseNode>(GetBubbleGraphics(_cell));
    info->cell = _cell;
    m_pulses.push_back(std::move(info));
    return m_pulses.back().get();
}

void PuzzleBoardView::AddPulse(Cell _cell, uint32_t _period, bool _randomGap, float _fromScale, float _toScale)
{
    PulseNode& pulse = *StartPulse(_cell)->pulse;
    // Set before Start. The gap is drawn separately for each pulse, so pulses begun together need
    // not stay in step.
    if (_randomGap)
        pulse.SetGap(uint32_t(Engine::CosmeticRandomRange(kMinRandomGapMs, kMaxRandomGapMs)));
    pulse.Start(1, _period, true, true, _fromScale, _toScale);
}

void PuzzleBoardView::AddCountedPulse(Cell _cell, uint32_t _repeats, uint32_t _period, float _fromScale,
                                      float _toScale)
{
    StartPulse(_cell)->pulse->Start(int32_t(_repeats), _period, false, false, _fromScale, _toScale);
}

// Affects a pulse that already exists: the first one found for the cell starts over with new
// values, and without one nothing happens.
void PuzzleBoardView::RestartPulse(Cell _cell, uint32_t _period, float _fromScale, float _toScale)
{
    for (const auto& info : m_pulses) {
        if (info->cell == _cell) {
            info->pulse->Start(1, _period, true, false, _fromScale, _toScale);
            return;
        }
    }
}

void PuzzleBoardView::RemovePulse(Cell _cell)
{
    const auto found = std::find_if(m_pulses.begin(), m_pulses.end(),
                                    [&](const std::unique_ptr<BubblePulseInfo>& _info) { return _info->cell == _cell; });
    if (found != m_pulses.end())
        m_pulses.erase(found);
}

// Moves pulses and effects along with the rows. Call it when the grid has its new layout, because
// the pulse targets are looked up again by their new cells.
void PuzzleBoardView::ShiftContents(Cell _offset)
{
    for (const auto& info : m_pulses) {
        info->cell = Cell(short(info->cell.x + _offset.x), short(info->cell.y + _offset.y));
        info->pulse->SetTarget(GetBubbleGraphics(info->cell));
    }
    for (const auto& effect : m_effects) {
        const Cell cell = effect->GetCell();
        effect->SetCell(Cell(short(cell.x + _offset.x), short(cell.y + _offset.y)));
    }
}

// Null means either no pulse on the cell or a pulse that has no target.
Engine::Node* PuzzleBoardView::GetPulseTarget(Cell _cell) const
{
    for (const auto& info : m_pulses) {
        if (info->cell == _cell)
            return info->pulse->GetTarget();
    }
    return nullptr;
}

// Highlighting.

Engine::SharedPtr<Engine::FlashPlayerNode> PuzzleBoardView::CreateHighlightMarker(bool _dull) const
{
    const uint32_t assetId = _dull ? kDullHighlight : kFullHighlight;
    return Engine::SharedPtr<Engine::FlashPlayerNode>(
        new Engine::FlashPlayerNode(FindTimeline(assetId, "PuzzleBoardView"), Engine::kFlashLoop, nullptr, true));
}

// A type's markers must be gone before new ones are placed, so ClearHighlighting has to come
// between two calls for the same type. Different types keep separate lists and can be lit
// together.
void PuzzleBoardView::HighlightBubbles(int32_t _type, const std::vector<Cell>& _full, const std::vector<Cell>& _dull)
{
    KELVANE_ASSERT(m_fullHighlighting[_type].empty(), "fullHighlighting[type].size() == 0");
    KELVANE_ASSERT(m_dullHighlighting[_type].empty(), "dullHighlighting[type].size() == 0");
    const auto place = [&](const std::vector<Cell>& _cells, bool _dull, Markers& _markers) {
        for (const Cell cell : _cells) {
            Engine::SharedPtr<Engine::FlashPlayerNode> marker = CreateHighlightMarker(_dull);
            marker->SetPosition(m_geometry->GridToWorld(cell, true));
            // Without a raised layer the markers are not shown, yet they are recorded and counted.
            if (m_raisedLayer != nullptr)
                m_raisedLayer->AddChild(marker.Get());
            _markers.push_back(marker);
        }
    };
    place(_full, false, m_fullHighlighting[_type]);
    place(_dull, true, m_dullHighlighting[_type]);
}

void PuzzleBoardView::ClearHighlighting(int32_t _type)
{
    // A type that was never highlighted is no special case: the lookup creates an empty list for
    // it.
    for (auto* markers : {&m_fullHighlighting, &m_dullHighlighting}) {
        Markers& list = (*markers)[_type];
        for (const auto& marker : list) {
            if (marker->GetParent() != nullptr)
                marker->RemoveFromParent();
        }
        list.clear();
    }
}

size_t PuzzleBoardView::GetHighlightCount(int32_t _type) const
{
    size_t count = 0;
    for (const auto* markers : {&m_fullHighlighting, &m_dullHighlighting}) {
        // Uses find because the lookup must not add entries here. With 3 full and 2 dull markers
        // the result is 5.
        if (const auto found = markers->find(_type); found != markers->end())
            count += found->second.size();
    }
    return count;
}

// Cell effects.

PuzzleBoardEffect* PuzzleBoardView::AddEffect(std::unique_ptr<PuzzleBoardEffect> _effect)
{
    // Joins the end of the list, so an effect added during Update is reached in the same pass. The
    // list owns it; the returned pointer is good until Update erases the effect.
    m_effects.push_back(std::move(_effect));
    return m_effects.back().get();
}

void PuzzleBoardView::AttachOverlay(Cell _cell)
{
    auto* node = new Engine::FlashPlayerNode(FindTimeline(kOverlayAnimation, "PuzzleBoardView"), Engine::kFlashOnce,
                                             RemoveWhenFinished(), false);
    AddEffect(std::make_unique<PuzzleBoardAnimationEffect>(_cell, 0, m_boardLayer, node));
    // One flag serves any number of overlays: the model gets a single report once the effects have
    // all ended.
    m_overlaysPending = true;
}

Engine::FlashPlayerNode* PuzzleBoardView::PlayCellAnimation(Cell _cell, uint32_t _assetId, uint32_t _delay)
{
    // The cast holds because AddEffect returns the very object made in this statement.
    auto* effect = static_cast<PuzzleBoardAnimationEffect*>(
        AddEffect(std::make_unique<PuzzleBoardAnimationEffect>(_cell, _delay, m_boardLayer, _assetId)));
    // Placed at once instead of waiting for the next Update. The node returned belongs to the
    // effect, so callers should use it right away, as PlayFlippedAnimation does.
    effect->SetPosition(m_geometry->GridToWorld(_cell, true));
    return effect->GetNode();
}

void PuzzleBoardView::PlayAssetAt(uint32_t _assetId, Cell _cell, uint32_t _delay)
{
    auto* node = new Engine::FlashPlayerNode(FindTimeline(_assetId, "PuzzleBoardView"), Engine::kFlashOnce,
                                             RemoveWhenFinished(), false);
    // No position is set here; Update places the effect before it steps it for the first time.
    AddEffect(std::make_unique<PuzzleBoardAnimationEffect>(_cell, _delay, m_boardLayer, node));
}

void PuzzleBoardView::PlayBubblePop(const BubbleType& _type, Cell _cell, uint32_t _delay)
{
    auto* node = new FlashPlayerNodeBubblePop(FindTimeline(kBubblePopAnimation, "PuzzleBoardView"), _type,
                                              Engine::kFlashOnce, RemoveWhenFinished());
    AddEffect(std::make_unique<PuzzleBoardAnimationEffect>(_cell, _delay, m_boardLayer, node));
}

void PuzzleBoardView::PlayFlippedAnimation(Cell _cell, uint32_t _delay, float _scale)
{
    Engine::FlashPlayerNode* node = PlayCellAnimation(_cell, kFlippedAnimation, _delay);
    // Pi radians is half a turn, which shows the ordinary animation upside down.
    node->SetRotation(GameHelper::RotationFromAngle(Engine::Math::kPi));
    node->SetScale(_scale);
}

void PuzzleBoardView::PlaySplat(uint32_t _assetId, Cell _cell, int32_t _colour, uint32_t _delay, int32_t _soundId)
{
    auto* node = new FlashPlayerNodeSplashSplat(FindTimeline(_assetId, "PuzzleBoardView"), _colour, nullptr);
    AddEffect(std::make_unique<PuzzleBoardAnimationEffect>(_cell, _delay, m_boardLayer, node))
        ->SetPosition(m_geometry->GridToWorld(_cell, true));
    // The sound gets the same delay as the animation, so that the two start together.
    AudioManager::GetInstance().PlaySound(_soundId, false, int32_t(_delay));
}

void PuzzleBoardView::PlaySplash(Cell _cell, int32_t _colour)
{
    PlaySplat(kSplashAnimation, _cell, _colour, 0, kSplashSound);
}

void PuzzleBoardView::PlayLavaTrigger(Cell _cell, float _angle)
{
    AddEffect(std::make_unique<LavaTriggerEffect>(_cell, 0, m_boardLayer, _angle));
}

void PuzzleBoardView::PlayParticles(Cell _cell, int32_t _particleEffectId, float _scale)
{
    // The effect id names the particles' texture; the library's smoke carries it.
    Engine::ParticleEffectSet* set = ParticleEffectLibrary::GetInstance()->CreateSmoke(
        Engine::Vec2(0.0f, 0.0f), uint32_t(_particleEffectId), false, 1.0f);
    auto effect = std::make_unique<PuzzleBoardParticleEffect>(_cell, 0, m_boardLayer, set, kParticleEmitMs);
    // Scaled while the concrete type is still at hand; AddEffect takes ownership and returns only
    // the base type, which is enough to place it.
    effect->SetScale(_scale);
    AddEffect(std::move(effect))->SetPosition(m_geometry->GridToWorld(_cell, true));
}

void PuzzleBoardView::ChangeSpinFruitDirection(Cell _cell, int32_t _direction)
{
    using Engine::Math::kPi;
    float angle = 0.0f;
    // Odd directions turn by a negative angle and even ones by a positive angle: 1 and 2 by 30
    // degrees, 3 and 4 by 90. Any other value is logged and starts no effect.
    switch (_direction) {
    case 1: angle = -kPi / 6.0f; break;
    case 2: angle = kPi / 6.0f; break;
    case 3: angle = -kPi / 2.0f; break;
    case 4: angle = kPi / 2.0f; break;
    default:
        Engine::LogError(("spin fruit at " + std::to_string(_cell.x) + "," + std::to_string(_cell.y) +
                          ": direction " + std::to_string(_direction) + " is not 1 to 4, ignored")
                             .c_str());
        return;
    }
    BubbleGraphicsNode* node = GetBubbleGraphics(_cell);
    if (node == nullptr)
        return;
    // The turn lasts 300 ms whatever its angle, so a 90 degree turn runs three times as fast as
    // one of 30.
    AddEffect(std::make_unique<SpinFruitRotationEffect>(node, kSpinTurnMs, angle));
}

void PuzzleBoardView::PlayRowFlash(Cell _cell, int32_t _kind)
{
    const uint32_t assetId = _kind == 53 ? kRowFlashKind53 : kRowFlash;
    // This local reference keeps the node alive to the end of the method, even if
    // OnAnimationFinished drops the one in the list.
    Engine::SharedPtr<Engine::FlashPlayerNode> node(
        new Engine::FlashPlayerNode(FindTimeline(assetId, "PuzzleBoardView"), Engine::kFlashOnce, this, false));
    // Only the height comes from the cell; the flash is centred on the board whatever the column.
    node->SetPosition(Engine::Vec2(kRowFlashX, m_geometry->GridToWorld(_cell, true).y));
    if (m_overlayLayer != nullptr)
        m_overlayLayer->AddChild(node.Get());
    // Recorded before it plays, since OnAnimationFinished ignores a node that is not in the list.
    m_rowFlashes.push_back(node);
    node->Play(Engine::kFlashOnce, 0, 0.0f);
    AudioManager::GetInstance().PlaySound(kRowFlashSound);
    // Without its animation (logged where it was looked up) it would never end and never let the board scroll.
    if (node->GetPlayer() == nullptr)
        OnAnimationFinished(node.Get());
}

void PuzzleBoardView::OnAnimationFinished(Engine::FlashPlayerNode* _node)
{
    const auto found = std::find_if(m_rowFlashes.begin(), m_rowFlashes.end(),
                                    [&](const Engine::SharedPtr<Engine::FlashPlayerNode>& _flash) {
                                        return _flash.Get() == _node;
                                    });
    // A second report for the same flash ends here, so scrolling is enabled once per flash.
    if (found == m_rowFlashes.end())
        return;
    // Only marked for removal, because this can be called while the node itself is being updated.
    // It comes before the erase, which may drop the last reference to the node.
    _node->SetRemoveAfterUpdate(true);
    m_rowFlashes.erase(found);
    // Called for each flash that ends, even while others are still running.
    if (m_callback != nullptr)
        m_callback->EnableScroll();
}

void PuzzleBoardView::PlayPointAnimation(const Engine::Vec2& _position)
{
    auto* node = new Engine::FlashPlayerNode(FindTimeline(kPointAnimation, "PuzzleBoardView"), Engine::kFlashOnce,
                                             RemoveWhenFinished(), false);
    // This node is not kept as an effect: it stays where it was put and does not follow a cell
    // when the board scrolls.
    node->SetPosition(_position);
    node->SetScale(kPointScale);
    if (m_boardLayer != nullptr)
        m_boardLayer->AddChild(node);
    node->Play(Engine::kFlashOnce, 0, 0.0f);
}

} // namespace Kelvane::Fizzgrove
