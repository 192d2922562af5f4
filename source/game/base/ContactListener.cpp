/*
 * Fetches the two actors from a contact's fixtures and lets both react to it. BeginContact only
 * notifies them, while PreSolve asks whether the bodies should push each other apart. A contact
 * where either fixture carries no actor is left to Box2D's normal solving.
 */
#include "source/game/base/ContactListener.h"

#include "source/game/base/Box2DCompat.h"
#include "source/game/base/IActor.h"

namespace Kelvane::Fizzgrove {

namespace {

IActor* ContactActor(b2Fixture* _fixture)
{
    return static_cast<IActor*>(Box2DCompat::GetUserData(_fixture));
}

} // namespace

void ContactListener::BeginContact(b2Contact* _contact)
{
    IActor* a = ContactActor(_contact->GetFixtureA());
    IActor* b = ContactActor(_contact->GetFixtureB());
    if (!a || !b || a->IsDisposed() || b->IsDisposed())
        return;
    a->Collide(*b);
    b->Collide(*a);
}

void ContactListener::PreSolve(b2Contact* _contact, const b2Manifold* /*_oldManifold*/)
{
    b2Fixture* fixtureA = _contact->GetFixtureA();
    b2Fixture* fixtureB = _contact->GetFixtureB();
    IActor* a = ContactActor(fixtureA);
    IActor* b = ContactActor(fixtureB);
    if (!a || !b)
        return;
    if (a->IsDisposed() || b->IsDisposed()) {
        _contact->SetEnabled(false);
        return;
    }
    b2WorldManifold manifold;
    // Box2D keeps the contact's manifold in body-local coordinates, so it is converted to world
    // space before the actors see it.
    manifold.Initialize(_contact->GetManifold(), fixtureA->GetBody()->GetTransform(), fixtureA->GetShape()->m_radius,
                        fixtureB->GetBody()->GetTransform(), fixtureB->GetShape()->m_radius);
    // The world normal points from A to B; with the reversed copy for B, each actor gets a normal
    // pointing from itself to the other.
    const b2Vec2 reversed = -manifold.normal;
    bool solve = a->ShouldCollide(*b, 0, fixtureB->GetFilterData().categoryBits, &manifold.points[0], &manifold.normal);
    if (solve)
        solve = b->ShouldCollide(*a, 0, fixtureA->GetFilterData().categoryBits, &manifold.points[0], &reversed);
    // A handler may have disposed either actor.
    if (!solve || a->IsDisposed() || b->IsDisposed())
        _contact->SetEnabled(false);
}

} // namespace Kelvane::Fizzgrove
