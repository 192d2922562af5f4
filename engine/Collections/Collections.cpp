// The collection templates live in their headers; this unit instantiates the
// common ones so that the library compiles every operation once.
#include "engine/Collections/Collection.h"

namespace Kelvane::Engine {

template class Collection<int>;
template class Collection<unsigned int>;
template class Collection<void*>;

} // namespace Kelvane::Engine
