/*
 * Guards the reading of a tagged value and turns a map of such values into JSON. Each getter
 * checks the tag before it touches the text or the union, and variantMapToJson picks the getter by
 * the tag, so those checks pass.
 */
#include "zcs/core/Variant.h"

#include "zcs/core/Exception.h"
#include "zcs/core/Log.h"

namespace zcs {

const std::string& Variant::getString() const
{
    checkType(STRING);
    return m_text;
}

bool Variant::getBool() const
{
    checkType(BOOL);
    return m_value.b;
}

int64_t Variant::getInt() const
{
    checkType(INT);
    return m_value.i;
}

double Variant::getDouble() const
{
    checkType(DOUBLE);
    return m_value.d;
}

void Variant::checkType(int32_t _wanted) const
{
    // The match is exact, with no conversion: an INT holding 1 can be read neither as a double nor
    // as a bool.
    if (m_type != _wanted)
        throw Exception("Invalid type for Variant");
}

namespace core {

util::JSON variantMapToJson(const std::map<std::string, Variant>& _properties)
{
    util::JSON result(util::JSON::Object);
    for (const auto& [name, value] : _properties) {
        switch (value.getType()) {
        case Variant::STRING:
            result[name] = util::JSON(value.getString());
            break;
        case Variant::BOOL:
            result[name] = util::JSON(value.getBool());
            break;
        case Variant::INT:
            result[name] = util::JSON(value.getInt());
            break;
        case Variant::DOUBLE:
            result[name] = util::JSON(value.getDouble());
            break;
        // A default-constructed value (NONE) ends here; the rest of the map is still converted.
        default:
            ZCS_LOG("Utils", "JSON parse error: unsupported property value type for %s", name.c_str());
            break;
        }
    }
    return result;
}

} // namespace core

} // namespace zcs
