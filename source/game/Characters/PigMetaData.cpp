/*
 * Reads a pig pack's skins and animation numbers from JSON and keeps the result for the life of
 * the process. GetOrLoad checks the cache, then the pack name, and only then lets ReadMetaData
 * touch the disk. Whatever comes back is stored, null included, so a pack that failed is neither
 * read nor logged again for the same key.
 */
#include "source/game/Characters/PigMetaData.h"

#include "engine/Core/Log.h"
#include "engine/IO/FileUtils.h"
#include "source/game/Characters/AnimationNames.h"

#include <json/value.h>

namespace Kelvane::Fizzgrove {

namespace {

void LogProblem(const std::string& _what)
{
    Engine::LogError(_what.c_str());
}

// The metadata of the file, or null with the problem logged.
std::unique_ptr<PigMetaData> ReadMetaData(const std::string& _path)
{
    Json::Value root;
    if (!Engine::FileUtils::LoadJsonFile(_path, root)) {
        LogProblem("pig metadata " + _path + " is missing or not JSON");
        return nullptr;
    }
    const Json::Value& skins = root["skins"];
    const Json::Value& animations = root["animations"];
    if (!root.isObject() || !skins.isArray() || !animations.isArray()) {
        LogProblem("pig metadata " + _path + " lacks its \"skins\" or \"animations\" list");
        return nullptr;
    }
    auto data = std::make_unique<PigMetaData>();
    // Skins keep their file order because the skeleton factory picks them by position. One entry
    // that is not a string rejects the whole file, whereas an unknown animation is only passed
    // over.
    for (const Json::Value& skin : skins) {
        if (!skin.isString()) {
            LogProblem("pig metadata " + _path + " has a skin that is not a name");
            return nullptr;
        }
        data->skins.push_back(skin.asString());
    }
    // The stored number is the position in the file, counting skipped entries: eAnimation_Idle, an
    // unknown name, then eAnimation_SpitBubble gives 0 to 0 and 13 to 2. When a name appears
    // twice, emplace keeps the first position.
    for (Json::ArrayIndex index = 0; index < animations.size(); ++index) {
        const Json::Value& name = animations[index];
        const int32_t value = name.isString() ? FindAnimationByName(name.asCString()) : -1;
        // Animations the game does not name are the skeleton's own; they keep their place.
        if (value >= 0)
            data->animations.emplace(value, int32_t(index));
    }
    return data;
}

} // namespace

bool IsPlainPackName(const std::string& _name)
{
    if (_name.empty())
        return false;
    for (const char c : _name) {
        // Neither '/' nor '.' passes, so a name cannot lead out of the spine_assets folder.
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
        if (!plain)
            return false;
    }
    return true;
}

PigMetaDataContainer& PigMetaDataContainer::GetInstance()
{
    static PigMetaDataContainer s_container;
    return s_container;
}

const PigMetaData* PigMetaDataContainer::GetOrLoad(const std::string& _packName, bool _skeletal, bool _rotation)
{
    // The flags are part of the key but not of the path, so a pack asked for with other flags is
    // read again and held separately.
    const Key key{_packName, _skeletal, _rotation};
    const auto found = m_loaded.find(key);
    if (found != m_loaded.end())
        return found->second.get();
    std::unique_ptr<PigMetaData> data;
    if (IsPlainPackName(_packName))
        data = ReadMetaData("spine_assets/" + _packName + ".pig.json");
    else
        LogProblem("pig pack name \"" + _packName + "\" is not a plain name; no metadata is read");
    // Nothing is erased from the map, so the returned pointer stays good as long as the container
    // does.
    return m_loaded.emplace(key, std::move(data)).first->second.get();
}

} // namespace Kelvane::Fizzgrove
