#pragma once
#include <concepts>

namespace Kelvane::Engine {

// The element equality every comparing container operation uses (array search,
// removal by value, array equality, the value search of the maps). The left
// operand is the container's element, the right one the value asked for.
//
// The default is the element type's own operator== (pointers by address,
// numbers by value, floats as IEEE numbers: a NaN equals nothing and 0.0
// equals -0.0), else the negation of its operator!=, else its Equals (the
// object identity of Engine::Object, which the sharing and owning arrays use
// to compare the objects their pointers designate).
// A type whose equality is something else (never equal, or comparing is a
// programming error) specialises ElementEquality beside its own declaration:
//
//     template <> struct ElementEquality<SpriteFrame> {
//         static bool Equal(const SpriteFrame&, const SpriteFrame&) { return false; }
//     };
template <typename T>
struct ElementEquality {
    static bool Equal(const T& _left, const T& _right)
    {
        if constexpr (requires { { _left == _right } -> std::convertible_to<bool>; })
            return _left == _right;
        else if constexpr (requires { { _left != _right } -> std::convertible_to<bool>; })
            return !(_left != _right);
        else if constexpr (requires { { _left.Equals(_right) } -> std::convertible_to<bool>; })
            return _left.Equals(_right);
        else
            static_assert(sizeof(T) == 0,
                "an element type needs operator==, operator!=, Equals or an ElementEquality specialisation");
    }
};

template <typename T>
inline bool ElementsEqual(const T& _left, const T& _right)
{
    return ElementEquality<T>::Equal(_left, _right);
}

} // namespace Kelvane::Engine
