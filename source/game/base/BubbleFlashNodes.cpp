/*
 * Builds the flash animations that show a bubble's own picture inside a ready-made timeline, by
 * swapping the content of a named layer. Nodes that pass false as the last base argument replace
 * their layers first and then call Play themselves; those that pass true make no such call. Bubble
 * pictures come from BubbleArt, reduced to one plain texture where the real art is animated. The
 * petal node instead adds a scale change that advances with the frame time.
 */
#include "source/game/base/BubbleFlashNodes.h"

#include "engine/Core/FrameClock.h"
#include "engine/Drawers/TextureDrawer.h"
#include "engine/Timeline/FlashPlayer.h"
#include "source/game/base/BubbleArt.h"
#include "source/game/base/BubbleGraphicsNode.h"
#include "source/game/Characters/LoadedTimeline.h"

#include <algorithm>

namespace Kelvane::Fizzgrove {

using Engine::FlashAnimationData;
using Engine::FlashPlayerNode;

namespace {

// Layers are found by name, so these strings must match the names used in the animation data.
const Engine::String kBubbleLayer("bubble");
const Engine::String kFaceLayer("face");
const Engine::String kSplatLayer("splat");
constexpr int32_t kFirstSplatColour = 1;
constexpr int32_t kLastSplatColour = 8;
// Bubble pictures come from the scaled packs.
constexpr float kBubblePackScale = 4.0f;

// An id of 0 leaves the layer as the animation made it.
void ShowInLayer(FlashPlayerNode& _node, const Engine::String& _layer, uint32_t _textureId)
{
    if (_textureId != 0)
        _node.ReplaceLayerByName(_layer, Engine::TextureDrawer::Create(_textureId, kBubblePackScale, 0, -1, false));
}

BubbleBase::BubbleType PlainBlueBubble()
{
    BubbleBase::BubbleType type;
    type.kind = 1;
    type.colour = BubbleBase::eBubbleColour_Blue;
    return type;
}

} // namespace

// One listener without state serves all nodes and lives until the program ends, so callers must
// not delete it. It sets a flag on the node instead of removing it in the middle of the callback.
FlashPlayerNode::IAnimationListener* RemoveWhenFinished()
{
    struct Remover : FlashPlayerNode::IAnimationListener {
        void OnAnimationFinished(FlashPlayerNode* _node) override { _node->SetRemoveAfterUpdate(true); }
    };
    static Remover s_remover;
    return &s_remover;
}

uint32_t FlashPlayerNodeBubblePop::GetBubbleTexture(const BubbleBase::BubbleType& _type)
{
    const BubbleAsset art = BubbleArt::GetDefaultArt(_type);
    // A layer takes a texture, so kinds with timeline or skeletal art fall back to the plain
    // bubble of their colour. Kind 2 with colour 3 gives 0x559AE67A, while kind 8 keeps its own
    // texture.
    if (art.type == BubbleAsset::eTexture && art.id != 0)
        return art.id;
    BubbleBase::BubbleType plain;
    plain.kind = 1;
    plain.colour = _type.colour;
    return BubbleArt::GetDefaultArt(plain).id;
}

FlashPlayerNodeBubblePop::FlashPlayerNodeBubblePop(FlashAnimationData* _data, const BubbleBase::BubbleType& _type,
                                                   int32_t _playMode, IAnimationListener* _listener)
    : FlashPlayerNodeBubblePop(_data, GetBubbleTexture(_type), _playMode, _listener)
{
}

FlashPlayerNodeBubblePop::FlashPlayerNodeBubblePop(FlashAnimationData* _data, uint32_t _textureId, int32_t _playMode,
                                                   IAnimationListener* _listener)
    : FlashPlayerNode(_data, _playMode, _listener, false)
{
    ShowInLayer(*this, kBubbleLayer, _textureId);
    Play(_playMode, 0, 0.0f);
}

FlashPlayerNodeSplashSplat::FlashPlayerNodeSplashSplat(FlashAnimationData* _data, int32_t _colour,
                                                       IAnimationListener* _listener)
    : FlashPlayerNode(_data, Engine::kFlashOnce, _listener, false)
{
    // Colours outside 1-8 have no plain bubble texture, so the animation keeps its own splat.
    if (_colour >= kFirstSplatColour && _colour <= kLastSplatColour) {
        const uint32_t plain = FlashPlayerNodeBubblePop::GetBubbleTexture(BubbleBase::BubbleType{1, _colour, 0});
        ShowInLayer(*this, kSplatLayer, plain);
    }
    Play(Engine::kFlashOnce, 0, 0.0f);
}

FlashPlayerNodeCandyBoost::FlashPlayerNodeCandyBoost(FlashAnimationData* _data, bool _withFace)
    : FlashPlayerNode(_data, Engine::kFlashLoopForever, nullptr, false)
{
    // An empty node takes the place of the face, so the layer stays but draws nothing.
    if (!_withFace)
        ReplaceLayerByName(kFaceLayer, new Engine::Node());
    Play(Engine::kFlashLoopForever, 0, 0.0f);
}

FlashPlayerNodeHoneyDrop::FlashPlayerNodeHoneyDrop(FlashAnimationData* _data, int32_t _playMode)
    : FlashPlayerNode(_data, _playMode, nullptr, true)
{
}

FlashPlayerNodeFallingConker::FlashPlayerNodeFallingConker(FlashAnimationData* _data, int32_t _playMode)
    : FlashPlayerNode(_data, _playMode, nullptr, true)
{
}

FlashPlayerNodeCrusherReveal::FlashPlayerNodeCrusherReveal(IAnimationListener* _listener)
    : FlashPlayerNode(FindTimeline(kAnimationId, "FlashPlayerNodeCrusherReveal"), Engine::kFlashOnce, _listener, false)
    , m_bubble(new BubbleGraphicsNode(true))
{
    // The member keeps hold of the node placed in the layer, so SetBubble can later change the
    // picture without replacing the layer again.
    m_bubble->SetBubble(Engine::Vec2(0.0f, 0.0f), PlainBlueBubble(), false, 1.0f, 1.0f);
    ReplaceLayerByName(kBubbleLayer, m_bubble.Get());
    Play(Engine::kFlashOnce, 0, 0.0f);
}

FlashPlayerNodeCrusherReveal::~FlashPlayerNodeCrusherReveal() = default;

void FlashPlayerNodeCrusherReveal::SetBubble(const BubbleBase::BubbleType& _type)
{
    m_bubble->SetBubble(Engine::Vec2(0.0f, 0.0f), _type, false, 1.0f, 1.0f);
    Play(Engine::kFlashOnce, 0, 0.0f);
}

FlashPlayerNodeFlowerPetal::FlashPlayerNodeFlowerPetal(FlashAnimationData* _data, IAnimationListener* _listener)
    : FlashPlayerNode(_data, Engine::kFlashFirstFrame, _listener, true)
{
}

// Stores the tween and restarts its clock; the node's scale first changes in the next Update.
void FlashPlayerNodeFlowerPetal::SetScaleTween(uint32_t _durationMs, float _from, float _to)
{
    m_tweenDuration = _durationMs;
    m_tweenElapsed = 0;
    m_tweenFrom = _from;
    m_tweenTo = _to;
}

float FlashPlayerNodeFlowerPetal::GetTweenScale() const
{
    // The clamp stops a long frame from overshooting: at 210 of 200 ms the scale is exactly the
    // end value. From 1.0 to 0.5, 50 of 200 ms gives 0.875. A duration of 0 counts as finished,
    // which also avoids dividing by zero.
    const float t = m_tweenDuration > 0 ? std::min(float(m_tweenElapsed) / float(m_tweenDuration), 1.0f) : 1.0f;
    return m_tweenFrom + (m_tweenTo - m_tweenFrom) * t;
}

bool FlashPlayerNodeFlowerPetal::Update()
{
    FlashPlayerNode::Update();
    // Once the time is used up the scale is no longer written, so a scale set elsewhere afterwards
    // is kept.
    if (m_tweenElapsed < m_tweenDuration) {
        m_tweenElapsed += uint32_t(Engine::GetFrameDelta());
        SetScale(GetTweenScale());
    }
    return true;
}

} // namespace Kelvane::Fizzgrove
