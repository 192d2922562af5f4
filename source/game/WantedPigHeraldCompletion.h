#pragma once
#include "engine/Core/SharedPtr.h"
#include "engine/Scenegraph/Node.h"

#include <functional>
#include <utility>

namespace Kelvane::Fizzgrove {

// The finish step of the escaping wanted pig's herald, given to the pig's
// escape animation: the pig group is hidden (it stays in the scene) and the
// loss goes on through the callback. A step without a callback only hides the
// pig.
class WantedPigHeraldCompletion {
public:
    WantedPigHeraldCompletion(Engine::Node* _group, std::function<void()> _onFinished)
        : m_group(_group), m_onFinished(std::move(_onFinished))
    {
    }

    void operator()() const
    {
        if (m_group)
            m_group->SetVisible(false);
        if (m_onFinished)
            m_onFinished();
    }

private:
    Engine::SharedPtr<Engine::Node> m_group;
    std::function<void()> m_onFinished;
};

} // namespace Kelvane::Fizzgrove
