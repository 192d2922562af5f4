#pragma once
#include "engine/Scenegraph/Node.h"

namespace Kelvane::Engine {

class TextureDrawer;
class ValueF32;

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

    // A cropper under _drawer whose insets are the four values (references
    // taken), left/top first and right/bottom second.
    static UVCropper* Attach(TextureDrawer* _drawer, ValueF32* _minX, ValueF32* _minY, ValueF32* _maxX,
                             ValueF32* _maxY);
};

} // namespace Kelvane::Engine
