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
        drawer->SetUVInsetMin(static_cast<ValueVec2*>(first)->GetValue());
        drawer->SetUVInsetMax(static_cast<ValueVec2*>(second)->GetValue());
    }
    return true;
}

} // namespace Kelvane::Engine
