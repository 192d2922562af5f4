#pragma once
#include "tarnel/modules/lang/Functor.h"
#include "tarnel/modules/lang/Identifier.h"
#include "tarnel/modules/lang/Ptr.h"
#include "tarnel/modules/lang/event/Event.h"
#include "tarnel/modules/lang/event/EventQueue.h"
#include "tarnel/modules/lang/event/Link.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

namespace lang::event {

namespace detail {
// What a queued firing keeps of its arguments: copies, whatever the handler takes.
template <class Sig>
struct StoredArguments;
template <class... Parameters>
struct StoredArguments<void(Parameters...)> {
    using Type = std::tuple<std::decay_t<Parameters>...>;
};
} // namespace detail

// Owns queues of deferred calls and, per event, the handlers listening on it.
// Nothing runs by itself: the driving thread calls update, and the calls that are
// due run inside it. Handlers are connected and events dispatched on the driving
// thread; other threads only enqueue.
class EventProcessor {
public:
    enum DispatchState : int32_t {
        Idle = 0,
        Dispatching = 1,
        Dirty = 2, // a handler died during the dispatch in progress
    };

    // One connected handler. Its link is null once the handle is dead.
    template <class Sig>
    class EventHandle : public Object {
    public:
        EventHandle(Link* _link, std::function<Sig> _callback) : link(_link), callback(std::move(_callback)) {}

        Link* link;
        std::function<Sig> callback;
    };

    template <class Sig>
    struct StorageState {
        std::vector<Ptr<EventHandle<Sig>>> handles; // in connection order
        int32_t state = Idle;
    };

    class StorageStateMapBase {
    public:
        virtual ~StorageStateMapBase() = default;
        // The processor is going away: its links end destroyed, without their controller.
        virtual void markLinksDestroyed() = 0;
    };

    // The listener storage of one event; the processor keys it by the event id.
    template <class Sig>
    class StorageStateMap : public StorageStateMapBase {
    public:
        explicit StorageStateMap(EventRecord* _record) : record(_record) {}

        void markLinksDestroyed() override
        {
            for (const Ptr<EventHandle<Sig>>& handle : state.handles) {
                if (handle->link == nullptr)
                    continue;
                handle->link->markDestroyed();
                handle->link = nullptr;
                if (record->listenerCount > 0)
                    --record->listenerCount;
            }
        }

        EventRecord* record;
        StorageState<Sig> state;
    };

    // Adds the first queue when _firstQueueName is given.
    explicit EventProcessor(const char* _name, const char* _firstQueueName = nullptr);
    // Releases the listener storage first (every connected link ends destroyed),
    // then the queues, dropping calls that never ran.
    virtual ~EventProcessor();
    EventProcessor(const EventProcessor&) = delete;
    EventProcessor& operator=(const EventProcessor&) = delete;

    void addQueue(const char* _name);
    // Throws std::out_of_range for a queue index the processor does not have.
    void enqueueCall(std::size_t _queueIndex, Functor _call, float _delay);
    // Runs the due calls of the first queue only; returns how many still wait.
    virtual std::size_t update(float _dt);

    const Identifier& getName() const { return m_name; }

    // "DefaultEventProcessor" with the one queue "GlobalEvents", made on first use.
    static EventProcessor& getDefault();
    static std::size_t updateDefault(float _dt);

    // A link for _handler on _event, connected unless _connectNow is false. The
    // handler listens for as long as the link lives and stays connected.
    template <class Sig, class Handler>
    Ptr<Link> doListen(const Event<Sig>& _event, Handler&& _handler, bool _connectNow = true,
                       EventListener* _owner = nullptr)
    {
        std::function<Sig> handler(std::forward<Handler>(_handler));
        Ptr<Link> link(new Link(
            [this, _event, handler](Link* _link, Link::Status _requested) {
                return control(_event, handler, _link, _requested);
            },
            this, _owner));
        if (_connectNow)
            link->connect();
        return link;
    }

    // Queues a firing of _event; the arguments are copied now and delivered when
    // the driving thread's update finds the call due. Callable from any thread.
    template <class Sig, class... Args>
    void enqueue(std::size_t _queueIndex, float _delay, const Event<Sig>& _event, Args&&... _arguments)
    {
        using Stored = typename detail::StoredArguments<Sig>::Type;
        enqueueCall(
            _queueIndex,
            [this, _event, arguments = Stored(std::forward<Args>(_arguments)...)] {
                std::apply([&](const auto&... _values) { dispatch(_event, _values...); }, arguments);
            },
            _delay);
    }

