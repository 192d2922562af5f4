/*
 * Holds the price and contents of 21 boost bundles and lets remote settings replace them slot by
 * slot. The constructor fills the table with built-in rows, so it is usable before anything remote
 * arrives; LoadBoostBundles puts those rows back and then reads over them. A remote bundle is
 * checked in a temporary object and copied into its slot only when it passes whole. The names in
 * the built-in table are the remote keys, and their order is the index callers use.
 */
#include "source/sales/Settings.h"

#include "engine/Core/Log.h"
#include "source/common/GameProgressHelper.h"
#include "source/state/RemoteSettingAt.h"

#include <json/value.h>

#include <string>

namespace Kelvane::Fizzgrove {

namespace {

struct DefaultBundle {
    const char* name;
    int32_t cost;
    int32_t powerUpId;
    uint32_t amount;
};

using Id = GameProgressHelper::ePowerUpId;

// The built-in table; the store bundles and the ticket bundles keep their slots.
constexpr DefaultBundle kDefaults[Settings::kBundleCount] = {
    {"storebundle1", 250, Id::ePowerUp_RainbowBubble, 4},
    {"storebundle2", 500, Id::ePowerUp_RainbowBubble, 10},
    {"storebundle3", 1000, Id::ePowerUp_RainbowBubble, 20},
    {"rainbowBundle1", 8, Id::ePowerUp_RainbowBubble, 1},
    {"rainbowBundle2", 16, Id::ePowerUp_RainbowBubble, 2},
    {"rainbowBundle3", 24, Id::ePowerUp_RainbowBubble, 3},
    {"fireballBundle1", 12, Id::ePowerUp_Fireball, 1},
    {"fireballBundle2", 24, Id::ePowerUp_Fireball, 2},
    {"fireballBundle3", 32, Id::ePowerUp_Fireball, 3},
    {"colourCrushBundle1", 12, Id::ePowerUp_ColourCrush, 1},
    {"colourCrushBundle2", 24, Id::ePowerUp_ColourCrush, 2},
    {"colourCrushBundle3", 32, Id::ePowerUp_ColourCrush, 3},
    {"eagleEyeBundle1", 12, Id::ePowerUp_EagleEye, 1},
    {"eagleEyeBundle2", 24, Id::ePowerUp_EagleEye, 2},
    {"eagleEyeBundle3", 32, Id::ePowerUp_EagleEye, 3},
    {"guestBirdTicketBundle1", 12, Id::ePowerUp_EagleEye, 1},
    {"guestBirdTicketBundle2", 24, Id::ePowerUp_EagleEye, 2},
    {"guestBirdTicketBundle3", 32, Id::ePowerUp_EagleEye, 3},
    {"infiniteLevelTicketBundle1", 12, Id::ePowerUp_EagleEye, 1},
    {"infiniteLevelTicketBundle2", 24, Id::ePowerUp_EagleEye, 2},
    {"infiniteLevelTicketBundle3", 32, Id::ePowerUp_EagleEye, 3},
};

// Ids 1 to 13 are accepted from remote settings; 0 is what a name of the wrong type yields.
constexpr int32_t kLastPowerUpId = 13;

// The one kind a single-kind bundle may hold, by its name; 0 for any other bundle.
int32_t SingleKindOf(const Engine::String& _name)
{
    const std::string name(_name.CStr());
    for (const DefaultBundle& row : kDefaults) {
        const std::string key(row.name);
        // Needs a full match first, so a name outside the table gives 0 despite its prefix. The
        // ticket bundles also give 0 although their rows hold one power-up, and may be given a
        // mix.
        if (name == key)
            return key.starts_with("rainbowBundle") || key.starts_with("fireballBundle")
                           || key.starts_with("colourCrushBundle") || key.starts_with("eagleEyeBundle")
                       ? row.powerUpId
                       : 0;
    }
    return 0;
}

bool IsJsonInteger(const Json::Value& _value)
{
    return _value.type() == Json::intValue || _value.type() == Json::uintValue;
}

BoostBundle DefaultBundleAt(int32_t _index)
{
    BoostBundle bundle;
    bundle.m_name = kDefaults[_index].name;
    bundle.m_cost = kDefaults[_index].cost;
    bundle.AddPack(kDefaults[_index].powerUpId, kDefaults[_index].amount);
    return bundle;
}

} // namespace

// Overwrites the bundle from the start, so after false it is left half filled and must be
// discarded. One bad entry refuses the lot, while a missing or non-array powerups value just
// leaves the bundle empty, which passes for bundles not tied to one kind.
bool BoostBundle::ReadSettings(const Engine::String& _name, const Json::Value& _bundle, BoostIdByName _idByName)
{
    m_name = _name;
    m_cost = 0;
    m_powerups.clear();
    const Json::Value& powerups = _bundle["powerups"];
    if (powerups.isArray()) {
        for (const Json::Value& entry : powerups) {
            const Json::Value& name = entry.isObject() ? entry["powerupid"] : Json::Value::nullSingleton();
            const Json::Value& number = entry.isObject() ? entry["number"] : Json::Value::nullSingleton();
            const int32_t id = name.isString() ? _idByName(name.asCString()) : 0;
            const int32_t amount = number.isInt() ? number.asInt() : 0;
            if (id < 1 || id > kLastPowerUpId || amount <= 0)
                return false;
            AddPack(id, uint32_t(amount));
        }
    }
    const Json::Value& cost = _bundle["cost"];
    // The type test lets large unsigned values through; isInt then stops those that asInt could
    // not return.
    if (!IsJsonInteger(cost) || !cost.isInt() || cost.asInt() <= 0)
        return false;
    m_cost = cost.asInt();
    const int32_t kind = SingleKindOf(_name);
    // AddPack has summed repeated kinds by now, so two entries of the right kind count as one; an
    // empty bundle or a second kind fails.
    return kind == 0 || (m_powerups.size() == 1 && m_powerups.begin()->first == kind);
}

void BoostBundle::AddPack(int32_t _powerUpId, uint32_t _amount)
{
    auto [pack, added] = m_powerups.try_emplace(_powerUpId, _powerUpId, _amount);
    if (!added)
        pack->second.SetAmount(pack->second.GetAmount() + _amount);
}

SingleBoostPack BoostBundle::FirstPack() const
{
    return m_powerups.empty() ? SingleBoostPack() : m_powerups.begin()->second;
}

Settings& Settings::GetInstance()
{
    static Settings settings;
    return settings;
}

Settings::Settings()
{
    SetDefaultBoostBundles();
}

void Settings::LoadBoostBundles(BoostBundle::BoostIdByName _idByName)
{
    // Going back to the defaults first means a bundle dropped from the remote settings loses its
    // earlier remote price.
    SetDefaultBoostBundles();
    ReadBoostBundles(RemoteSettingAt({"prices", "bundles"}), _idByName);
}

void Settings::SetDefaultBoostBundles()
{
    for (int32_t i = 0; i < kBundleCount; ++i)
        m_bundles[i] = DefaultBundleAt(i);
}

void Settings::ReadBoostBundles(const Json::Value& _bundles, BoostBundle::BoostIdByName _idByName)
{
    if (!_bundles.isObject())
        return;
    for (int32_t i = 0; i < kBundleCount; ++i) {
        const Json::Value& remote = _bundles[kDefaults[i].name];
        // A missing or non-object value is passed over without a log line; an object that fails
        // the checks is reported.
        if (!remote.isObject())
            continue;
        BoostBundle bundle;
        if (bundle.ReadSettings(kDefaults[i].name, remote, _idByName))
            m_bundles[i] = bundle;
        else
            Engine::LogError(("remote settings \"prices\".\"bundles\".\"" + std::string(kDefaults[i].name)
                                + "\" is invalid (cost must be an integer above 0, every power-up known with a "
                                  "number above 0, single-kind bundles only their kind); the bundle keeps its default")
                                   .c_str());
    }
}

const BoostBundle& Settings::GetBoostBundle(int32_t _index) const
{
    // Static, because a reference to it is returned.
    static const BoostBundle kNone;
    return _index >= 0 && _index < kBundleCount ? m_bundles[_index] : kNone;
}

} // namespace Kelvane::Fizzgrove
