#pragma once
#include "engine/Scenegraph/Node.h"

#include <functional>
#include <utility>

namespace Kelvane::Fizzgrove {

// The finish step of the escaping wanted pig's herald, given to the pig's
// escape animation: the pig group is hidden (it stays in the scene) and the
// loss goes on through the callback. A step without a callback only hides the
// pig. The step is stored in the group's own skeleton, so it holds the group
// by a plain pointer: a counted one would keep the group alive through itself.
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
    Engine::Node* m_group;
    std::function<void()> m_onFinished;
};

} // namespace Kelvane::Fizzgrove
