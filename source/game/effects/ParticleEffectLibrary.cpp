/*
 * Builds the game's particle sets from a table of descriptions read from JSON files. GetInstance
 * creates the library and runs Load before handing it out, so its callers find the descriptions
 * filled. The named creators choose a description index, a blend flag and a scale, and pass them
 * to CreateSet, which adds the particle scale and rounds the position. CreateTrail and
 * CreateShatterEffect then adjust the set they got back, before the caller attaches it.
 */
#include "source/game/effects/ParticleEffectLibrary.h"

#include "engine/Core/Log.h"
#include "engine/IO/FileUtils.h"
#include "engine/Serialisation/AssetManager.h"

#include <json/value.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

namespace Kelvane::Fizzgrove {

using Engine::ParticleEffectSet;
using Engine::Vec2;

namespace {

// The bubble kind whose pop picture lies outside kPopTextures.
constexpr int32_t kFlowerKind = 51;
// The explosion reads before the cannon explosion.
constexpr int32_t kLoadOrder[ParticleEffectLibrary::eDescriptionCount] = {0,  1,  2,  3,  4,  5,  6,  7,
                                                                          8,  9,  10, 11, 12, 13, 14, 15,
                                                                          17, 16, 18, 19, 20, 21, 22, 23};
// These draw without alpha mode whatever their files say.
constexpr int32_t kAlphaModeOff[] = {ParticleEffectLibrary::eTrailFireLarge, ParticleEffectLibrary::eShatter,
                                     ParticleEffectLibrary::eShower, ParticleEffectLibrary::eShowerSecondary};

// What sets one trail type apart. Only the first colourCount entries of colours are used, and the
// array has room for five.
struct TrailStyle {
    const char* name;
    int32_t description;
    bool blend;
    float scale;
    uint32_t colourCount;
    Engine::Colour colours[5];
};

// The type is the row number, so the rows must stay in the order of eTrailType, with the plain
// trail in row 0. A type outside 1 to 5, such as 0 or 9, gets the plain trail.
const TrailStyle& GetTrailStyle(int32_t _type)
{
    using L = ParticleEffectLibrary;
    static const TrailStyle s_styles[] = {
        {"Trail", L::eTrail, true, 1.0f, 0, {}},
        {"TrailRainbow", L::eTrail, true, 1.0f, 5, {L::kDud, L::kYellow, L::kGreen, L::kBlue, L::kPurple}},
        {"TrailFireball", L::eTrail, true, 1.0f, 3, {L::kDud, L::kOrange, L::kYellow}},
        {"TailSuperFireball", L::eTrailFireLarge, true, 2.0f, 3, {L::kDud, L::kOrange, L::kYellow}},
        {"TrailFireLarge", L::eTrailFireLarge, false, 1.0f, 0, {}},
        {"TrailFireSmall", L::eTrailFireSmall, true, 1.0f, 0, {}},
    };
    return _type >= 1 && _type <= 5 ? s_styles[_type] : s_styles[0];
}

} // namespace

// The position in this list is the eDescription value, so a new file needs its enum entry at the
// same place and an entry in kLoadOrder.
const char* const ParticleEffectLibrary::kFiles[eDescriptionCount] = {
    "effects/fx_fairy.itx",          "effects/fx_packBurstTrail.itx",  "effects/fx_fairy_dust.itx",
    "effects/fx_trail.itx",          "effects/fx_trailFireLarge.itx",  "effects/fx_trailFireSmall.itx",
    "effects/fx_bubble_pop.itx",     "effects/fx_shatter.itx",         "effects/fx_bucket.itx",
    "effects/fx_bucket_smoke.itx",   "effects/fx_bucket_splash.itx",   "effects/fx_bucket_pollen.itx",
    "effects/fx_bucketFizz.itx",     "effects/fx_shower.itx",          "effects/fx_showerSecondary.itx",
    "effects/fx_smoke.itx",          "effects/fx_cannonExplosion.itx", "effects/fx_explosion.itx",
    "effects/fx_head_bonk.itx",      "effects/fx_whole_screen.itx",    "effects/fx_parrots_flap.itx",
    "effects/fx_fw_trail.itx",       "effects/fx_fw_sprinkle.itx",     "effects/fx_flower.itx",
};

// Zero stands for "not set" and makes GetParticleScale work from the asset scale.
float ParticleEffectLibrary::s_particleScale = 0.0f;

ParticleEffectLibrary* ParticleEffectLibrary::GetInstance()
{
    // The static is initialised once, on the first call. It holds a plain pointer, so no
    // destructor runs for the library at program exit.
    static ParticleEffectLibrary* s_library = [] {
        auto* library = new ParticleEffectLibrary();
        library->Load();
        return library;
    }();
    return s_library;
}

float ParticleEffectLibrary::GetParticleScale()
{
    // Worked out anew on each call while unset: an asset scale of 4 gives 2.
    return s_particleScale > 0.0f ? s_particleScale : float(Engine::AssetManager::GetAssetScale()) * 0.5f;
}

bool ParticleEffectLibrary::ReadDescription(const std::string& _file, Engine::ParticleEffectDesc& _desc)
{
    // Resetting first means a failed read leaves pure defaults and a reused description keeps no
    // keys from an earlier file.
    _desc = Engine::ParticleEffectDesc();
    Json::Value root;
    if (!Engine::FileUtils::LoadJsonFile(_file, root) || !root.isObject()) {
        Engine::LogError(("particle effect file " + _file
                          + " is missing, not JSON or not an object; its effects use the default description")
                             .c_str());
        return false;
    }
    _desc.Read(root);
    return true;
}

void ParticleEffectLibrary::Load()
{
    if (m_loaded)
        return;
    for (const int32_t index : kLoadOrder)
        ReadDescription(kFiles[index], m_descs[index]);
    // Has to follow the reads, because ReadDescription overwrites the whole description, this flag
    // included.
    for (const int32_t index : kAlphaModeOff)
        m_descs[index].additive = false;
    // Set even if some files failed, so a later call does not try them again.
    m_loaded = true;
}

ParticleEffectSet* ParticleEffectLibrary::CreateSet(const char* _name, const Vec2& _position, int32_t _description,
                                                    uint32_t _textureId, bool _blend, float _scaleFactor) const
{
    // _description indexes the table directly and must lie from 0 to 23. The two scales multiply:
    // a particle scale of 2 and the super fireball's factor of 2 give 4.
    return new ParticleEffectSet(_name, ToParticlePoint(_position), m_descs[_description], _textureId, _blend,
                                 Vec2(0.0f, -1.0f), GetParticleScale() * _scaleFactor);
}

ParticleEffectSet* ParticleEffectLibrary::CreateTrail(const Vec2& _position, uint32_t _textureId, int32_t _type) const
{
    const TrailStyle& style = GetTrailStyle(_type);
    ParticleEffectSet* set = CreateSet(style.name, _position, style.description, _textureId, style.blend, style.scale);
    // A colour count of 0 adds none, as for the plain trail.
    for (uint32_t i = 0; i < style.colourCount; ++i)
        set->AddColour(style.colours[i]);
    return set;
}

ParticleEffectSet* ParticleEffectLibrary::CreatePackBurstTrail(const Vec2& _position, uint32_t _textureId) const
{
    return CreateSet("PackBurstTrail", _position, ePackBurstTrail, _textureId, true, 1.0f);
}

ParticleEffectSet* ParticleEffectLibrary::CreateSmoke(const Vec2& _position, uint32_t _textureId, bool _blend,
                                                      float _scale) const
{
    return CreateSet("Smoke", _position, eSmoke, _textureId, _blend, _scale);
}

ParticleEffectSet* ParticleEffectLibrary::CreateFlower(const Vec2& _position, uint32_t _textureId) const
{
    return CreateSet("Flower", _position, eFlower, _textureId, true, 1.0f);
}

ParticleEffectSet* ParticleEffectLibrary::CreateExplosion(const Vec2& _position, uint32_t _textureId, bool _blend) const
{
    return CreateSet("Explosion", _position, eExplosion, _textureId, _blend, 1.0f);
}

uint32_t ParticleEffectLibrary::GetPopTextureId(const BubbleBase::BubbleType& _type)
{
    // Tested first because the flower's picture is not in the table that GetColourForKind picks
    // from.
    if (_type.kind == kFlowerKind)
        return kFlowerPopTexture;
    return BubbleBase::GetColourForKind(_type, kPopTextures);
}

ParticleEffectSet* CreateShatterEffect(const ParticleEffectLibrary* _library, const Vec2& _position,
                                       uint32_t _textureId, bool _blend, float _spread, float _scale)
{
    ParticleEffectSet* set =
        _library->CreateSet("Shatter", _position, ParticleEffectLibrary::eShatter, _textureId, _blend, _scale);
    // A spread of 0.5 gives angles from -0.5 to 0.5, and 0 narrows them to the single angle 0.
    // With -1 the description's own range stays.
    if (_spread >= 0.0f) {
        set->m_desc.spawnSpeedAngleMax = _spread;
        set->m_desc.spawnSpeedAngleMin = -_spread;
    }
    return set;
}

ParticleEffectSet* CreateFairyEffect(const ParticleEffectLibrary* _library, const Vec2& _position, uint32_t _textureId)
{
    return _library->CreateSet("Fairy", _position, ParticleEffectLibrary::eFairy, _textureId, true, 1.0f);
}

ParticleEffectSet* CreatePopEffect(const ParticleEffectLibrary* _library, const Vec2& _position, uint32_t _textureId,
                                   float _scale)
{
    return _library->CreateSet("Pop", _position, ParticleEffectLibrary::eBubblePop, _textureId, false, _scale);
}

ParticleEffectSet::Point16 ToParticlePoint(const Vec2& _position)
{
    // Halves round away from zero, so 2.5 becomes 3 and -2.5 becomes -3. The clamp comes before
    // the cast because a 16-bit value can't hold every result: 40000 ends as 32767.
    const auto whole = [](float _v) { return int16_t(std::clamp<long>(std::lround(_v), INT16_MIN, INT16_MAX)); };
    return {whole(_position.x), whole(_position.y)};
}

} // namespace Kelvane::Fizzgrove
