/*
 * Passes two animated vectors, held as child nodes, to the parent drawer as its texture insets;
 * Attach builds the tree that Update expects to find.
 */
#include "engine/Drawers/UVCropper.h"

#include "engine/Animation/ValueGenerator.h"
#include "engine/Drawers/TextureDrawer.h"

namespace Kelvane::Engine {

bool UVCropper::Update()
{
    Node* parent = GetParent();
    Node* first = GetFirstChild();
    Node* second = first != nullptr ? first->GetNextSibling() : nullptr;
    if (IsInstanceOf<TextureDrawer>(parent) && IsInstanceOf<ValueVec2>(first) && IsInstanceOf<ValueVec2>(second)) {
        auto* drawer = static_cast<TextureDrawer*>(parent);
        // The setters only store the insets, so coordinates the drawer already holds stay as they
        // are until it computes them again.
        drawer->SetUVInsetMin(static_cast<ValueVec2*>(first)->GetValue());
        drawer->SetUVInsetMax(static_cast<ValueVec2*>(second)->GetValue());
    }
    return true;
}

namespace {

ValueVec2* MakeInsets(ValueF32* _x, ValueF32* _y)
{
    auto* vector = new ValueVec2();
    vector->AddChild(_x);
    vector->AddChild(_y);
    return vector;
}

} // namespace

UVCropper* UVCropper::Attach(TextureDrawer* _drawer, ValueF32* _minX, ValueF32* _minY, ValueF32* _maxX,
                             ValueF32* _maxY)
{
    // Child order carries the meaning: Update takes the first vector as left/top and the second as
    // right/bottom.
    auto* cropper = new UVCropper();
    cropper->AddChild(MakeInsets(_minX, _minY));
    cropper->AddChild(MakeInsets(_maxX, _maxY));
    _drawer->AddChild(cropper);
    return cropper;
}

} // namespace Kelvane::Engine
