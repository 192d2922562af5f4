#pragma once
#include <cstdint>

namespace Kelvane::Engine {
class Application;
class AssetManager;
class Node;
}

namespace Kelvane::Content::Testing {

// The running application of a test program over the built bundle: a windowless
// application, made once, whose asset manager holds the Level pack (and any other
// packs asked for) at scale 2, drawn through the shared offscreen view. Null when
// this machine has no offscreen GL context.
Engine::AssetManager* BundleAssets();
// That application (its components are the tests' to add), or null as above.
Engine::Application* TestApplication();
// Loads one more resource pack by its file name ("Objective_Pigs") into it, once.
void LoadBundlePack(const char* _name);

// The start of a frame whose tree its owner (a window) then updates: the clock steps _ms
// milliseconds, the frame number grows and the particles' frame buffer starts over.
void StepClock(uint32_t _ms);
// A frame of _ms milliseconds through the engine's frame clock: the clock steps, the frame
// number grows (cached world matrices go stale), the particles' frame buffer starts over
// and the tree updates.
void StepFrame(uint32_t _ms, Engine::Node& _root);
// Renders the tree as a frame of its own into the offscreen view cleared to black (its
// graphics started again if a window closed them), flushing the application's draw calls;
// the GL draws it took.
uint32_t DrawFrame(Engine::Node& _root);

} // namespace Kelvane::Content::Testing
