#pragma once
#include "engine/Application/AppComponent.h"
#include "engine/Core/String.h"

#include <cstdint>
#include <functional>
#include <map>

namespace Kelvane::Fizzgrove::Questbook {

// The game statistics that quest conditions name, as getters keyed by name. The
// game registers them at start-up; a quest reads them through GetProgress.
class Evaluator : public Engine::AppComponent {
    KELVANE_CLASS(Evaluator, Engine::AppComponent)

public:
    using NumberGetter = std::function<int32_t()>;

    void RegisterNumber(const Engine::String& _name, NumberGetter _getter) { m_numbers[_name] = std::move(_getter); }
    // The statistic's current value; 0 for a name nothing registered.
    int32_t EvaluateNumber(const Engine::String& _name) const;

private:
    std::map<Engine::String, NumberGetter> m_numbers;
};

} // namespace Kelvane::Fizzgrove::Questbook
