#pragma once
#include "engine/Core/SharedPtr.h"
#include "engine/Core/Vector.h"

#include <memory>

namespace Kelvane::Engine {
class Node;
class ValueF32;
} // namespace Kelvane::Engine

namespace Kelvane::Fizzgrove {

class Dialog;
class FillMeter;
class Scene;

// The level objective's gauge beside the board: the HUD layout's "game_objective_meter"
// dialog (a base, a fill cut away from the top as it empties, a marker that rides the
// fill's edge and a count label) driven as a fill meter. The dialog is removed from its
// parent with the gauge.
class ObjectiveMeter {
public:
    static constexpr const char* kDialog = "game_objective_meter";

    // Empty at _position under _parent; null, logged, when the layout lacks the dialog or a part.
    static std::unique_ptr<ObjectiveMeter> Create(Scene* _layout, Engine::Node* _parent, const Engine::Vec2& _position);
    ~ObjectiveMeter();
    ObjectiveMeter(const ObjectiveMeter&) = delete;
    ObjectiveMeter& operator=(const ObjectiveMeter&) = delete;

    FillMeter& GetFillMeter() const { return *m_meter; }
    Dialog* GetDialog() const { return m_dialog.Get(); }

private:
    ObjectiveMeter() = default;

    Engine::SharedPtr<Dialog> m_dialog;
    // The fill's top inset and the three that stay 0.
    Engine::SharedPtr<Engine::ValueF32> m_cropTop;
    Engine::SharedPtr<Engine::ValueF32> m_zero[3];
    std::unique_ptr<FillMeter> m_meter;
};

} // namespace Kelvane::Fizzgrove
