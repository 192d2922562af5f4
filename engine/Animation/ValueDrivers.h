#pragma once
#include "engine/Core/String.h"
#include "engine/Scenegraph/Node.h"

namespace Kelvane::Engine {

// Sets its parent's rotation about z from its first child, a ValueF32 in degrees.
class NodeRotator : public Node {
    KELVANE_CLASS(NodeRotator, Node)

public:
    Object* Clone() const override { return new NodeRotator(); }
    bool Update() override;
};

// Sets its parent's scale from its first child, a ValueVec3.
class NodeScalerVec : public Node {
    KELVANE_CLASS(NodeScalerVec, Node)

public:
    Object* Clone() const override;
    bool Update() override;
    const String& GetName() const override { return m_driverName; }
    void SetDriverName(const String& _name) { m_driverName = _name; }

private:
    String m_driverName;
};

} // namespace Kelvane::Engine
