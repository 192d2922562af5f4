#include "source/network/Analytics/ClientSideAnalytics.h"

namespace Kelvane::Fizzgrove {

ClientSideAnalytics& ClientSideAnalytics::GetInstance()
{
    static ClientSideAnalytics instance;
    return instance;
}

Engine::String ClientSideAnalytics::GetPowerUpName(int32_t _powerUpId)
{
    static const char* const names[] = {"line_extension",     "treasure_seed", "pre_extra_bubbles",
                                        "pre_extra_time",     "colour_crush",  "fireball",
                                        "rainbow_bubble",     "eagle_eye",     "post_extra_bubbles",
                                        "post_extra_time",    "bird_boost",    "super_fireball",
                                        "super_rainbow_bubble"};
    return _powerUpId >= 1 && _powerUpId <= 13 ? names[_powerUpId - 1] : "";
}

void ClientSideAnalytics::SendEvent(const std::string& _name, const Parameters& _parameters)
{
    eventSent.Emit(_name, _parameters);
}

void ClientSideAnalytics::CurrencyGain(const Engine::String& _currency, const Engine::String& _action,
                                       int64_t _amount)
{
    SendEvent("currency_gain",
              {{"currency", _currency.CStr()}, {"amount_cur", std::to_string(_amount)}, {"action", _action.CStr()}});
}

void ClientSideAnalytics::CurrencyUse(const Engine::String& _currency, const Engine::String& _actionSub,
                                      int64_t _amount, int64_t _items)
{
    SendEvent("currency_use", {{"currency", _currency.CStr()},
                               {"amount_cur", std::to_string(_amount)},
                               {"amount_item", std::to_string(_items)},
                               {"action", "purchase"},
                               {"action_sub", _actionSub.CStr()},
                               {"location", m_inLevel ? "game" : "map"}});
}

void ClientSideAnalytics::ItemGain(const Engine::String& _itemName, const Engine::String& _action, int64_t _amount)
{
    SendEvent("item_gain",
              {{"item_name", _itemName.CStr()}, {"amount_item", std::to_string(_amount)}, {"action", _action.CStr()}});
}

void ClientSideAnalytics::UnlimitedLivesClaimed(uint32_t _seconds)
{
    SendEvent("unlimited_lives_claimed", {{"time_remaining", std::to_string(_seconds)}});
}

} // namespace Kelvane::Fizzgrove
