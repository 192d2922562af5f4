#include "tarnel/modules/pf/InstallationId.h"

#include "tarnel/modules/pf/UUID.h"
#include "tarnel/modules/util/RegistryAccessor.h"

namespace net {

std::string getInstallationId()
{
    util::RegistryAccessor accessor;
    util::JSON& id = util::RegistryAccessor::getRegistry()["tarnel"]["installationID"];
    if (id.getType() != util::JSON::String)
        id = util::JSON(pf::UUID().toString());
    return id.asString();
}

} // namespace net
