#pragma once

namespace testsupport {

// Keeps every GL driver module now loaded in the process for the rest of its life.
//
// Mesa's software driver allocates its CPU topology tables once a process (on AMD processors,
// the L3 cache masks) and never frees them. Closing the last GLX display unloads the driver,
// taking the tables' only reference with it, so the leak check at exit reports them as lost from
// a module it can no longer name. A test that closes its GLX window calls this after creating
// the context.
void keepGLDriversLoaded();

} // namespace testsupport
