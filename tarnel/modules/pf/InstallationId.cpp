/*
 * Returns a random identifier kept in the registry and makes it when there is none. The lookup
 * goes from the registry's root through one member to the identifier and replaces whatever has the
 * wrong type on the way.
 */
#include "tarnel/modules/pf/InstallationId.h"

#include "tarnel/modules/lang/Log.h"
#include "tarnel/modules/pf/UUID.h"
#include "tarnel/modules/util/RegistryAccessor.h"

namespace net {

namespace {

// A member that should hold an Object but holds something else is replaced, so a
// damaged registry cannot make every call fail.
util::JSON& objectMember(util::JSON& _parent, const char* _name)
{
    util::JSON& member = _parent[_name];
    // Null passes without a log entry, since it is not treated as damage.
    if (member.getType() != util::JSON::Object && member.getType() != util::JSON::Null) {
        TARNEL_LOG("", lang::log::Error, "Registry member \"%s\" is a %s, not an Object; it is replaced", _name,
                   util::JSON::typeName(member.getType()));
        member = util::JSON(util::JSON::Object);
    }
    return member;
}

} // namespace

std::string getInstallationId()
{
    util::RegistryAccessor accessor;
    util::JSON& registry = util::RegistryAccessor::getRegistry();
    if (registry.getType() != util::JSON::Object && registry.getType() != util::JSON::Null) {
        TARNEL_LOG("", lang::log::Error, "Registry holds a %s, not an Object; it is replaced",
                   util::JSON::typeName(registry.getType()));
        registry = util::JSON(util::JSON::Object);
    }
    // This is a reference into the registry, so the assignment below stores the new identifier
    // there and later calls find it.
    util::JSON& id = objectMember(registry, "tarnel")["installationID"];
    if (id.getType() != util::JSON::String)
        id = util::JSON(pf::UUID().toString());
    return id.asString();
}

} // namespace net
