#pragma once
#include "engine/Core/Colour.h"
#include "engine/Core/Vector.h"
#include "engine/Particles/ParticleEffectDesc.h"
#include "engine/Particles/ParticleEffectSet.h"
#include "source/game/levelfile/BubbleBase.h"

#include <cstdint>
#include <string>

namespace Kelvane::Fizzgrove {

// The 24 particle effect descriptions of the game, read once from "effects/fx_*.itx"
// on first use, and the creators that decide each named effect's description,
// blending, colours and scale. Every creator returns its set unattached and scales
// it by the particle scale (half the asset scale). A missing or broken file leaves
// its description at the defaults and is logged: the effects it serves still run.
class ParticleEffectLibrary {
public:
    enum eDescription : int32_t {
        eFairy = 0,
        ePackBurstTrail = 1,
        eFairyDust = 2,
        eTrail = 3,
        eTrailFireLarge = 4,
        eTrailFireSmall = 5,
        eBubblePop = 6,
        eShatter = 7,
        eBucket = 8,
        eBucketSmoke = 9,
        eBucketSplash = 10,
        eBucketPollen = 11,
        eBucketFizz = 12,
        eShower = 13,
        eShowerSecondary = 14,
        eSmoke = 15,
        eCannonExplosion = 16,
        eExplosion = 17,
        eHeadBonk = 18,
        eWholeScreen = 19,
        eParrotsFlap = 20,
        eFireworkTrail = 21,
        eFireworkSprinkle = 22,
        eFlower = 23,
        eDescriptionCount = 24
    };

    // The trail types of CreateTrail.
    enum eTrailType : int32_t {
        eTrailRainbow = 1,
        eTrailFireball = 2,
        eTrailSuperFireball = 3,
        eTrailFireLargeType = 4,
        eTrailFireSmallType = 5
    };

    // The particle pictures of the shots' effects: the bursts of worn pieces (named by the
    // piece's flags), the burst where a shot touches the board and at a power shot's end,
    // and the glow of the fireballs' blast.
    static constexpr uint32_t kBurstPiece10000 = 0x62BD09C2;
    static constexpr uint32_t kBurstPiece8000 = 0x60F33A2D;
    static constexpr uint32_t kBurstPiece4000 = 0x9CB3174B;
    static constexpr uint32_t kBurstTouch = 0x3A1E6C55;
    static constexpr uint32_t kFireballBlast = 0x5D0F2B81;
    static constexpr uint32_t kSuperFireballBlast = 0x7E44A913;
    // The pop particle pictures, by the entry a kind and colour take, and the flower's.
    static constexpr uint32_t kPopTextures[9] = {0x853915B2, 0x6DA2258F, 0x99B2A8CD, 0xDEAA5250, 0x19E992E1,
                                                 0x2390E309, 0x13D00E0F, 0x70EEB3DE, 0x837B6787};
    static constexpr uint32_t kFlowerPopTexture = 0xB8DE4626;
    // The sparkle of a shot crossing an area cell, and the burst of a collected item
    // (kinds 19 and 67) leaving the board.
    static constexpr uint32_t kAreaCellSparkle = 0x5E11A001;
    static constexpr uint32_t kCollectedCascade = 0x5E11A002;
    // Every picture above: the bundle must hold each as a texture region.
    static constexpr uint32_t kEffectTextures[] = {
        kBurstPiece10000, kBurstPiece8000, kBurstPiece4000, kBurstTouch, kFireballBlast, kSuperFireballBlast,
        kPopTextures[0], kPopTextures[1], kPopTextures[2], kPopTextures[3], kPopTextures[4], kPopTextures[5],
        kPopTextures[6], kPopTextures[7], kPopTextures[8], kFlowerPopTexture, kAreaCellSparkle, kCollectedCascade};

