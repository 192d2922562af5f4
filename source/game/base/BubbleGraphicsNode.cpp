/*
 * Turns a bubble descriptor into child nodes and keeps them in step with later changes of
 * strength, animation and position. A changed descriptor clears the old effect and then takes one
 * of three paths: a pig manager, a special manager, or base art followed by overlays. The first
 * two draw through the root node and leave the base art hidden. The stored descriptor, strength
 * ratio and play mode index steer the later steps, so they are set before any art is chosen. The
 * loose flag and the variant are read while art is chosen, so callers set them before the rebuild.
 */
#include "source/game/base/BubbleGraphicsNode.h"

#include "engine/Core/FrameClock.h"
#include "engine/Core/Log.h"
#include "engine/Core/Math.h"
#include "engine/Core/Random.h"
#include "engine/Drawers/TextureDrawer.h"
#include "engine/Spine/SpineBubble.h"
#include "engine/Spine/SpineGroup.h"
#include "engine/Timeline/FlashPlayer.h"
#include "source/game/Characters/PiggyAnimationManager.h"
#include "source/game/Characters/SpineObjectFactory.h"
#include "source/game/Characters/PigPack.h"
#include "source/game/base/GameHelper.h"
#include "source/game/base/BubbleFlashNodes.h"
#include "source/game/base/CrusherAnimationManager.h"
#include "source/game/base/FlowerAnimationManager.h"
#include "source/game/base/PeepletBubbles.h"
#include "source/game/base/PackBurstAnimationManager.h"
#include "source/game/effects/ParticleEffectLibrary.h"
#include "source/game/Characters/LoadedTimeline.h"

#include <algorithm>
#include <limits>

