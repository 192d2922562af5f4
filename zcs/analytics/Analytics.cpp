/*
 * Passes the identity to Impl, which does the session work; log goes straight to the platform
 * channel.
 */
#include "zcs/analytics/Analytics.h"

#include "tarnel/modules/lang/Analytics.h"
#include "zcs/analytics/AnalyticsImpl.h"

namespace zcs {

Analytics::Analytics(const std::shared_ptr<IdentitySessionBase>& _identity)
    : m_impl(std::make_unique<Impl>(_identity))
{
}

// Defaulted here, where Impl is a complete type.
Analytics::~Analytics() = default;

void Analytics::log(const std::string& _name, const std::map<std::string, std::string>& _parameters)
{
    lang::analytics::logEvent(_name, _parameters);
}

} // namespace zcs
