#pragma once
#include <array>
#include <cstdint>

namespace Kelvane::Fizzgrove {

// The map's choice of tutorial and of the special screen it shows when idle. The
// progress logic holds the one instance for its whole life. Of the special screens
// only the one the progress logic's own flags ask for exists yet; the others join
// the choice with their screens.
class TutorialLogic {
public:
    // The special screen the progress logic's screen flag 5 asks for.
    static constexpr int32_t kFlaggedScreen = 8;
    static constexpr size_t kFlaggedScreenFlag = 5;

    explicit TutorialLogic(const std::array<uint8_t, 6>& _screenFlags) : m_screenFlags(_screenFlags) {}

    // The map has no tutorial of its own: always 0.
    int32_t GetMapTutorialId() const { return 0; }
    // The kind of special screen that is due; 0 for none.
    int32_t GetDueSpecialScreen() const { return m_screenFlags[kFlaggedScreenFlag] != 0 ? kFlaggedScreen : 0; }

private:
    const std::array<uint8_t, 6>& m_screenFlags;
};

} // namespace Kelvane::Fizzgrove
