#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace Kelvane::Engine::Adverts {

// The rewarded-video provider of this build: no ad network is reached. Showing a
// rewarded advert queues the result codes of its script, one reported a frame
// through the ad manager's result channel. The script is "1,2" (reward earned,
// then granted) unless the environment's KELVANE_AD_RESULTS or a test says
// otherwise; an empty script leaves the provider not ready.
class LocalRewardedProvider {
public:
    static constexpr const char* kScriptVariable = "KELVANE_AD_RESULTS";

    LocalRewardedProvider();

    bool IsReady() const { return !m_script.empty(); }
    // Codes as written, comma-separated ("1,2"); anything not a number is dropped, logged.
    void SetScript(const std::string& _codes);
    const std::vector<int32_t>& GetScript() const { return m_script; }

    // Queues the script's codes; false when not ready.
    bool Show();
    // The next queued code, if any is due; false when none is.
    bool TakeNextResult(int32_t& _code);

private:
    std::vector<int32_t> m_script;
    std::vector<int32_t> m_pending;
};

} // namespace Kelvane::Engine::Adverts
