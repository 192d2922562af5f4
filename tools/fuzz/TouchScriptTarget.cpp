/*
 * Parses the bytes as a touch script and delivers its events to a callback that ignores them.
 */
#include "platform/host/TouchScript.h"
#include "tools/fuzz/FuzzTargets.h"

#include <string>

namespace Kelvane::Tools {

int FuzzTouchScript(const uint8_t* _data, size_t _size)
{
    std::vector<std::string> errors;
    Host::TouchScript script = Host::TouchScript::Parse(
        std::string_view(reinterpret_cast<const char*>(_data), _size), "fuzz.touches", errors);
    // The cap of 64 rounds ends scripts whose events lie far off. The squared step widens the
    // gaps: 0, 7, 28, up to 27783.
    for (std::uint64_t frame = 0; frame < 64 && !script.IsFinished(); ++frame)
        script.DeliverDue(frame * frame * 7, double(frame) * 1000.0, [](const Host::TouchScriptEvent&) {});
    return 0;
}

std::vector<std::vector<uint8_t>> TouchScriptSeeds()
{
    const std::string text = "# drag\n10f began 0 240 400\n20f moved 0 300.5 400\n\t500ms ended 0 360 400\r\n"
                             "0f began 9 -1 1e3\n30f cancelled 9 0 0\n";
    return {std::vector<uint8_t>(text.begin(), text.end())};
}

} // namespace Kelvane::Tools