    // Calls the handlers connected now, in connection order, on the calling thread.
    // Handlers connected meanwhile wait for the next firing; handlers disconnected
    // meanwhile are skipped and purged when the dispatch ends. Dispatching an event
    // again from one of its own handlers throws lang::Exception.
    template <class Sig, class... Args>
    void dispatch(const Event<Sig>& _event, const Args&... _arguments)
    {
        if (_event.getRecord()->listenerCount == 0)
            return;
        StorageState<Sig>* state = getStorageState(_event, false);
        if (state == nullptr)
            return;
        if (state->state != Idle)
            diagnostics(state->state, _event.getName());
        state->state = Dispatching;
        const std::size_t count = state->handles.size();
        try {
            for (std::size_t i = 0; i < count; ++i) {
                // Held here, so a handler that ends its own connection finishes normally.
                const Ptr<EventHandle<Sig>> handle = state->handles[i];
                if (handle->link != nullptr)
                    handle->callback(_arguments...);
            }
        } catch (...) {
            endDispatch(_event, state);
            throw;
        }
        endDispatch(_event, state);
    }

    // The listener state of _event here; made (idle, empty) when _create is set.
    template <class Sig>
    StorageState<Sig>* getStorageState(const Event<Sig>& _event, bool _create)
    {
        auto found = m_storage.find(_event.getId());
        if (found == m_storage.end()) {
            if (!_create)
                return nullptr;
            found = m_storage.emplace(_event.getId(), std::make_unique<StorageStateMap<Sig>>(_event.getRecord()))
                        .first;
        }
        return &static_cast<StorageStateMap<Sig>*>(found->second.get())->state;
    }

private:
    // Logs the re-entrancy error and throws it as lang::Exception.
    [[noreturn]] static void diagnostics(int32_t _state, const char* _eventName);

    template <class Sig>
    Link::Status control(const Event<Sig>& _event, const std::function<Sig>& _handler, Link* _link,
                         Link::Status _requested)
    {
        const Link::Status status = _link->getStatus();
        if (_requested == Link::Connected && status == Link::Disconnected) {
            getStorageState(_event, true)->handles.push_back(
                Ptr<EventHandle<Sig>>(new EventHandle<Sig>(_link, _handler)));
            ++_event.getRecord()->listenerCount;
            return Link::Connected;
        }
        if (_requested == Link::Disconnected && status == Link::Connected) {
            removeHandle(_event, _link);
            uint64_t& count = _event.getRecord()->listenerCount;
            if (count > 0)
                --count;
            return Link::Disconnected;
        }
        return status;
    }

    template <class Sig>
    void removeHandle(const Event<Sig>& _event, Link* _link)
    {
        StorageState<Sig>* state = getStorageState(_event, false);
        if (state == nullptr)
            return;
        auto& handles = state->handles;
        const auto found = std::find_if(handles.begin(), handles.end(),
                                        [_link](const auto& _handle) { return _handle->link == _link; });
        if (found == handles.end())
            return;
        if (state->state != Idle) {
            // The handler may be running: it is released when the dispatch ends.
            (*found)->link = nullptr;
            state->state = Dirty;
            return;
        }
        // Destroyed last, since the handler's captures may end other links.
        const Ptr<EventHandle<Sig>> removed = std::move(*found);
        handles.erase(found);
        if (handles.empty())
            m_storage.erase(_event.getId());
    }

    template <class Sig>
    void endDispatch(const Event<Sig>& _event, StorageState<Sig>* _state)
    {
        if (std::exchange(_state->state, static_cast<int32_t>(Idle)) != Dirty)
            return;
        std::vector<Ptr<EventHandle<Sig>>> live;
        std::vector<Ptr<EventHandle<Sig>>> dead;
        for (Ptr<EventHandle<Sig>>& handle : _state->handles)
            (handle->link != nullptr ? live : dead).push_back(std::move(handle));
        _state->handles = std::move(live);
        if (_state->handles.empty())
            m_storage.erase(_event.getId());
        // The dead handles go last, once the storage is consistent again.
    }

    Identifier m_name;
    std::vector<Ptr<EventQueue>> m_queues;
    std::map<uint32_t, std::unique_ptr<StorageStateMapBase>> m_storage;
};

// The process-wide event "RUN" carrying a call; its handler on the default
// processor runs it. Queuing it is the way to run any call on the host thread:
// getDefault().enqueue(0, delay, runEvent(), call).
const Event<void(const Functor&)>& runEvent();

} // namespace lang::event
