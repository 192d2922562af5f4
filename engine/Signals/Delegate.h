#pragma once
#include "engine/Signals/SignalListener.h"

#include <type_traits>
#include <utility>

namespace Kelvane::Crosslane_Legacy {

// An object with one of its member functions, called as one: a signal's
// listener entry, or a callback with a result. A plain value; the object is
// neither owned nor referenced. A virtual function reaches the object's override.
template <typename R, typename... Args>
class Delegate {
    struct Generic {};
    using GenericFunction = R (Generic::*)(Args...);

public:
    struct Closure {
        void* m_pthis;
        GenericFunction m_pFunction;
    };

    Delegate() = default;

    template <typename T, typename U>
        requires std::is_convertible_v<T*, U*>
    Delegate(T* _object, R (U::*_function)(Args...))
        : m_Closure{static_cast<U*>(_object), reinterpret_cast<GenericFunction>(_function)}
        , m_pInvoke(&Invoke<U>)
        , m_pListener(ListenerOf(_object))
    {
    }

    R operator()(Args... _args) const { return m_pInvoke(m_Closure, std::forward<Args>(_args)...); }

    bool IsEmpty() const { return m_Closure.m_pthis == nullptr && m_Closure.m_pFunction == nullptr; }

    // The listener base of the object, when it has one.
    SignalListener* GetListener() const { return m_pListener; }

    // The same object and the same member function.
    friend bool operator==(const Delegate& _a, const Delegate& _b)
    {
        return _a.m_Closure.m_pthis == _b.m_Closure.m_pthis && _a.m_Closure.m_pFunction == _b.m_Closure.m_pFunction;
    }

private:
    // The member function is kept as a generic one and cast back to its own
    // type here, which is the only well-defined way to call it.
    template <typename U>
    static R Invoke(const Closure& _closure, Args... _args)
    {
        const auto function = reinterpret_cast<R (U::*)(Args...)>(_closure.m_pFunction);
        return (static_cast<U*>(_closure.m_pthis)->*function)(std::forward<Args>(_args)...);
    }

    template <typename T>
    static SignalListener* ListenerOf(T* _object)
    {
        if constexpr (std::is_base_of_v<SignalListener, T>)
            return _object;
        else
            return nullptr;
    }

    Closure m_Closure{};
    R (*m_pInvoke)(const Closure&, Args...) = nullptr;
    SignalListener* m_pListener = nullptr;
};

template <typename R = void>
using Delegate0 = Delegate<R>;
template <typename A1, typename R = void>
using Delegate1 = Delegate<R, A1>;
template <typename A1, typename A2, typename R = void>
using Delegate2 = Delegate<R, A1, A2>;
template <typename A1, typename A2, typename A3, typename R = void>
using Delegate3 = Delegate<R, A1, A2, A3>;
template <typename A1, typename A2, typename A3, typename A4, typename R = void>
using Delegate4 = Delegate<R, A1, A2, A3, A4>;

} // namespace Kelvane::Crosslane_Legacy
