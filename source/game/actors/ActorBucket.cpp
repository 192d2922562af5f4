/*
 * Builds a bucket's physics bodies, answers touches with view reactions and sounds, and feeds
 * points into an attached score pop-up. The model supplies the geometry, the sounds and whether
 * the bucket bounces, which decides between one sloped body and separate walls and floor. A pop-up
 * is attached, grown by later points and let go in the Update that follows the end of its hold.
 */
#include "source/game/actors/ActorBucket.h"

#include "source/audio/AudioManager.h"
#include "source/game/actors/ActorFallingBubble.h"
#include "source/game/actors/BucketView.h"
#include "source/game/base/ScoreAnimation.h"

namespace Kelvane::Fizzgrove {

namespace {

constexpr int32_t kPointsBySlot[3] = {100, 250, 500};
constexpr int32_t kEventBubbleKind = 50;
// A collection-event item landing in a collecting bucket.
constexpr int32_t kItemCollectedSound = 332;

void PlayIfAny(int32_t _sound)
{
    // A negative number means no sound; 0 is a playable one.
    if (_sound >= 0)
        AudioManager::GetInstance().PlaySound(_sound);
}

} // namespace

BucketModel::BucketModel(BucketModelData* _data, int32_t _levelKind, int32_t _slot, int32_t _bounces,
                         const Engine::Vec2& _position, const Engine::Rect& _rect, bool _mirrored, int32_t _hitSound,
                         int32_t _borderSound)
    : m_hitSound(_hitSound)
    , m_borderSound(_borderSound)
    , m_mirrored(_mirrored)
    , m_slot(_slot)
    , m_bounces(_bounces)
    , m_levelKind(_levelKind)
    , m_rect(_rect)
    , m_position(_position)
    , m_data(_data)
{
}

float BucketModel::GetLeftWallHeight() const
{
    // The data stores one pair per slot and mirroring swaps it: a pair of 40 and 60 gives a
    // mirrored bucket 60 on the left and 40 on the right.
    const auto [first, second] = m_data->GetWallHeights(m_slot);
    return m_mirrored ? second : first;
}

float BucketModel::GetRightWallHeight() const
{
    const auto [first, second] = m_data->GetWallHeights(m_slot);
    return m_mirrored ? first : second;
}

ActorBucket::ActorBucket(BucketModel* _model, BucketView* _view, PhysicsWorld* _physics)
{
    SetModel(_model);
    SetView(_view);
    const int32_t slot = _model->GetSlot();
    if (slot >= 0 && slot < 3)
        _model->SetPointValue(kPointsBySlot[slot]);
    b2Body* body = nullptr;
    if (_model->IsBouncing()) {
        body = _physics->CreateBucketSlope(this, _model->GetPosition(), _model->GetRect(),
                                           _model->GetLeftWallHeight(), _model->GetRightWallHeight());
    } else {
        // The border comes first because the walls are created with it as their actor, so wall
        // touches sound the border and floor touches reach the bucket itself.
        m_border = new ActorBucketBorder(_model);
        b2Body* walls = _physics->CreateBucketWalls(m_border, _model->GetPosition(), _model->GetRect(),
                                                    _model->GetWallThickness(), _model->GetLeftWallHeight(),
                                                    _model->GetRightWallHeight());
        m_border->SetSimulation(_physics, new ActorSimulation(_physics->GetB2World(), walls));
        body = _physics->CreateBucketFloor(this, _model->GetPosition(), _model->GetRect(), _model->GetWallThickness());
    }
    SetSimulation(_physics, new ActorSimulation(_physics->GetB2World(), body));
}

ActorBucket::~ActorBucket()
{
    // Null for a bouncing bucket, where the delete does nothing.
    delete m_border;
}

void ActorBucket::Update(float _dtMs)
{
    m_view->Update(uint32_t(_dtMs));
    // The signal handler only sets this flag; the disconnect waits until here, outside the
    // signal's own call.
    if (m_popupHoldOver)
        ReleaseScorePopup();
}

void ActorBucket::OnCollide(ActorFallingBubble* _bubble)
{
    m_view->OnBubbleHit(_bubble);
    // Kind 50 replaces the bucket's own hit sound only in a collecting bucket; in a bouncing one
    // it sounds like any other bubble.
    if (_bubble->GetType().kind == kEventBubbleKind && !m_model->IsBouncing())
        AudioManager::GetInstance().PlaySound(kItemCollectedSound, true);
    else
        PlayIfAny(m_model->GetHitSound());
}

void ActorBucket::OnCollide(ActorShot* _shot)
{
    m_view->OnShotHit(_shot);
    PlayIfAny(m_model->GetHitSound());
}

bool ActorBucket::AddToScorePopup(int32_t _points)
{
    if (m_scorePopup == nullptr)
        return false;
    // Points add to the number already shown: a pop-up at 250 that receives 250 shows 500.
    m_scorePopup->SetValue(m_scorePopup->GetValue() + _points);
    return true;
}

void ActorBucket::AttachScorePopup(ScoreAnimation* _popup)
{
    // Disconnects the earlier pop-up and clears its hold flag; otherwise the end of the old hold
    // would make the next Update drop the new pop-up.
    ReleaseScorePopup();
    m_scorePopup = _popup;
    if (m_scorePopup != nullptr)
        m_scorePopup->GetHoldFinishedSignal().Connect({this, &ActorBucket::OnPopupHoldFinished});
}

void ActorBucket::ReleaseScorePopup()
{
    if (m_scorePopup == nullptr)
        return;
    m_scorePopup->GetHoldFinishedSignal().Disconnect({this, &ActorBucket::OnPopupHoldFinished});
    m_scorePopup = nullptr;
    m_popupHoldOver = false;
}

void ActorBucket::OnPopupHoldFinished(ScoreAnimation* /*_popup*/)
{
    m_popupHoldOver = true;
}

void ActorBucketBorder::OnCollide(ActorFallingBubble* /*_bubble*/)
{
    PlayIfAny(m_bucketModel->GetBorderSound());
}

void ActorBucketBorder::OnCollide(ActorShot* /*_shot*/)
{
    PlayIfAny(m_bucketModel->GetBorderSound());
}

} // namespace Kelvane::Fizzgrove
