#pragma once
#include "engine/Scenegraph/Node.h"

namespace Kelvane::Engine {

// Animates how much of its parent texture drawer's picture shows: each frame
// the first ValueVec2 child gives the left/top inset and the second the
// right/bottom inset (1/4,096 of the atlas), applied at the drawer's next
// coordinate computation.
class UVCropper : public Node {
    KELVANE_CLASS(UVCropper, Node)

public:
    Object* Clone() const override { return new UVCropper(); }
    // Without a texture drawer parent or the two values it does nothing.
    bool Update() override;
};

} // namespace Kelvane::Engine
