/*
 * Stores named properties and serves them as JSON text, which is cached until the next change.
 */
#include "zcs/core/IdentitySessionBase.h"

namespace zcs {

IdentitySessionBase::IdentitySessionBase() : m_properties(std::make_unique<Properties>()) {}

IdentitySessionBase::~IdentitySessionBase() = default;

void IdentitySessionBase::setProperty(const std::string& _name, const Variant& _value)
{
    lang::MutexLock lock(m_properties->mutex);
    m_properties->stale = true;
    m_properties->values[_name] = _value;
}

std::string IdentitySessionBase::getPropertiesJson()
{
    lang::MutexLock lock(m_properties->mutex);
    // The flag starts out true, so the first call builds the text even if no property was set.
    if (m_properties->stale) {
        m_properties->cachedText = core::variantMapToJson(m_properties->values).toString(0);
        m_properties->stale = false;
    }
    return m_properties->cachedText;
}

} // namespace zcs