namespace Kelvane::Fizzgrove {

using Engine::FlashPlayerNode;
using Engine::TextureDrawer;
using Engine::Vec2;
using Type = BubbleBase::BubbleType;

namespace {

// Bubble pictures come from the scaled packs.
constexpr float kPackScale = 4.0f;
constexpr float kThirdPi = Engine::Math::kPi / 3.0f;
// Upper end of the random wait, in milliseconds, before Update starts the idle.
constexpr uint32_t kIdleDelayMaxMs = 2000;
constexpr int32_t kAppearEffectMs = 1000;
// Timeline play modes by the node's play mode index.
constexpr int32_t kPlayModes[4] = {Engine::kFlashFirstFrame, Engine::kFlashLoopForever, Engine::kFlashOnce,
                                   Engine::kFlashLoop};
// These three timelines get node classes of their own in PlayFlashAnimation; an id outside them
// plays in a plain FlashPlayerNode.
constexpr uint32_t kCandyBoost = 0x94022F6F;
constexpr uint32_t kHoneyDrop = 0x32E1D55D;
constexpr uint32_t kFallingConker = 0x463A05AA;

bool IsOneOf(int32_t _kind, std::initializer_list<int32_t> _kinds)
{
    return std::find(_kinds.begin(), _kinds.end(), _kind) != _kinds.end();
}

// Kinds 21 to 31, both ends included. Their look can come from overlays that depend on strength,
// so SetStrength rebuilds the overlays for them.
bool IsPiece(int32_t _kind)
{
    return _kind >= 21 && _kind <= 31;
}

// These kinds get neither base art nor overlays here: a rebuild hides what the last descriptor
// left and stops, and ChooseBaseArt returns at once.
bool IsChildCell(int32_t _kind)
{
    return IsOneOf(_kind, {15, 20, 52});
}

// The special manager's type a kind takes, 0 for none.
int32_t SpecialTypeOf(int32_t _kind)
{
    switch (_kind) {
    case 38: return ISpecialBubbleAnimationManager::ePackBurst;
    case 41: return ISpecialBubbleAnimationManager::eCrusher;
    case 51: return ISpecialBubbleAnimationManager::eFlower;
    case 54: return ISpecialBubbleAnimationManager::eSplashFlower;
    default: return 0;
    }
}

// Kinds whose timelines start at a random speed, so neighbours do not move in step.
bool HasRandomSpeed(const Type& _type)
{
    // The flags are compared as a whole, so the honey modifier combined with another flag does not
    // count.
    return (_type.kind >= 15 && _type.kind <= 18) || IsOneOf(_type.kind, {5, 12, 36, 44, 45, 54})
        || _type.flags == BubbleBase::kHoneyModifier;
}

// 0 of 0 fails every strength test of the art.
float StrengthRatio(float _strength, float _fullStrength)
{
    // A full strength of 0 gives NaN rather than a division by zero. Comparisons such as >= 0.5
    // are then false, so a pig ends in damage state 2.
    return _fullStrength != 0.0f ? _strength / _fullStrength : std::numeric_limits<float>::quiet_NaN();
}

Engine::Quaternion Turn(float _radians)
{
    return GameHelper::RotationFromAngle(_radians);
}

} // namespace

BubbleGraphicsNode::BubbleGraphicsNode(bool _useUIScale)
    : m_baseSprite(TextureDrawer::Create(kBaseTexture, kPackScale, 0, -1, false))
    , m_root(new Engine::Node())
    , m_appearLayer(new Engine::Node())
    , m_freeObjectLayer(new Engine::Node())
    , m_overlayLayer(new Engine::Node())
    , m_shineSprite(TextureDrawer::Create(kShineTexture, kPackScale, 0, -1, false))
    , m_uiScale(_useUIScale ? TextureDrawer::GetUIScale() : 1.0f)
{
    // Both sprites stay hidden until a descriptor asks for them. The free-object layer is a
    // sibling of root, so it needs the UI scale set on it separately.
    m_baseSprite->SetVisible(false);
    m_shineSprite->SetVisible(false);
    m_root->SetScale(m_uiScale);
    m_freeObjectLayer->SetScale(m_uiScale);
    // The order of these calls is the drawing order, from back to front.
    m_root->AddChild(m_baseSprite.Get());
    m_root->AddChild(m_overlayLayer.Get());
    m_root->AddChild(m_shineSprite.Get());
    m_root->AddChild(m_appearLayer.Get());
    AddChild(m_root.Get());
    AddChild(m_freeObjectLayer.Get());
}

BubbleGraphicsNode::~BubbleGraphicsNode()
{
    // The managers were given root to work on, and the pack-burst manager also calls back into
    // FillBurstColours. Dropping them first means they go while root and the colour provider still
    // exist; as members, the provider would be destroyed before the managers.
    m_pigManager.reset();
    m_specialManager.reset();
    m_freeObjectLayer->RemoveAllChildren();
    RemoveEffectNode();
}

void BubbleGraphicsNode::SetBubble(const Vec2& _position, const Type& _type, bool _playAppear, float _strength,
                                   float _fullStrength)
{
    SetPosition(_position);
    // An empty descriptor only moves the node: the art of the previous bubble stays as it was.
    if (_type == BubbleBase::kEmptyType)
        return;
    RebuildGraphics(_type, _strength, _fullStrength);
    if (_playAppear)
        PlayAppearAnimation(_type);
}

void BubbleGraphicsNode::RebuildGraphics(const Type& _type, float _strength, float _fullStrength)
{
    const float ratio = StrengthRatio(_strength, _fullStrength);
    if (!(_type == m_descriptor)) {
        // The idle state starts at -1, so the first descriptor also draws a wait. A countdown
        // still running (state 0) carries on with its remaining time instead of being drawn again.
        if (m_idleState != 0) {
            m_idleDelay = uint32_t(Engine::CosmeticRandomRange(0, int32_t(kIdleDelayMaxMs)));
            m_idleState = 0;
        }
        // Stored before any art is built, because ChooseBaseArt, Layout, PlayFlashAnimation and
        // UpdateDamageState read these members and not the arguments.
        m_descriptor = _type;
        m_strengthRatio = ratio;
        RemoveEffectNode();
        m_pigManager.reset();
        if (BubbleBase::IsPigKind(_type.kind)) {
            // The pig path returns before UpdateSpecialManager, which would otherwise drop the
            // manager of the previous kind.
            m_specialManager.reset();
            m_pigManager = std::make_unique<PiggyAnimationManager>(m_root.Get(), Vec2(0.0f, 0.0f), GetPigIndex(_type),
                                                                  _type.kind == 19 || _type.kind == 67);
            HideBaseArt();
            // The manager set its own scale on root: the pig's layout puts it back.
            Layout();
            // Brings the new manager to the damage of the ratio stored above, so a pig that is
            // already hurt does not wait for the next SetStrength.
            UpdateDamageState();
            return;
        }
        // Kinds with a special manager draw through it alone, so base art, shine and old overlays
        // are cleared and the rest is skipped.
        if (UpdateSpecialManager(_type)) {
            HideBaseArt();
            Layout();
            return;
        }
        // An index into kPlayModes: kinds 3 and 10 play once, kind 59 takes kFlashLoop and the
        // rest loop forever. It must be set before the art and overlays below, whose timelines are
        // created with it.
        m_playModeIndex = _type.kind == 3 || _type.kind == 10 ? 2 : _type.kind == 59 ? 3 : 1;
        m_shineSprite->SetVisible(ShineVisible(_type));
        if (IsChildCell(_type.kind)) {
            HideBaseArt();
            return;
        }
        ChooseBaseArt();
        ApplyOverlays(_type, ratio);
        // Read only now because ChooseBaseArt is what creates the skeletal bubble. A peeplet's own
        // variant replaces the one set from outside.
        if (Engine::IsInstanceOf<PeepletBubble>(m_skeletalBubble.Get()))
            m_variant = static_cast<PeepletBubble*>(m_skeletalBubble.Get())->GetVariant();
    }
    if (ratio != m_strengthRatio && _type.kind == 45) {
        m_strengthRatio = ratio;
        ChooseBaseArt();
    }
    if (IsPiece(_type.kind))
        m_frozen = true;
    else if (BubbleBase::IsPigKind(_type.kind)) {
        // Pigs get here only with an unchanged descriptor, since a new one has returned above;
        // their damage still follows the new strength.
        m_strengthRatio = ratio;
        UpdateDamageState();
    }
}

void BubbleGraphicsNode::UpdateDamageState()
{
    if (!m_pigManager)
        return;
    // Full strength is state 0, from half up to full is 1, and below half is 2. For example, 3 of
    // 4 gives 0.75 and state 1, while 1 of 4 gives 0.25 and state 2.
    const int32_t damage = m_strengthRatio >= 1.0f ? 0 : m_strengthRatio >= 0.5f ? 1 : 2;
    if (damage == m_pigManager->GetDamageState())
        return;
    m_pigManager->SetDamageState(damage);
    // The idle is replayed at once only for idle mode 2 or when the idle has already started;
    // otherwise Update starts it when the wait is over.
    if (BubbleArt::GetPigIdleMode(m_descriptor.kind, m_pigManager->GetPigIndex()) == 2 || m_idleState == 1)
        m_pigManager->PlayGroup(0, 0, 1);
}

bool BubbleGraphicsNode::UpdateSpecialManager(const Type& _type)
{
    const int32_t type = SpecialTypeOf(_type.kind);
    if (type == 0) {
        m_specialManager.reset();
        return false;
    }
    // A manager of the same type is kept and told of the new descriptor, so its nodes are not
    // built again for each change.
    if (m_specialManager && m_specialManager->type == type) {
        m_specialManager->OnBubbleChanged(_type);
        return true;
    }
    m_specialManager.reset();
    switch (type) {
    case ISpecialBubbleAnimationManager::ePackBurst:
        // The manager gets a delegate bound to this node rather than a list, so a provider set
        // later through SetColourProvider is used the next time it asks.
        m_specialManager = std::make_unique<PackBurstAnimationManager>(
            m_root.Get(), PackBurstAnimationManager::ColourSource(this, &BubbleGraphicsNode::FillBurstColours));
        break;
    case ISpecialBubbleAnimationManager::eCrusher:
        m_specialManager = std::make_unique<CrusherAnimationManager>(m_root.Get());
        break;
    case ISpecialBubbleAnimationManager::eFlower:
        m_specialManager = std::make_unique<FlowerAnimationManager>(m_root.Get());
        // Of the managers created here, only the flower's is given the descriptor straight away.
        m_specialManager->OnBubbleChanged(_type);
        break;
    default:
        m_specialManager = std::make_unique<SplashFlowerAnimationManager>(m_root.Get());
        break;
    }
    return true;
}

void BubbleGraphicsNode::SetStrength(float _strength, float _fullStrength)
{
    // Works on the stored descriptor, so a bubble must have been set before. Kinds outside the
    // three branches do not even store the ratio.
    const float ratio = StrengthRatio(_strength, _fullStrength);
    if (IsPiece(m_descriptor.kind)) {
        m_strengthRatio = ratio;
        ApplyOverlays(m_descriptor, ratio);
    } else if (m_descriptor.kind == 45) {
        m_strengthRatio = ratio;
        ChooseBaseArt();
    } else if (BubbleBase::IsPigKind(m_descriptor.kind)) {
        m_strengthRatio = ratio;
        UpdateDamageState();
    }
}

bool BubbleGraphicsNode::ShineVisible(const Type& _type)
{
    // These exclusions come first and win over the cloud modifier below: kind 3 has no shine even
    // with it. Kind 1 loses its shine only when honey is its sole flag.
    if (_type.kind == 3 || (_type.kind == 1 && _type.flags == BubbleBase::kHoneyModifier))
        return false;
    return IsOneOf(_type.kind, {1, 4, 8, 13, 33, 34, 40, 42, 56, 62, 63}) || _type.flags == BubbleBase::kCloudModifier;
}

void BubbleGraphicsNode::RemoveEffectNode()
{
    if (m_effectNode) {
        m_effectNode->RemoveFromParent();
        m_effectNode = nullptr;
    }
    if (m_skeletalBubble) {
        m_skeletalBubble->RemoveFromParent();
        m_skeletalBubble = nullptr;
    }
}

void BubbleGraphicsNode::HideBaseArt()
{
    m_baseSprite->SetVisible(false);
    m_shineSprite->SetVisible(false);
    m_overlayLayer->RemoveAllChildren();
}

void BubbleGraphicsNode::ChooseBaseArt()
{
    if (IsChildCell(m_descriptor.kind))
        return;
    // Loose art does not depend on strength; only the board art is given the ratio.
    const BubbleAsset art = m_loose ? BubbleArt::GetLooseArt(m_descriptor, m_variant)
                                    : BubbleArt::GetBoardArt(m_descriptor, m_variant, m_strengthRatio);
    // An id of 0 has nothing to draw: the sprite's last picture must not show instead.
    switch (art.id != 0 ? art.type : BubbleAsset::eNone) {
    case BubbleAsset::eTexture:
        m_baseSprite->SetVisible(true);
        SetBaseTexture(art.id);
        // SetBaseTexture freezes the node, which suits a texture set from outside. Catalogue art
        // must not stay frozen, or Update would never count the idle wait down, so the flag is
        // cleared after the call.
        m_frozen = false;
        break;
    case BubbleAsset::eTimeline:
        m_baseSprite->SetVisible(false);
        PlayFlashAnimation(art.id, false);
        break;
    case BubbleAsset::eSkeletal:
        // An existing skeletal bubble is kept. A new one goes to the front of root's children, so
        // it is drawn behind the overlays and the shine.
        if (!m_skeletalBubble) {
            m_skeletalBubble =
                BubbleArt::CreatePeepletBubble(m_descriptor.kind, Engine::CosmeticRandomRange(0, INT32_MAX));
            if (m_skeletalBubble) {
                m_skeletalBubble->SetVisible(true);
                m_root->AddChildFirst(m_skeletalBubble.Get());
            }
        }
        m_baseSprite->SetVisible(false);
        break;
    default:
        m_baseSprite->SetVisible(false);
        break;
    }
    Layout();
}

void BubbleGraphicsNode::SetBaseTexture(uint32_t _textureId)
{
    // A plain texture replaces both a running timeline and a skeletal bubble, so they leave root
    // first.
    RemoveEffectNode();
    // The sprite's texture is exchanged only when the id differs from the last one set here.
    if (_textureId != m_currentTextureId) {
        m_currentTextureId = _textureId;
        TextureDrawer::SetScaledTexture(m_baseSprite.Get(), _textureId, kPackScale);
    }
    m_baseSprite->SetVisible(true);
    Layout();
    m_frozen = true;
    // This only turns the shine on; hiding it is left to RebuildGraphics and HideBaseArt.
    if (!m_shineSprite->IsVisible() && ShineVisible(m_descriptor))
        m_shineSprite->SetVisible(true);
}

void BubbleGraphicsNode::Layout()
{
    // Offsets are in pixels from the 29-pixel radius. On the board, kind 21 sits at (0, 29 - 8) =
    // (0, 21), and loose at half of that, (0, 10.5). Kind 26 sits at (29 - 13, 29 - 3) = (16, 26),
    // turned by 60 degrees, and kind 27 mirrors it. SetLoose only stores its flag, so a change
    // shows after the next layout.
    const int32_t kind = m_descriptor.kind;
    const float r = kBubbleRadius;
    Vec2 position(0.0f, 0.0f);
    float rotation = 0.0f;
    float scale = 1.0f;
    switch (kind) {
    case 7: scale = 1.35f; break;
    case 17: position = m_loose ? Vec2(0.0f, 0.0f) : Vec2(0.0f, 2.0f - r); break;
    case 19: case 32: case 66: case 67: scale = 0.75f; break;
    case 21: position = Vec2(0.0f, (r - 8.0f) * (m_loose ? 0.5f : 1.0f)); break;
    case 22: position = Vec2(0.0f, (10.0f - r) * (m_loose ? 0.5f : 1.0f)); break;
    case 24: position = m_loose ? Vec2(0.0f, 0.0f) : Vec2(r, 0.0f); break;
    case 26:
        position = m_loose ? Vec2(0.0f, 0.0f) : Vec2(r - 13.0f, r - 3.0f);
        rotation = m_loose ? 0.0f : kThirdPi;
        break;
    case 27:
        position = m_loose ? Vec2(0.0f, 0.0f) : Vec2(13.0f - r, r - 3.0f);
        rotation = m_loose ? 0.0f : -kThirdPi;
        break;
    case 28: rotation = m_loose ? 0.0f : kThirdPi; break;
    case 29: rotation = m_loose ? 0.0f : -kThirdPi; break;
    case 30: position = Vec2(-18.0f, 0.0f); break;
    case 31: position = Vec2(18.0f, 0.0f); rotation = Engine::Math::kPi; break;
    case 70: scale = 0.7f; break;
    default: break;
    }
    m_root->SetPosition(position);
    m_root->SetRotation(Turn(rotation));
    // The kind's scale multiplies the UI scale instead of replacing it: kind 19 at a UI scale of 2
    // is drawn at 1.5.
    m_root->SetScale(scale * m_uiScale);
}

void BubbleGraphicsNode::ApplyOverlays(const Type& _type, float _strengthRatio)
{
    // Overlays are rebuilt from nothing each time, so repeated strength changes do not pile them
    // up.
    m_overlayLayer->RemoveAllChildren();
    BubbleArt::BuildOverlays(_type, m_overlayScratch, _strengthRatio);
    for (const BubbleAsset& entry : m_overlayScratch) {
        if (entry.id == 0)
            continue;
        if (entry.type == BubbleAsset::eTexture) {
            TextureDrawer* sprite = TextureDrawer::Create(entry.id, kPackScale, 0, -1, false);
            // Catalogue rotations are in degrees while Turn takes radians: an entry of 90 becomes
            // about 1.57.
            sprite->SetRotation(Turn(entry.rotation * Engine::Math::kDegreesToRadians));
            m_overlayLayer->AddChild(sprite);
            if (IsPiece(_type.kind))
                m_baseSprite->SetVisible(false);
        } else if (entry.type == BubbleAsset::eTimeline) {
            // The result is null for pig kinds, so it is tested before the entry's scale, offset
            // and rotation are applied.
            if (FlashPlayerNode* node = PlayFlashAnimation(entry.id, true)) {
                node->SetScale(entry.scale);
                node->SetPosition(entry.offset);
                node->SetRotation(Turn(entry.rotation * Engine::Math::kDegreesToRadians));
            }
            // Kinds 44 and 60 give way to their timeline overlay, and so does kind 1 unless its
            // flags are exactly the candy or the collectible modifier. With several timeline
            // entries, each sets the base sprite again.
            const bool hidesBase = _type.kind == 44 || _type.kind == 60
                || (_type.kind == 1 && _type.flags != BubbleBase::kCandyModifier
                    && _type.flags != BubbleBase::kCollectibleModifier);
            m_baseSprite->SetVisible(!hidesBase);
        } else {
            // An entry that is neither texture nor timeline discards the overlays added so far;
            // entries after it are still added.
            m_overlayLayer->RemoveAllChildren();
        }
    }
}

FlashPlayerNode* BubbleGraphicsNode::PlayFlashAnimation(uint32_t _animationId, bool _intoOverlay)
{
    // Only the base timeline is reused or replaced here; an overlay request leaves the effect node
    // alone.
    if (m_effectNode && !_intoOverlay) {
        if (_animationId == m_currentAnimationId) {
            m_baseSprite->SetVisible(false);
            m_effectNode->SetVisible(true);
            return m_effectNode.Get();
        }
        // The old timeline is marked to leave after its update, and clearing the field frees the
        // place for the new node.
        m_effectNode->SetRemoveAfterUpdate(true);
        m_effectNode = nullptr;
    }
    if (BubbleBase::IsPigKind(m_descriptor.kind))
        return nullptr;
    m_currentAnimationId = _animationId;
    Engine::FlashAnimationData* data = FindTimeline(_animationId, "BubbleGraphicsNode");
    Engine::SharedPtr<FlashPlayerNode> node;
    switch (_animationId) {
    case kCandyBoost:
        node = new FlashPlayerNodeCandyBoost(data, (m_descriptor.flags & BubbleBase::kCandyModifier) != 0);
        break;
    case kHoneyDrop:
        node = new FlashPlayerNodeHoneyDrop(data, kPlayModes[m_playModeIndex]);
        break;
    case kFallingConker:
        node = new FlashPlayerNodeFallingConker(data, kPlayModes[m_playModeIndex]);
        break;
    default:
        node = new FlashPlayerNode(data, kPlayModes[m_playModeIndex], nullptr, true);
        break;
    }
    // Each step of the draw adds a tenth to a base of one half: a draw of 0 gives speed 0.5, and a
    // draw of 5 gives 1.0.
    if (HasRandomSpeed(m_descriptor))
        node->SetSpeed(float(Engine::CosmeticRandomRange(0, 10)) * 0.1f + 0.5f);
    if (_intoOverlay) {
        m_overlayLayer->AddChild(node.Get());
    } else {
        // Placed first so that the base timeline lies behind the other children of root. Only this
        // node is remembered as the effect node; overlay nodes belong to the overlay layer.
        m_root->AddChildFirst(node.Get());
        m_effectNode = node;
    }
    // Only the position is reset, to (0, 2 - 29) = (0, -27) for kind 17 and to the origin for
    // others. When ChooseBaseArt made the call, its Layout places root again afterwards.
    m_root->SetPosition(m_descriptor.kind == 17 ? Vec2(0.0f, 2.0f - kBubbleRadius) : Vec2(0.0f, 0.0f));
    // An overlay plays over the base art: the caller decides whether the base stays (the
    // overlays of a descriptor hide it for some kinds); a passing effect such as the no-match
    // flash must leave the bubble's colour showing once it has faded.
    if (!_intoOverlay)
        m_baseSprite->SetVisible(false);
    node->SetVisible(true);
    MoveShineToEnd();
    return node.Get();
}

void BubbleGraphicsNode::MoveShineToEnd()
{
    // Removing and adding again puts the shine in front of all other children of root; the member
    // reference keeps the sprite alive in between.
    m_root->RemoveChild(m_shineSprite.Get());
    m_root->AddChild(m_shineSprite.Get());
}

void BubbleGraphicsNode::PlayAppearAnimation(const Type& _type)
{
    const BubbleAsset art = BubbleArt::GetAppearArt(_type, m_variant);
    // The particle effect and the timeline are independent: a bubble may have either, both or
    // neither.
    if (art.effect != 0) {
        Engine::ParticleEffectSet* shatter =
            CreateShatterEffect(ParticleEffectLibrary::GetInstance(), Vec2(0.0f, 0.0f), art.effect, false, -1.0f, 1.0f);
        shatter->m_emitTimeLeft = kAppearEffectMs;
        m_appearLayer->AddChild(shatter);
    }
    if (art.type == BubbleAsset::eTimeline)
        PlayAppearFlash(art.id, 1.0f);
}

void BubbleGraphicsNode::PlayAppearFlash(uint32_t _animationId, float _speed)
{
    // This node is the listener, so the end of the timeline arrives in OnAnimationFinished. Kind
    // 14 loops forever instead of playing once.
    auto* node = new FlashPlayerNode(FindTimeline(_animationId, "BubbleGraphicsNode appear"),
                                     m_descriptor.kind == 14 ? Engine::kFlashLoopForever : Engine::kFlashOnce, this,
                                     true);
    node->SetSpeed(_speed);
    m_appearLayer->AddChild(node);
    // Kind 12 hides its base timeline while the appear animation runs; OnAnimationFinished shows
    // it again.
    if (m_descriptor.kind == 12 && m_effectNode)
        m_effectNode->SetVisible(false);
}

void BubbleGraphicsNode::OnAnimationFinished(FlashPlayerNode* _node)
{
    // Receivers run while the finished node is still in place. They must not destroy this bubble
    // node, because its members are used after the signal.
    m_appearFinished.Emit(this);
    _node->SetRemoveAfterUpdate(true);
    if (m_effectNode)
        m_effectNode->SetVisible(true);
}

void BubbleGraphicsNode::AddFreeObject(const Type& _type, const Vec2& _position, float _rotation)
{
    const BubbleAsset art = BubbleArt::GetFreeObjectArt(_type);
    // Without art nothing is added or recorded, so the list holds only objects that were placed.
    if (art.id == 0)
        return;
    Engine::SharedPtr<Engine::Node> node;
    switch (art.type) {
    case BubbleAsset::eTimeline: {
        node = new FlashPlayerNode(FindTimeline(art.id, "BubbleGraphicsNode free object"), Engine::kFlashLoopForever,
                                   nullptr, true);
        break;
    }
    case BubbleAsset::eTexture: {
        TextureDrawer* sprite = TextureDrawer::Create(kBaseTexture, kPackScale, 0, -1, false);
        TextureDrawer::SetScaledTexture(sprite, art.id, kPackScale);
        node = sprite;
        break;
    }
    case BubbleAsset::eSkeletal:
        node = SpineGroupFactoryMethod(PiggyAnimationManager::StaticClass(), GetPigIndex(_type));
        // Skeletal objects take only the position: the rotation argument and the catalogue scale
        // are not applied, hence the early return.
        m_freeObjectLayer->AddChild(node.Get());
        node->SetVisible(true);
        node->SetPosition(Engine::Vec3(_position.x, _position.y, 0.0f));
        m_freeObjects.Add(_type);
        return;
    default:
        Engine::FatalError("BubbleGraphicsNode::AddFreeObject - Unknown BubbleAsset type!");
    }
    m_freeObjectLayer->AddChild(node.Get());
    node->SetPosition(_position);
    node->SetRotation(Turn(_rotation));
    node->SetScale(art.scale);
    m_freeObjects.Add(_type);
}

void BubbleGraphicsNode::ClearFreeObjects()
{
    m_freeObjectLayer->RemoveAllChildren();
    m_freeObjects.Clear();
}

void BubbleGraphicsNode::ClearAppearLayer()
{
    m_appearLayer->RemoveAllChildren();
}

void BubbleGraphicsNode::ResetOffset()
{
    // Puts the node back on its base position and also ends any appear animation still in its
    // layer.
    m_offset = Vec2(0.0f, 0.0f);
    Engine::Node::SetPosition(m_position);
    ClearAppearLayer();
}

void BubbleGraphicsNode::SetShineRotation(float _rotation)
{
    m_shineSprite->SetRotation(Turn(_rotation));
}

void BubbleGraphicsNode::PlaySpecialAnimation(int32_t _group)
{
    if (m_pigManager)
        m_pigManager->PlayGroup(_group, 0, 1);
}

bool BubbleGraphicsNode::HasPigAnimationGroup(int32_t _group) const
{
    return m_pigManager && m_pigManager->HasGroup(_group);
}

void BubbleGraphicsNode::UpdateCrusher(const Type& _type)
{
    // The static_cast checks nothing at run time, so the manager's type is tested first. For other
    // kinds the call does nothing.
    if (m_descriptor.kind == 41 && m_specialManager && m_specialManager->type == ISpecialBubbleAnimationManager::eCrusher)
        static_cast<CrusherAnimationManager*>(m_specialManager.get())->SetRevealedBubble(_type);
}

void BubbleGraphicsNode::SetPosition(const Vec2& _position)
{
    // The base position is kept apart from the offset so that either can change alone: base (100,
    // 50) with offset (0, -4) puts the node at (100, 46).
    m_position = _position;
    Engine::Node::SetPosition(_position + m_offset);
}

void BubbleGraphicsNode::SetOffset(const Vec2& _offset)
{
    m_offset = _offset;
    Engine::Node::SetPosition(m_position + m_offset);
}

void BubbleGraphicsNode::SetVisible(bool _visible)
{
    m_visible = _visible;
    m_root->SetVisible(_visible);
}

void BubbleGraphicsNode::FillBurstColours(Engine::Array<int32_t>& _colours)
{
    // The provider receives the array as it came; only the fallback list clears it first.
    if (!m_colourProvider.IsEmpty()) {
        m_colourProvider(_colours);
        return;
    }
    _colours.Clear();
    for (const int32_t colour : {BubbleBase::eBubbleColour_Blue, BubbleBase::eBubbleColour_Green,
                                 BubbleBase::eBubbleColour_Purple, BubbleBase::eBubbleColour_Dud,
                                 BubbleBase::eBubbleColour_Yellow})
        _colours.Add(colour);
}

bool BubbleGraphicsNode::Update()
{
    // The countdown runs only in state 0, which a new descriptor sets, and stops while the node is
    // frozen.
    if (m_frozen || m_idleState != 0)
        return true;
    const auto frameMs = uint32_t(Engine::GetFrameDelta());
    // The unsigned wait is clamped at 0 because a plain subtraction would wrap: 10 ms left and a
    // 16 ms frame give 0, and the idle starts in this same frame.
    m_idleDelay = m_idleDelay > frameMs ? m_idleDelay - frameMs : 0;
    if (m_idleDelay == 0) {
        if (m_pigManager)
            m_pigManager->PlayGroup(0, 0, 1);
        // State 1 is also reached without a pig manager, so the wait runs out once per descriptor
        // change.
        m_idleState = 1;
    }
    return true;
}

} // namespace Kelvane::Fizzgrove
