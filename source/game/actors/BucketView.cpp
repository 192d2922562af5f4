/*
 * Builds a bucket's picture from its model and animates it when something lands in it. Two part
 * nodes stand at the bucket's position, one for the front and one for the back, and hold the
 * images, flashes and particle sets at offsets from there. The concrete constructors call Init
 * first, which creates the animation manager, the parts and the images, and then add their own
 * effects to those parts. Bouncing buckets answer a hit with a timed bump that Update must drive;
 * collecting ones just set particles emitting.
 */
#include "source/game/actors/BucketView.h"

#include "engine/Core/Math.h"
#include "engine/Core/Random.h"
#include "engine/Drawers/TextureDrawer.h"
#include "engine/Particles/ParticleEffectSet.h"
#include "engine/Scenegraph/NodeTransform.h"
#include "source/game/Characters/LoadedTimeline.h"
#include "source/game/Characters/PiggyAnimationManager.h"
#include "source/game/base/GameHelper.h"
#include "source/game/actors/ActorFallingBubble.h"
#include "source/game/actors/ActorShot.h"
#include "source/game/actors/BucketModel.h"
#include "source/game/effects/ParticleEffectLibrary.h"

namespace Kelvane::Fizzgrove {

namespace {

using Engine::Vec2;
using Engine::Vec3;

constexpr float kImageReferenceScale = 4.0f;
// The boss level's bucket pig.
constexpr int32_t kBucketPigIndex = 3;
constexpr uint32_t kBossHitEffect = 0xD746ABA1;
constexpr uint32_t kTimedHitEffect = 0xDD46C6E2;
constexpr uint32_t kCollectFlash = 0x713AEC20;
constexpr uint32_t kPollenTexture = 0x249C0060;
constexpr uint32_t kSmokeTexture = 0x4CA302A3;
// The resting group: IsAnimating ignores it, and a bump may replace it.
constexpr int32_t kIdleGroup = 0;
constexpr int32_t kHitGroup = 6;
constexpr int32_t kPollenMs = 500;
constexpr int32_t kSplashMs = 1000;
constexpr float kHitEffectDrop = 25.0f;
constexpr float kBumpDrop = 20.0f;
constexpr float kBumpImageGrowth = 0.5f;
constexpr float kBumpRootGrowth = 0.25f;
constexpr float kTwoPi = 6.2831853f;
// How far a boss pig leans: outer buckets, inner buckets, centre.
constexpr float kPigLeanDegrees[3] = {10.0f, 5.0f, 0.0f};

// The offset is relative to the part, which already stands at the bucket's position, so that
// position must not be added again.
Engine::Node* MakeImage(uint32_t _id, const char* _name, const Vec2& _offset, Engine::Node* _part)
{
    Engine::Node* image = Engine::TextureDrawer::Create(_id, kImageReferenceScale, 0, -1, false);
    image->SetName(_name);
    image->SetPosition(_offset);
    _part->AddChild(image);
    return image;
}

// Returns null when the timeline is not found, so callers test the result before attaching it. The
// node stays hidden until someone shows and plays it.
Engine::FlashPlayerNode* MakeHiddenFlash(uint32_t _id, Engine::FlashPlayerNode::IAnimationListener* _listener,
                                         const char* _user)
{
    Engine::FlashAnimationData* data = FindTimeline(_id, _user);
    if (data == nullptr)
        return nullptr;
    auto* node = new Engine::FlashPlayerNode(data, Engine::kFlashOnce, _listener, false);
    node->SetVisible(false);
    return node;
}

// A named set that stays quiet until told to emit.
Engine::ParticleEffectSet* MakeQuietSet(const char* _name, const Vec2& _position, int32_t _description,
                                        uint32_t _textureId)
{
    Engine::ParticleEffectSet* set =
        ParticleEffectLibrary::GetInstance()->CreateSet(_name, _position, _description, _textureId, false, 1.0f);
    set->m_emitting = false;
    set->m_emitTimeLeft = -1;
    return set;
}

// Accepts null so that Bump can call it for buckets without pollen. The time is replaced, not
// added to: a set with 300 ms left that is asked for 500 has 500 left.
void EmitFor(Engine::ParticleEffectSet* _set, int32_t _ms)
{
    if (_set == nullptr)
        return;
    _set->m_emitting = true;
    _set->m_emitTimeLeft = _ms;
}

Vec3 ScaleOf(const Engine::Node* _node)
{
    return _node->GetTransform() != nullptr ? _node->GetTransform()->GetScale() : Vec3(1.0f, 1.0f, 1.0f);
}

} // namespace

// The root exists from the start because the animation manager is built on it. It joins the
// picture when OnCharacterBack places a character.
BucketView::BucketView() : m_animationRoot(new Engine::Node()) {}

BucketView::~BucketView()
{
    // The signal belongs to the manager, so the handler is disconnected before the delete. The
    // animation root is a member and is still alive at this point.
    if (m_animationManager != nullptr)
        m_animationManager->GetImplementation()->GetAnimationFinishedSignal().Disconnect(
            {this, &BucketView::OnAnimationFinished});
    delete m_animationManager;
    for (Engine::Node* part : {m_frontPart.Get(), m_backPart.Get()}) {
        // The parts are null if Init never ran, and may hang under either the background or the
        // foreground node.
        if (part != nullptr && part->GetParent() != nullptr)
            part->RemoveFromParent();
    }
}

void BucketView::Init(const BucketModel* _model, int32_t _levelKind, Engine::Node* _foreground,
                      Engine::Node* _background)
{
    m_foregroundNode = _foreground;
    m_backgroundNode = _background;
    // The manager comes first because OnCharacterBack, called further down, starts an animation on
    // it.
    CreateAnimationManager(_levelKind);
    m_hasFrontImage = HasFrontImage();
    m_frontPart = new Engine::Node();
    m_backPart = new Engine::Node();
    for (Engine::Node* part : {m_frontPart.Get(), m_backPart.Get()}) {
        part->SetPosition(_model->GetPosition());
        // Both parts start in the background; MoveFrontToForeground lifts the front one later.
        _background->AddChild(part);
    }
    const int32_t slot = _model->GetSlot();
    const BucketModelData* data = _model->GetData();
    Vec2 effectOffset(0.0f, 0.0f);
    data->GetOffsets(slot, &m_backOffset, &m_frontOffset, &effectOffset);
    uint32_t frontId = 0;
    if (m_hasFrontImage) {
        const BucketModelData::Image front = data->GetImage(slot, _levelKind, true);
        // The id stays 0 for a bucket without a front texture, and no front node is made then.
        if (front.kind == BucketModelData::Image::eTexture)
            frontId = front.id;
    }
    uint32_t backId = 0;
    const BucketModelData::Image back = data->GetImage(slot, _levelKind, false);
    // A character is set up by the hook, so no back image is created for it.
    if (back.kind == BucketModelData::Image::eCharacter)
        OnCharacterBack(_levelKind, slot);
    else if (back.kind == BucketModelData::Image::eTexture)
        backId = back.id;
    if (frontId != 0)
        m_frontImage = MakeImage(frontId, "m_bucketFront", m_frontOffset, m_frontPart.Get());
    if (backId != 0)
        m_backImage = MakeImage(backId, "m_bucketBack", m_backOffset, m_backPart.Get());
    // Runs while the images are still unmirrored, which matters because the resizing adds to the x
    // scale. Either pointer may be null.
    data->ScaleImages(m_frontImage.Get(), m_backImage.Get());
}

void BucketView::SetAnimationManager(AnimationManager* _manager)
{
    // Takes ownership: the destructor deletes the manager.
    m_animationManager = _manager;
    m_animationManager->GetImplementation()->GetAnimationFinishedSignal().Connect(
        {this, &BucketView::OnAnimationFinished});
}

void BucketView::CreateAnimationManager(int32_t /*_levelKind*/)
{
    SetAnimationManager(new AnimationManager(m_animationRoot.Get(), AnimationManager::kTimeline, std::string(), 1.0f));
}

void BucketView::OnAnimationFinished(Engine::FlashPlayerNode* /*_node*/, int32_t _group)
{
    m_animationEvent.Emit(_group);
}

bool BucketView::IsAnimating() const
{
    if (m_animationManager == nullptr)
        return false;
    const auto* animations = m_animationManager->GetImplementation();
    return animations->IsPlaying() && animations->GetCurrentGroup() != kIdleGroup;
}

void BucketView::MoveFrontToForeground()
{
    if (m_frontPart == nullptr)
        return;
    // The node must leave its old parent before it gets a new one; m_frontPart keeps hold of it in
    // between.
    if (m_frontPart->GetParent() != nullptr)
        m_frontPart->RemoveFromParent();
    m_foregroundNode->AddChild(m_frontPart.Get());
}

void BucketView::Flip()
{
    // The sign and the offsets are stored mirrored, not just applied, because PlaceForBump
    // recomputes the image from them. A second call restores the first state.
    m_mirror = -m_mirror;
    m_frontOffset.x = -m_frontOffset.x;
    m_backOffset.x = -m_backOffset.x;
    const std::pair<Engine::Node*, const Vec2*> images[2] = {{m_frontImage.Get(), &m_frontOffset},
                                                              {m_backImage.Get(), &m_backOffset}};
    for (const auto& [image, offset] : images) {
        if (image == nullptr)
            continue;
        // Negating the current scale keeps any widening: 1.1 becomes -1.1.
        image->SetScaleX(-ScaleOf(image).x);
        image->SetPosition(*offset);
    }
}

BucketBounceView::BucketBounceView(const BucketModel* _model, int32_t _levelKind, Engine::Node* _foreground,
                                   Engine::Node* _background)
{
    // Init has to run here and not in the base constructor, where virtual calls would not yet
    // reach this class's hooks.
    Init(_model, _levelKind, _foreground, _background);
    // Kinds 1 and 2 get a hit flash and kind 0 gets pollen, so m_hitEffect or m_pollen is null
    // depending on the level.
    if (_levelKind == 1 || _levelKind == 2) {
        m_hitEffect = MakeHiddenFlash(_levelKind == 2 ? kBossHitEffect : kTimedHitEffect, this, "BucketBounceView");
        if (m_hitEffect != nullptr)
            m_frontPart->AddChild(m_hitEffect.Get());
    } else if (_levelKind == 0) {
        m_pollen = MakeQuietSet("BucketPollen", m_backOffset, ParticleEffectLibrary::eBucketPollen, kPollenTexture);
        m_frontPart->AddChildFirst(m_pollen.Get());
    }
}

BucketBounceView::~BucketBounceView() = default;

void BucketBounceView::CreateAnimationManager(int32_t _levelKind)
{
    if (_levelKind != 2) {
        BucketView::CreateAnimationManager(_levelKind);
        return;
    }
    // The pointer is kept twice: here with its pig type for OnCharacterBack, and in the base
    // class, which owns and deletes it.
    m_pigAnimations = new PiggyAnimationManager(m_animationRoot.Get(), Vec2(0.0f, 0.0f), kBucketPigIndex, false);
    SetAnimationManager(m_pigAnimations);
}

void BucketBounceView::OnCharacterBack(int32_t _levelKind, int32_t _slot)
{
    if (_levelKind != 2 || m_pigAnimations == nullptr)
        return;
    m_animationRoot->SetPosition(m_backOffset);
    // Outer pigs lean 10 degrees, inner ones 5 and the centre one stands straight, as does a pig
    // in a slot outside the table.
    const float lean = _slot >= 0 && _slot < 3 ? kPigLeanDegrees[_slot] : 0.0f;
    m_animationRoot->SetRotation(GameHelper::RotationFromAngle(lean * Engine::Math::kDegreesToRadians));
    m_backPart->AddChild(m_animationRoot.Get());
    m_pigAnimations->PlayGroup(kIdleGroup, 0, 1);
    // A random idle speed lets neighbouring pigs drift out of step; a draw of 3 gives 0.8.
    if (Engine::FlashPlayerNode* playing = m_pigAnimations->GetImplementation()->GetCurrentAnimation())
        playing->SetSpeed(0.5f + 0.1f * float(Engine::CosmeticRandomRange(0, 10)));
}

void BucketBounceView::OnBubbleHit(ActorFallingBubble* _bubble)
{
    Bump(_bubble->GetPosition());
}

void BucketBounceView::OnShotHit(ActorShot* _shot)
{
    Bump(_shot->GetVisualPosition());
}

void BucketBounceView::Bump(const Vec2& _position)
{
    // Hits during a running bump are dropped, so quick hits neither restart it nor stack. The flag
    // is cleared in Update.
    if (m_bumping)
        return;
    m_bumping = true;
    m_bumpElapsedMs = 0;
    IAnimationGroupManager<Engine::FlashPlayerNode>* animations = m_animationManager->GetImplementation();
    // The hit group starts from idle alone, so an animation begun through PlayAnimation is not cut
    // off.
    if (animations->GetCurrentGroup() == kIdleGroup)
        m_animationManager->PlayGroup(kHitGroup, 1, 1);
    EmitFor(m_pollen.Get(), kPollenMs);
    if (m_hitEffect != nullptr) {
        const Vec3 part = m_frontPart->GetTransform()->GetPosition();
        // Turns the hit point into an offset from the part. A hit at (320, 900) on a part at (300,
        // 880) gives (20, 20), and the flash goes 25 pixels lower, to (20, 45).
        const Vec2 local(_position.x - part.x, _position.y - part.y);
        m_hitEffect->SetPosition(Vec2(local.x, local.y + kHitEffectDrop));
        m_hitEffect->SetVisible(true);
        m_hitEffect->Play(Engine::kFlashOnce, 0, 0.0f);
    }
}

// Takes 0 for rest and 1 for the deepest point, where the image is 1.5 times its size and 20
// pixels lower and the animation root is 1.25 times as wide. Values are computed from the stored
// offsets, so steps do not accumulate, and m_mirror keeps a flipped bucket flipped.
void BucketBounceView::PlaceForBump(float _o)
{
    if (m_backImage != nullptr) {
        const float scale = 1.0f + kBumpImageGrowth * _o;
        m_backImage->SetScale(Vec3(scale * m_mirror, scale, scale));
        m_backImage->SetPosition(Vec2(m_backOffset.x, m_backOffset.y + kBumpDrop * _o));
    }
    m_animationRoot->SetScale(Vec3((1.0f + kBumpRootGrowth * _o) * m_mirror, 1.0f, 1.0f));
    m_animationRoot->SetPosition(Vec2(m_backOffset.x, m_backOffset.y + kBumpDrop * _o));
}

void BucketBounceView::Update(uint32_t _dtMs)
{
    if (!m_bumping)
        return;
    m_bumpElapsedMs += _dtMs;
    if (m_bumpElapsedMs >= kBumpMs) {
        m_bumping = false;
        // A frame seldom lands exactly on the end time, so the rest pose is set explicitly.
        PlaceForBump(0.0f);
        return;
    }
    const float e = float(m_bumpElapsedMs);
    // One cosine period makes a smooth dip and return: 0 at the start, 0.5 after a quarter of the
    // time, 1 at half, and back to 0 at the end.
    PlaceForBump((1.0f - Engine::Math::Cos(kTwoPi * e / float(kBumpMs))) / 2.0f);
}

void BucketBounceView::Flip()
{
    BucketView::Flip();
    // The base class mirrors the two images, so the animation root is done here. The boss rows
    // have a back offset of x 0, so the pig's position needs no change.
    m_animationRoot->SetScaleX(-ScaleOf(m_animationRoot.Get()).x);
}

void BucketBounceView::PlayAnimation(int32_t _group)
{
    // Groups the manager does not have are ignored.
    if (m_animationManager->GetImplementation()->HasGroup(_group))
        m_animationManager->PlayGroup(_group, 1, 1);
}

// The listener for the hit flash; the ends of animation groups arrive at the two-argument handler
// in BucketView.
void BucketBounceView::OnAnimationFinished(Engine::FlashPlayerNode* _node)
{
    if (_node == m_hitEffect.Get())
        _node->SetVisible(false);
}

BucketCollectView::BucketCollectView(const BucketModel* _model, int32_t _levelKind, Engine::Node* _foreground,
                                     Engine::Node* _background)
{
    Init(_model, _levelKind, _foreground, _background);
    m_smoke = MakeQuietSet("BucketSmoke", Vec2(0.0f, 0.0f), ParticleEffectLibrary::eBucketSmoke, kSmokeTexture);
    m_splash = MakeQuietSet("BucketSplash", Vec2(0.0f, 0.0f), ParticleEffectLibrary::eBucketSplash,
                            _model->GetData()->GetSplashTextureId(_model->GetSlot()));
    m_frontPart->AddChildFirst(m_smoke.Get());
    // Each set is put in front of the existing children, so the order becomes splash, smoke, then
    // the front image if there is one.
    m_frontPart->AddChildFirst(m_splash.Get());
    m_flash = MakeHiddenFlash(kCollectFlash, this, "BucketCollectView");
    if (m_flash != nullptr) {
        m_flash->SetPosition(Vec2(0.0f, 20.0f));
        const int32_t slot = _model->GetSlot();
        // The flash narrows with the slot: full width for the outer bucket, 0.8 for the inner and
        // 0.6 for the centre.
        if (slot == 1 || slot == 2)
            m_flash->SetScaleX(slot == 1 ? 0.8f : 0.6f);
        m_backPart->AddChild(m_flash.Get());
    }
}

BucketCollectView::~BucketCollectView() = default;

void BucketCollectView::OnBubbleHit(ActorFallingBubble* _bubble)
{
    // A fruit bomb adds smoke to the splash that each bubble causes. A new hit sets the time back
    // to a full second.
    if (_bubble->IsFruitBomb())
        EmitFor(m_smoke.Get(), kSplashMs);
    EmitFor(m_splash.Get(), kSplashMs);
}

void BucketCollectView::OnAnimationFinished(Engine::FlashPlayerNode* _node)
{
    if (_node == m_flash.Get())
        _node->SetVisible(false);
}

} // namespace Kelvane::Fizzgrove
