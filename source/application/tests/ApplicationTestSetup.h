#pragma once
// What a test needs before it makes the game's application object.
#include "engine/Core/Platform.h"
#include "engine/Graphics/GLRenderer.h"
#include "engine/Graphics/tests/HeadlessGraphics.h"
#include "engine/IO/PlatformFile.h"
#include "engine/IO/tests/TempFolders.h"
#include "platform/audio/tests/WaveOutput.h"
#include "source/application/tests/ProcessFolders.h"

namespace Kelvane::Fizzgrove::Testing {

// Sound goes to a file, not to the machine's sound server; false without an offscreen GL context.
inline bool HasApplicationView()
{
    AudioKit::Tests::UseWaveOutput();
    return Engine::Testing::GetHeadlessView() != nullptr;
}

// Documents and caches in _folders over the built bundle, at the level screen's size; the
// process-wide services in the program's own folders.
inline void UseApplicationFolders(const Engine::Testing::TempFolders& _folders)
{
    UseProcessFolders();
    Engine::Platform::File::SetFolders(Engine::String((_folders.Documents().string() + "/").c_str()),
                                       Engine::String((_folders.Caches().string() + "/").c_str()), KELVANE_BUNDLE);
    // An earlier game's window shut the renderer down as it ended. Initialised by its game's
    // window, it would take the small offscreen view's size for the screen's: initialised here,
    // from the bundle's shaders, every game finds it as the first did, at the size its test sets.
    Engine::Platform::InitialiseGraphics();
    Engine::SetScreenSize(640, 960);
}

} // namespace Kelvane::Fizzgrove::Testing
