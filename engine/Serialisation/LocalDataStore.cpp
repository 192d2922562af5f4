/*
 * Empties the store, resetting the table and its separate count together.
 */
#include "engine/Serialisation/LocalDataStore.h"

namespace Kelvane::Engine {

void LocalDataStore::Clear()
{
    m_Values.Clear();
    m_Count = 0;
}

} // namespace Kelvane::Engine
