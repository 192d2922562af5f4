#include "source/Questbook/Evaluator.h"

namespace Kelvane::Fizzgrove::Questbook {

int32_t Evaluator::EvaluateNumber(const Engine::String& _name) const
{
    const auto found = m_numbers.find(_name);
    return found == m_numbers.end() ? 0 : found->second();
}

} // namespace Kelvane::Fizzgrove::Questbook
