#pragma once
#include "source/game/base/IActor.h"
#include "source/game/base/IGameEntity.h"

#include <algorithm>
#include <vector>

namespace Kelvane::Fizzgrove {

template <typename T>
class IEntityProvider {
public:
    virtual std::vector<T*>& GetEntities() = 0;

protected:
    ~IEntityProvider() = default;
};

template <typename T>
class IEntityManager : public IEntityDisposer, public IEntityProvider<T> {};

// Keeps entities in order of addition, owns them, updates them every frame
// and deletes the disposed ones only between updates (at the start and the end
// of Update), never while their own Update or a contact handler runs. A
// disposed entity stays listed until then. Entities added during a pass are
// updated in the same pass.
template <typename T>
class EntityManager : public IEntityManager<T> {
public:
    EntityManager() = default;
    EntityManager(const EntityManager&) = delete;
    EntityManager& operator=(const EntityManager&) = delete;

    // Called by the entity's own Dispose, once per entity.
    bool Dispose(IGameEntity* _entity) override
    {
        m_pending.push_back(static_cast<T*>(_entity));
        return true;
    }

    virtual bool Add(T* _entity)
    {
        m_entities.push_back(_entity);
        _entity->SetDisposer(this);
        return true;
    }

    virtual bool Update(float _dtMs)
    {
        Purge();
        for (size_t i = 0; i < m_entities.size(); ++i)
            m_entities[i]->Update(_dtMs);
        Purge();
        return true;
    }

    // Deletes every entity, disposed or not, once.
    virtual void Clear()
    {
        for (T* entity : m_entities)
            delete entity;
        m_entities.clear();
        m_pending.clear();
    }

    virtual ~EntityManager() { EntityManager::Clear(); }

    std::vector<T*>& GetEntities() override { return m_entities; }

private:
    void Purge()
    {
        while (!m_pending.empty()) {
            T* entity = m_pending.front();
            const auto listed = std::find(m_entities.begin(), m_entities.end(), entity);
            if (listed != m_entities.end())
                m_entities.erase(listed);
            m_pending.erase(m_pending.begin());
            delete entity;
        }
    }

    std::vector<T*> m_entities;
    std::vector<T*> m_pending;
};

// The level's shots and other general actors.
class ActorsManager : public EntityManager<IActor> {};

} // namespace Kelvane::Fizzgrove
