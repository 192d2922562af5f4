// The collection templates live in their headers; this unit instantiates
// common ones so that the library compiles every operation once.
#include "engine/Collections/Array.h"
#include "engine/Collections/AutoArray.h"
#include "engine/Collections/ByteArray.h"
#include "engine/Collections/Collection.h"
#include "engine/Collections/ObjectArray.h"
#include "engine/Collections/Queue.h"
#include "engine/Collections/SharedArray.h"
#include "engine/Collections/Stack.h"
#include "engine/Core/String.h"

namespace Kelvane::Engine {

template class Collection<int>;
template class BaseArray<int>;
template class Array<int>;
template class Array<unsigned int>;
template class Array<float>;
template class Array<void*>;
template class ObjectArray<int>;
template class ObjectArray<String>;
template class SharedArray<Object>;
template class AutoArray<Object>;
template class Stack<int>;
template class Queue<void*>;

} // namespace Kelvane::Engine
