#pragma once
#include <box2d/box2d.h>

namespace Kelvane::Fizzgrove {

// Turns the level world's contacts between actors into their collision
// handlers. Box2D calls it from inside the world step: handlers may dispose
// actors, change filters and apply impulses, never destroy bodies or delete
// actors. A disposed actor takes part in no further contact.
class ContactListener : public b2ContactListener {
public:
    // When both fixtures carry live actors: A's Collide with B as the visitor,
    // then B's with A.
    void BeginContact(b2Contact* _contact) override;
    // Disables the contact for this step when either actor says no (A first;
    // B is asked only when A agrees) or is disposed.
    void PreSolve(b2Contact* _contact, const b2Manifold* _oldManifold) override;
};

} // namespace Kelvane::Fizzgrove
