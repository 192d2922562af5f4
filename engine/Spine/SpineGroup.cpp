/*
 * Owns a list of skeletons and finds them through a map from hashed key to list place. Adding
 * loads a skeleton and marks the group loaded; from then on Update advances the skeletons and Draw
 * renders them in the order they were added. CleanUp frees everything and closes the group to
 * further additions.
 */
#include "engine/Spine/SpineGroup.h"

#include "engine/Core/FrameClock.h"
#include "engine/Spine/SpineObject.h"
#include "engine/Spine/SpineUtil.h"

namespace Kelvane::Engine {

SpineGroup::SpineGroup()
{
    SetPosition(Vec3(0.0f, 0.0f, 0.0f));
    SetScale(Vec3(1.0f, 1.0f, 1.0f));
}

SpineGroup::~SpineGroup()
{
    CleanUp();
}

void SpineGroup::LoadSkeleton(const std::string& _name, const std::string& _key, const Vec2& _position,
                              const char* _skinName, float _scale)
{
    const std::string path = "spine_assets/" + _name;
    auto* skeleton = new SpineObject(path.c_str(), Vec2(_position.x, _position.y + 50.0f), _scale);
    m_skeletons.push_back(skeleton);
    // A key used again points to the newer skeleton; the older one stays in the list and is still
    // updated and drawn.
    m_keyMap[SpineUtil::HashName(_key)] = m_skeletons.size() - 1;
    if (_skinName != nullptr)
        skeleton->SetSkin(_skinName);
}

void SpineGroup::MarkLoaded()
{
    if (m_state == kLoaded)
        return;
    // The state changes before Update is called, because Update on an empty group returns without
    // posing anything.
    m_state = kLoaded;
    // Posed before its first draw.
    Update();
}

void SpineGroup::AddSkeleton(const std::string& _name, const std::string& _key, const Vec2& _position,
                             const char* _skinName, float _scale)
{
    if (m_state == kDestroyed)
        return;
    LoadSkeleton(_name, _key, _position, _skinName, _scale);
    MarkLoaded();
}

void SpineGroup::AddSkeletons(const std::vector<std::string>& _names, const std::vector<std::string>& _keys,
                              const Vec2* _positions, const float* _scales, int32_t _count)
{
    if (m_state == kDestroyed)
        return;
    // The four arrays run in parallel and must each hold at least _count elements.
    for (int32_t i = 0; i < _count; ++i)
        LoadSkeleton(_names[size_t(i)], _keys[size_t(i)], _positions[i], nullptr, _scales[i]);
    MarkLoaded();
}

SpineObject* SpineGroup::GetSkeleton(const std::string& _key) const
{
    const auto found = m_keyMap.find(SpineUtil::HashName(_key));
    return found != m_keyMap.end() ? m_skeletons[found->second] : nullptr;
}

void SpineGroup::RemoveSkeleton(const std::string& _key)
{
    const auto found = m_keyMap.find(SpineUtil::HashName(_key));
    if (found == m_keyMap.end())
        return;
    delete m_skeletons[found->second];
    // The place is kept as null rather than erased, so the places stored for other keys stay
    // right: removing place 0 of three leaves 1 and 2 valid.
    m_skeletons[found->second] = nullptr;
    m_keyMap.erase(found);
}

void SpineGroup::CleanUp()
{
    // Makes a second call harmless, such as the destructor's after an explicit CleanUp.
    if (m_state == kDestroyed)
        return;
    for (SpineObject* skeleton : m_skeletons)
        delete skeleton;
    m_skeletons.clear();
    m_keyMap.clear();
    m_state = kDestroyed;
}

bool SpineGroup::Update()
{
    if (m_state == kEmpty)
        return false;
    // The frame delta is in milliseconds and skeletons take seconds: 20 becomes 0.02.
    const float seconds = GetFrameDelta() / 1000.0f;
    // By index: a skeleton's callback may add to the list.
    for (size_t i = 0; i < m_skeletons.size(); ++i)
        if (m_skeletons[i] != nullptr)
            m_skeletons[i]->Update(seconds);
    return true;
}

void SpineGroup::Draw()
{
    if (m_state == kEmpty)
        return;
    const Mtx44& world = GetWorldTransform();
    for (SpineObject* skeleton : m_skeletons) {
        if (skeleton == nullptr)
            continue;
        // The skeleton's own alpha is passed back unchanged; only the node's draw alpha is new.
        skeleton->SetAlpha(skeleton->GetAlpha(), s_drawAlpha);
        skeleton->Draw(world);
    }
}

} // namespace Kelvane::Engine
