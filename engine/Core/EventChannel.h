#pragma once
#include "engine/Collections/Array.h"
#include "engine/Core/Class.h"
#include "engine/Core/Memory.h"

#include <type_traits>

namespace Kelvane::Engine {

// The listeners of one channel: {object, member function} pairs called in the
// order added. The array is created with the first listener.
//
// Changes during a firing take effect at once, without deferral, and stay safe:
// a listener added during a firing is first called by the next one; one removed
// before its turn is not called; a channel destroyed by one of its listeners
// stops the firing there.
template <typename... Args>
class ChannelListeners {
public:
    struct EventChannelInfo {
        void (*m_call)(const EventChannelInfo&, Args...);
        void* m_object;
        alignas(void*) unsigned char m_function[2 * sizeof(void*)];

        bool operator==(const EventChannelInfo& _o) const
        {
            return m_call == _o.m_call && m_object == _o.m_object && MemEqual(m_function, _o.m_function, sizeof m_function);
        }
    };

    constexpr ChannelListeners() = default;
    ChannelListeners(const ChannelListeners&) = delete;
    ChannelListeners& operator=(const ChannelListeners&) = delete;
    ~ChannelListeners()
    {
        for (Firing* firing = m_firing; firing != nullptr; firing = firing->m_outer)
            firing->m_channelDestroyed = true;
        delete m_listeners;
        m_listeners = nullptr;
    }

    template <typename T, typename U>
    void Add(T* _object, void (U::*_function)(Args...))
    {
        if (m_listeners == nullptr)
            m_listeners = new Array<EventChannelInfo>();
        m_listeners->Add(MakeInfo(_object, _function));
    }

    // Removes the last entry equal to the pair, if any.
    template <typename T, typename U>
    void Remove(T* _object, void (U::*_function)(Args...))
    {
        if (m_listeners == nullptr)
            return;
        const EventChannelInfo info = MakeInfo(_object, _function);
        for (uint32_t index = m_listeners->GetCount(); index-- > 0;) {
            if ((*m_listeners)[index] == info) {
                m_listeners->RemoveAt(index);
                for (Firing* firing = m_firing; firing != nullptr; firing = firing->m_outer) {
                    if (index < firing->m_next)
                        --firing->m_next;
                    if (index < firing->m_end)
                        --firing->m_end;
                }
                return;
            }
        }
    }

    void Fire(Args... _args)
    {
        if (m_listeners == nullptr)
            return;
        Firing firing{0, m_listeners->GetCount(), false, m_firing};
        m_firing = &firing;
        while (firing.m_next < firing.m_end) {
            // A copy: the listener may grow the array and move its storage.
            const EventChannelInfo info = (*m_listeners)[firing.m_next++];
            info.m_call(info, _args...);
            if (firing.m_channelDestroyed)
                return;
        }
        m_firing = firing.m_outer;
    }

    uint32_t GetCount() const { return m_listeners != nullptr ? m_listeners->GetCount() : 0; }

private:
    // One firing in progress (firings nest when a listener fires the channel again).
    struct Firing {
        uint32_t m_next;
        uint32_t m_end;
        bool m_channelDestroyed;
        Firing* m_outer;
    };

    template <typename U>
    using Function = void (U::*)(Args...);

    template <typename T, typename U>
    static EventChannelInfo MakeInfo(T* _object, Function<U> _function)
    {
        static_assert(std::is_base_of_v<U, T>, "the member function must belong to the listener's class");
        static_assert(sizeof(Function<U>) <= sizeof(EventChannelInfo::m_function));
        EventChannelInfo info{&Call<U>, static_cast<U*>(_object), {}};
        MemCopy(info.m_function, &_function, sizeof _function);
        return info;
    }

    template <typename U>
    static void Call(const EventChannelInfo& _info, Args... _args)
    {
        Function<U> function;
        MemCopy(&function, _info.m_function, sizeof function);
        (static_cast<U*>(_info.m_object)->*function)(_args...);
    }

    Array<EventChannelInfo>* m_listeners = nullptr;
    Firing* m_firing = nullptr;
};

// Multicast notification without argument. Adding the same pair twice makes it
// called twice; removing an absent pair does nothing.
class EventChannel : public Object {
    KELVANE_CLASS(EventChannel, Object)

public:
    using EventChannelInfo = ChannelListeners<>::EventChannelInfo;

    constexpr EventChannel() = default;

    template <typename T, typename U>
    void AddListener(T* _object, void (U::*_function)())
    {
        m_listeners.Add(_object, _function);
    }
    template <typename T, typename U>
    void RemoveListener(T* _object, void (U::*_function)())
    {
        m_listeners.Remove(_object, _function);
    }
    void Fire() { m_listeners.Fire(); }
    uint32_t GetListenerCount() const { return m_listeners.GetCount(); }

private:
    ChannelListeners<> m_listeners;
};

// Multicast notification with one argument; each instance has its own class descriptor.
template <typename T>
class EventChannel1P : public Object {
    KELVANE_CLASS(EventChannel1P, Object)

public:
    using EventChannelInfo = typename ChannelListeners<T>::EventChannelInfo;

    constexpr EventChannel1P() = default;

    template <typename L, typename U>
    void AddListener(L* _object, void (U::*_function)(T))
    {
        m_listeners.Add(_object, _function);
    }
    template <typename L, typename U>
    void RemoveListener(L* _object, void (U::*_function)(T))
    {
        m_listeners.Remove(_object, _function);
    }
    void Fire(T _value) { m_listeners.Fire(_value); }
    uint32_t GetListenerCount() const { return m_listeners.GetCount(); }

private:
    ChannelListeners<T> m_listeners;
};

// The process-wide application lifecycle channels, fired by the platform layer.
extern EventChannel DidBecomeActiveChannel;
extern EventChannel WillResignActiveChannel;
extern EventChannel WillTerminateChannel;
// Fired when the system changes the view's safe-area insets.
extern EventChannel SafeAreaChangedChannel;

} // namespace Kelvane::Engine
