#pragma once
#include "engine/Core/String.h"


namespace Kelvane::Fizzgrove {

// A layout's web address is opened only when it is http or https.
bool IsOpenableWebUrl(const Engine::String& _url);

// An icon's file from a layout may only name a file below the content roots:
// folder and name must pass the engine's safe-name test (no scheme, no "..",
// not absolute).
bool IsSafeIconFile(const Engine::String& _dir, const Engine::String& _file);

} // namespace Kelvane::Fizzgrove
