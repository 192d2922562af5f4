/*
 * Constant initialisation makes these channels ready before any static constructor runs and might
 * add a listener.
 */
#include "engine/Core/EventChannel.h"

namespace Kelvane::Engine {

constinit EventChannel DidBecomeActiveChannel;
constinit EventChannel WillResignActiveChannel;
constinit EventChannel WillTerminateChannel;
constinit EventChannel SafeAreaChangedChannel;

} // namespace Kelvane::Engine
