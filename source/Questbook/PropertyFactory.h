#pragma once
#include "engine/Application/AppComponent.h"
#include "engine/Core/String.h"
#include "source/Questbook/Types.h"

#include <map>
#include <memory>

namespace Kelvane::Fizzgrove::Questbook {

// Makes the typed values of quest conditions from their type names. The quest
// book set-up adds it before any book is read and registers "number" and "boolean".
class PropertyFactory : public Engine::AppComponent {
    KELVANE_CLASS(PropertyFactory, Engine::AppComponent)

public:
    using Creator = Property* (*)();

    // The creators of "number" (a NumericProperty of 0) and "boolean" (false).
    static Property* CreateNumber();
    static Property* CreateBoolean();

    void Register(const Engine::String& _name, Creator _creator) { m_creators[_name] = _creator; }
    // A new property from the creator registered under exactly that name; null for none.
    std::unique_ptr<Property> Create(const Engine::String& _name) const;

private:
    std::map<Engine::String, Creator> m_creators;
};

} // namespace Kelvane::Fizzgrove::Questbook
