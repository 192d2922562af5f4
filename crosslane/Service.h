#pragma once

namespace Kelvane::Crosslane_Legacy {

// The kit's own run-time type of a service class: its unqualified name and the
// descriptor of its direct base service class (null only for Service). One per
// class, built on first use and never destroyed; identity is the address, never
// the name.
struct TypeDescriptor {
    const char* name;
    const TypeDescriptor* parent;

    // True when _other is this descriptor or one of its ancestors.
    bool IsA(const TypeDescriptor* _other) const;
};

// Base of every long-lived object of the kit: created once at start-up, handed
// to the ServiceManager, which owns it, updates it every frame and deletes it at
// shutdown. Everything here runs on the main thread.
class Service {
public:
    static const TypeDescriptor* StaticClass();
    // The descriptor of the most-derived class.
    virtual const TypeDescriptor* GetClass() const { return StaticClass(); }
    virtual ~Service() = default;
    // Once per frame, in registration order; _frameTimeMs is a whole number of
    // milliseconds. Does nothing here.
    virtual void update(float _frameTimeMs);
};

} // namespace Kelvane::Crosslane_Legacy

// Inside the body of a service class: its descriptor (StaticClass, built once,
// thread-safe) and GetClass. _name is the unqualified class name.
#define KELVANE_SERVICE(_name, _parent) \
public: \
    static const ::Kelvane::Crosslane_Legacy::TypeDescriptor* StaticClass() \
    { \
        static const ::Kelvane::Crosslane_Legacy::TypeDescriptor s_descriptor{#_name, _parent::StaticClass()}; \
        return &s_descriptor; \
    } \
    const ::Kelvane::Crosslane_Legacy::TypeDescriptor* GetClass() const override { return StaticClass(); } \
\
private:
