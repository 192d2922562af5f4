/*
 * Makes quest condition values by calling the creator registered under a type name; Create wraps
 * the raw pointer at once, so the caller owns the new property.
 */
#include "source/Questbook/PropertyFactory.h"

namespace Kelvane::Fizzgrove::Questbook {

Property* PropertyFactory::CreateNumber()
{
    return new NumericProperty();
}

Property* PropertyFactory::CreateBoolean()
{
    return new BooleanProperty();
}

std::unique_ptr<Property> PropertyFactory::Create(const Engine::String& _name) const
{
    const auto found = m_creators.find(_name);
    return found == m_creators.end() ? nullptr : std::unique_ptr<Property>(found->second());
}

} // namespace Kelvane::Fizzgrove::Questbook
