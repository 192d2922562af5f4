#pragma once
#include <functional>

namespace lang {

// A copyable call of no arguments; calling an empty one throws std::bad_function_call.
using Functor = std::function<void()>;

} // namespace lang
