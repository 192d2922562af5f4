#pragma once
#include "tarnel/modules/lang/Mutex.h"
#include "zcs/core/IdentitySessionParameters.h"
#include "zcs/core/Variant.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace zcs {

// The identity every service request is made under. Services hold it weakly; the
// accessors are called from their worker threads, so implementations guard what
// they return. The property map is this base's own, guarded by its own mutex.
class IdentitySessionBase {
public:
    IdentitySessionBase();
    virtual ~IdentitySessionBase();
    IdentitySessionBase(const IdentitySessionBase&) = delete;
    IdentitySessionBase& operator=(const IdentitySessionBase&) = delete;

    // Header lines ("Name: value") every authenticated request carries.
    virtual std::vector<std::string> decorateRequest() = 0;
    // The current player's id; empty when there is none.
    virtual std::string getPlayerId() = 0;
    virtual std::string getUserId() = 0;
    virtual std::string getAccessToken() = 0;
    virtual const IdentitySessionParameters& getParameters() = 0;

    // Replaces an earlier value of the name.
    void setProperty(const std::string& _name, const Variant& _value);
    // The properties as compact JSON text, rebuilt only after a change.
    std::string getPropertiesJson();

private:
    struct Properties {
        std::string cachedText;
        std::map<std::string, Variant> values;
        bool stale = true;
        lang::Mutex mutex;
    };
    std::unique_ptr<Properties> m_properties;
};

} // namespace zcs
