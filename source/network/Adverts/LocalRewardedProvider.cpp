/*
 * Parses a comma-separated text into a script of result codes and, after a Show, hands a copy of
 * it out one code per call.
 */
#include "source/network/Adverts/LocalRewardedProvider.h"

#include "engine/Core/Log.h"

#include <charconv>
#include <cstdlib>
#include <sstream>

namespace Kelvane::Engine::Adverts {

namespace {
constexpr const char* kDefaultScript = "1,2";
}

LocalRewardedProvider::LocalRewardedProvider()
{
    // A variable that is set but empty is not null, so it gives an empty script rather than the
    // default.
    const char* script = std::getenv(kScriptVariable);
    SetScript(script != nullptr ? script : kDefaultScript);
}

void LocalRewardedProvider::SetScript(const std::string& _codes)
{
    m_script.clear();
    std::istringstream stream(_codes);
    std::string item;
    while (std::getline(stream, item, ',')) {
        int32_t code = 0;
        const auto [end, error] = std::from_chars(item.data(), item.data() + item.size(), code);
        // from_chars skips no spaces and stops at the first odd character, so the end test drops
        // "1x", and " 2" fails outright.
        if (item.empty() || error != std::errc() || end != item.data() + item.size()) {
            LogError(("rewarded adverts: \"" + item + "\" in the result script is no number; it is dropped").c_str());
            continue;
        }
        m_script.push_back(code);
    }
}

bool LocalRewardedProvider::Show()
{
    if (!IsReady())
        return false;
    // Stored in reverse so that pop_back yields script order: "1,2" is queued as {2, 1} and gives
    // 1, then 2. Results not yet taken from an earlier show are replaced.
    m_pending.assign(m_script.rbegin(), m_script.rend());
    return true;
}

bool LocalRewardedProvider::TakeNextResult(int32_t& _code)
{
    if (m_pending.empty())
        return false;
    _code = m_pending.back();
    m_pending.pop_back();
    return true;
}

} // namespace Kelvane::Engine::Adverts
