#pragma once
#include "testsupport/XvfbDisplay.h"

namespace zcs::ads::testing {

// The program's one X server: the web engine connects once per process, so every case of the
// program uses this one, started by the first to ask.
inline const testsupport::XvfbDisplay& sharedDisplay()
{
    static const testsupport::XvfbDisplay display;
    return display;
}

} // namespace zcs::ads::testing
