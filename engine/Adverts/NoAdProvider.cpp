/*
 * Gives the advert-free provider its cancel, which leaves all state untouched.
 */
#include "engine/Adverts/NoAdProvider.h"

namespace Kelvane::Engine::Adverts {

void NoAdProvider::CancelAd() {}

} // namespace Kelvane::Engine::Adverts
