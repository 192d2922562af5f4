#include "crosslane/App/AppLifecycleEvents.h"

namespace Kelvane::Fizzgrove {

AppLifecycleEvents* AppLifecycleEvents::GetInstance()
{
    static AppLifecycleEvents* const instance = new AppLifecycleEvents; // listeners may disconnect during exit
    return instance;
}

} // namespace Kelvane::Fizzgrove
