/*
 * Answers quest conditions by looking up a statistic's name in one of two tables and calling the
 * getter stored there. Registration fills the tables; each test then runs the getter again, so no
 * result is cached here. Numeric and boolean getters sit in separate maps, so one name can stand
 * in both without a clash.
 */
#include "source/Questbook/Evaluator.h"

#include "engine/Application/Application.h"

#include <algorithm>

namespace Kelvane::Fizzgrove::Questbook {

Evaluator* Evaluator::Find()
{
    const Engine::Application* application = Engine::Application::s_current;
    return application ? application->GetComponent<Evaluator>() : nullptr;
}

void Evaluator::RegisterNumericFunction(const Engine::String& _name, NumericFunction _getter)
{
    // Replaces an earlier getter of the same name, so the last registration wins.
    m_numeric[_name] = std::move(_getter);
}

void Evaluator::RegisterBooleanFunction(const Engine::String& _name, BooleanFunction _getter)
{
    m_boolean[_name] = std::move(_getter);
}

int32_t Evaluator::EvaluateNumeric(const Engine::String& _name, const Params& _params) const
{
    const auto found = m_numeric.find(_name);
    return found == m_numeric.end() ? 0 : found->second(_params);
}

bool Evaluator::CheckNumeric(const Engine::String& _name, int32_t _required, int32_t _code,
                             const Params& _params) const
{
    // Looked up here and not through EvaluateNumeric, whose 0 for an unknown name would pass a
    // test such as "less than 5".
    const auto found = m_numeric.find(_name);
    if (found == m_numeric.end())
        return false;
    const int32_t value = found->second(_params);
    switch (_code) {
    case kEqual:
        return value == _required;
    case kGreater:
        return value > _required;
    case kGreaterOrEqual:
        return value >= _required;
    case kLess:
        return value < _required;
    case kLessOrEqual:
        return value <= _required;
    case kNotEqual:
        return value != _required;
    default:
        return false;
    }
}

bool Evaluator::EvaluateBoolean(const Engine::String& _name, bool _expected) const
{
    const auto found = m_boolean.find(_name);
    // An unregistered name fails even when _expected is false.
    return found != m_boolean.end() && found->second() == _expected;
}

float Evaluator::GetNumericProgress(const Engine::String& _name, int32_t _required, const Params& _params) const
{
    const auto found = m_numeric.find(_name);
    if (found == m_numeric.end())
        return 0.0f;
    const int32_t value = found->second(_params);
    // A division by 0 would give infinity or NaN; a target of 0 is reached by any value from 0 up.
    if (_required == 0)
        return value >= 0 ? 1.0f : 0.0f;
    // Converted before dividing, as integer division would drop the fraction: 3 of 4 gives 0.75,
    // and 9 of 4 is clamped to 1.
    return std::clamp(float(value) / float(_required), 0.0f, 1.0f);
}

} // namespace Kelvane::Fizzgrove::Questbook
