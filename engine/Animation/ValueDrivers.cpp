/*
 * Copies the value of a driver's first child onto the driver's parent at each update, as a
 * rotation or a scale.
 */
#include "engine/Animation/ValueDrivers.h"

#include "engine/Animation/ValueGenerator.h"
#include "engine/Core/Math.h"
#include "engine/Core/Quaternion.h"

namespace Kelvane::Engine {

// A driver without a parent or without a value of the right class does nothing.
bool NodeRotator::Update()
{
    Node* value = GetFirstChild();
    // The parent is checked before the value is read, because GetValue can advance the generator.
    if (GetParent() != nullptr && IsInstanceOf<ValueF32>(value)) {
        const float degrees = static_cast<ValueF32*>(value)->GetValue();
        GetParent()->SetRotation(Quaternion(Vec3(0.0f, 0.0f, 1.0f), degrees * Math::kDegreesToRadians));
    }
    return true;
}

// Only the driver name is carried over here, not the parent or children.
Object* NodeScalerVec::Clone() const
{
    auto* copy = new NodeScalerVec();
    copy->m_driverName = m_driverName;
    return copy;
}

bool NodeScalerVec::Update()
{
    Node* value = GetFirstChild();
    if (GetParent() != nullptr && IsInstanceOf<ValueVec3>(value))
        GetParent()->SetScale(static_cast<ValueVec3*>(value)->GetValue());
    return true;
}

} // namespace Kelvane::Engine
