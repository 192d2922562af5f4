#pragma once

namespace Kelvane::Fizzgrove {

class IEntityDisposer;

// Anything an entity manager keeps and updates every frame.
class IGameEntity {
public:
    // The manager that deletes the entity once it is disposed.
    virtual void SetDisposer(IEntityDisposer* _disposer) = 0;
    // Asks for the entity's removal; it is deleted later, never at once.
    virtual void Dispose() = 0;
    virtual bool IsDisposed() const = 0;
    virtual void Update(float _dtMs) = 0;
    virtual ~IGameEntity() = default;
};

// Queues entities for deletion at a safe moment.
class IEntityDisposer {
public:
    virtual bool Dispose(IGameEntity* _entity) = 0;

protected:
    ~IEntityDisposer() = default;
};

} // namespace Kelvane::Fizzgrove
