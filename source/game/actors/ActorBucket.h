#pragma once
#include "source/game/base/Actor.h"
#include "source/game/base/ActorSimulation.h"
#include "source/game/actors/BucketModel.h"

namespace Kelvane::Fizzgrove {

class ActorBucketBorder;
class BucketView;
class ScoreAnimation;

// One bucket below the board (actor kind 3): its static body (a sloped block
// for a bouncing bucket, the floor of a collecting one, whose two walls are the
// border actor it owns), its view's reactions to touches and the score pop-up
// it keeps growing while that pop-up holds. The bucket row owns the buckets;
// they are never disposed. Its tie to a pop-up's signal ends with whichever goes first.
class ActorBucket : public Actor<BucketModel, BucketView, ActorSimulation>, public Crosslane_Legacy::SignalListener {
public:
    // Points by slot: outer 100, inner 250, centre 500; other slots 0.
    ActorBucket(BucketModel* _model, BucketView* _view, PhysicsWorld* _physics);
    ~ActorBucket() override;

    // The view's update, then lets go of a pop-up whose hold has ended.
    void Update(float _dtMs) override;
    void Collide(ICollideVisitor& _visitor) override { _visitor.OnCollide(this); }
    bool ShouldCollide(ICollideVisitor& _visitor, int32_t _reserved, uint16_t _categoryBits, const b2Vec2* _point,
                       const b2Vec2* _normal) override
    {
        return _visitor.ShouldCollide(this, _reserved, _categoryBits, _point, _normal);
    }
    void OnCollide(ActorFallingBubble* _bubble) override;
    void OnCollide(ActorShot* _shot) override;

    // Adds to the attached pop-up's number; false when none is attached.
    bool AddToScorePopup(int32_t _points);
    // Releases any earlier pop-up first. The pop-up stays its creator's.
    void AttachScorePopup(ScoreAnimation* _popup);
    void ReleaseScorePopup();

    BucketView* GetBucketView() const { return m_view; }
    ActorBucketBorder* GetBorder() const { return m_border; }
    ScoreAnimation* GetScorePopup() const { return m_scorePopup; }

private:
    void OnPopupHoldFinished(ScoreAnimation* _popup);

    ActorBucketBorder* m_border = nullptr;
    ScoreAnimation* m_scorePopup = nullptr;
    bool m_popupHoldOver = false;
};

// Type parameters only: the border has no model and no view of its own.
class BucketBorderModel : public IActorModel {};
class BucketBorderView : public IActorView {};

// The two walls of a collecting bucket (actor kind 4); they only sound.
class ActorBucketBorder : public Actor<BucketBorderModel, BucketBorderView, ActorSimulation> {
public:
    explicit ActorBucketBorder(const BucketModel* _bucketModel) : m_bucketModel(_bucketModel) {}

    void Update(float /*_dtMs*/) override {}
    void Collide(ICollideVisitor& _visitor) override { _visitor.OnCollide(this); }
    bool ShouldCollide(ICollideVisitor& _visitor, int32_t _reserved, uint16_t _categoryBits, const b2Vec2* _point,
                       const b2Vec2* _normal) override
    {
        return _visitor.ShouldCollide(this, _reserved, _categoryBits, _point, _normal);
    }
    void OnCollide(ActorFallingBubble* _bubble) override;
    void OnCollide(ActorShot* _shot) override;

    const BucketModel* GetBucketModel() const { return m_bucketModel; }

private:
    const BucketModel* m_bucketModel;
};

} // namespace Kelvane::Fizzgrove
