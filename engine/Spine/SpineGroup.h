#pragma once
#include "engine/Core/Vector.h"
#include "engine/Scenegraph/Node.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace Kelvane::Engine {

class SpineObject;

// A scene node owning skeletons loaded from "spine_assets/", found again by string key, advanced
// with the frame time and drawn with the node's world transform and alpha.
class SpineGroup : public Node {
    KELVANE_CLASS(SpineGroup, Node)

public:
    enum eState : int32_t { kEmpty = -1, kLoaded = 0, kDestroyed = 1 };

    SpineGroup();
    ~SpineGroup() override;

    // The skeleton goes to position + (0, 50). A group's first skeletons are posed at once.
    void AddSkeleton(const std::string& _name, const std::string& _key, const Vec2& _position,
                     const char* _skinName, float _scale);
    void AddSkeletons(const std::vector<std::string>& _names, const std::vector<std::string>& _keys,
                      const Vec2* _positions, const float* _scales, int32_t _count);
    // Null for a key that was never added or has been removed.
    SpineObject* GetSkeleton(const std::string& _key) const;
    void RemoveSkeleton(const std::string& _key);
    void CleanUp();

    // An empty group ends itself at its first update.
    bool Update() override;
    void Draw() override;

    int32_t GetState() const { return m_state; }

private:
    void LoadSkeleton(const std::string& _name, const std::string& _key, const Vec2& _position,
                      const char* _skinName, float _scale);
    void MarkLoaded();

    std::map<uint64_t, size_t> m_keyMap;
    std::vector<SpineObject*> m_skeletons; // a removed skeleton leaves a null place
    int32_t m_state = kEmpty;
};

} // namespace Kelvane::Engine