    // Colours the creators give their particles.
    static constexpr Engine::Colour kDud{uint8_t(255), uint8_t(0), uint8_t(0), uint8_t(255)};
    static constexpr Engine::Colour kPurple{uint8_t(183), uint8_t(31), uint8_t(234), uint8_t(255)};
    static constexpr Engine::Colour kOrange{uint8_t(255), uint8_t(127), uint8_t(0), uint8_t(255)};
    static constexpr Engine::Colour kYellow{uint8_t(255), uint8_t(255), uint8_t(0), uint8_t(255)};
    static constexpr Engine::Colour kGreen{uint8_t(0), uint8_t(255), uint8_t(0), uint8_t(255)};
    static constexpr Engine::Colour kBlue{uint8_t(0), uint8_t(0), uint8_t(255), uint8_t(255)};

    // The process-wide library; the first call loads every file.
    static ParticleEffectLibrary* GetInstance();

    ParticleEffectLibrary() = default;
    // Reads every file once, in the order of the table but the explosion before the
    // cannon explosion; four effects then lose alpha mode whatever their files say.
    void Load();
    // The description of one file: the defaults, then the file's keys. False, with the
    // defaults kept and the file named in the log, when it is missing or not a JSON object.
    static bool ReadDescription(const std::string& _file, Engine::ParticleEffectDesc& _desc);

    const Engine::ParticleEffectDesc& GetDesc(int32_t _index) const { return m_descs[_index]; }
    bool IsLoaded() const { return m_loaded; }

    // Half the asset scale: 1 with the x2 art, 2 with the x4 art. The application sets
    // it at start-up; until then it follows the chosen asset scale.
    static void SetParticleScale(float _scale) { s_particleScale = _scale; }
    static float GetParticleScale();

    // The common creation of a named set: the position in whole pixels, direction
    // (0, -1), material blend kind 3 with the blend flag, else 1; scale = particle
    // scale x _scaleFactor.
    Engine::ParticleEffectSet* CreateSet(const char* _name, const Engine::Vec2& _position, int32_t _description,
                                         uint32_t _textureId, bool _blend, float _scaleFactor) const;

    Engine::ParticleEffectSet* CreateTrail(const Engine::Vec2& _position, uint32_t _textureId, int32_t _type) const;
    Engine::ParticleEffectSet* CreatePackBurstTrail(const Engine::Vec2& _position, uint32_t _textureId) const;
    Engine::ParticleEffectSet* CreateSmoke(const Engine::Vec2& _position, uint32_t _textureId, bool _blend,
                                           float _scale) const;
    Engine::ParticleEffectSet* CreateFlower(const Engine::Vec2& _position, uint32_t _textureId) const;
    // An "Explosion" set of description 17: the launcher's fireball glow, the board's blasts.
    Engine::ParticleEffectSet* CreateExplosion(const Engine::Vec2& _position, uint32_t _textureId, bool _blend) const;

    // The pop particle texture of a bubble: 0xB8DE4626 for the flower, else the
    // table entry its kind and colour take.
    static uint32_t GetPopTextureId(const BubbleBase::BubbleType& _type);

    // The file of each description, in index order.
    static const char* const kFiles[eDescriptionCount];

private:
    static float s_particleScale;

    bool m_loaded = false;
    Engine::ParticleEffectDesc m_descs[eDescriptionCount];
};

// A "Shatter" set of description 7; a spread of 0 or more replaces the spawn angles
// with -spread to +spread, a negative one keeps the file's.
Engine::ParticleEffectSet* CreateShatterEffect(const ParticleEffectLibrary* _library, const Engine::Vec2& _position,
                                               uint32_t _textureId, bool _blend, float _spread, float _scale);
// A "Fairy" set of description 0, blend flag set.
Engine::ParticleEffectSet* CreateFairyEffect(const ParticleEffectLibrary* _library, const Engine::Vec2& _position,
                                             uint32_t _textureId);
// The bubble puff: a "Pop" set of description 6, blend flag clear.
Engine::ParticleEffectSet* CreatePopEffect(const ParticleEffectLibrary* _library, const Engine::Vec2& _position,
                                           uint32_t _textureId, float _scale);

// A position in whole pixels, rounded, as particle sets take it.
Engine::ParticleEffectSet::Point16 ToParticlePoint(const Engine::Vec2& _position);

} // namespace Kelvane::Fizzgrove
