/*
 * Builds skeleton groups for the classes that draw themselves with Spine. SpineGroupFactoryMethod
 * identifies the requester, by name for the peeplet bubbles and by class pointer for birds and
 * pigs, and passes a new group to the matching recipe. The variant matters only to the single
 * peeplet, where it is a random seed, and to the pig, where it is the pig kind. Pigs also depend
 * on the active pig pack and on cached metadata, so a pig group can come back empty.
 */
#include "source/game/Characters/SpineObjectFactory.h"

#include "engine/Core/Assert.h"
#include "engine/Core/Log.h"
#include "engine/Core/Random.h"
#include "engine/Spine/SpineGroup.h"
#include "engine/Spine/SpineObject.h"
#include "source/game/Characters/AnimationNames.h"
#include "source/game/Characters/BirdViews.h"
#include "source/game/Characters/PiggyAnimationManager.h"
#include "source/game/Characters/PigMetaData.h"
#include "source/game/Characters/PigPack.h"

#include <limits>
#include <span>
#include <utility>
#include <string>

namespace Kelvane::Fizzgrove {

namespace {

constexpr float kPeepletScale = 0.28f;
constexpr float kBirdScale = 1.0f;
constexpr float kPigScale = 0.17f;
// A looping animation plays on as long as the group lives.
constexpr int kPlaysForever = std::numeric_limits<int>::max();

// The colour is the last part of the skeleton's asset name, so it must match the asset's spelling.
struct PlacedSkeleton {
    const char* colour;
    Engine::Vec2 offset;
};

const PlacedSkeleton kSevenPeeplets[] = {
    {"Turq", {-2.0f, 0.0f}},  {"Pink", {1.0f, -2.0f}}, {"Blue", {-1.0f, 2.0f}}, {"Purple", {-1.0f, -2.0f}},
    {"Green", {2.0f, 0.0f}},  {"Fawn", {1.0f, 2.0f}},  {"Yellow", {0.0f, 0.0f}}, {"Bubble", {0.0f, 0.0f}},
};
const PlacedSkeleton kThreePeeplets[] = {
    {"Green", {2.0f, -2.0f}}, {"Pink", {0.0f, 2.0f}}, {"Blue", {-2.0f, -2.0f}}, {"Bubble", {0.0f, 0.0f}},
};
constexpr const char* kPeepletSkins[] = {"Green", "Peach", "Pink"};
// Skin positions of the pig kinds 1 to 7 while the active pig pack is on.
constexpr int32_t kPackPigSkins[] = {3, 6, 0, 0, 0, 3, 6};

// Size "03" and colour "Pink" load "Peeplet_03/Peeplet_03_Pink" under the name "Peeplet_03_Pink",
// which is the name GetSkeleton needs later.
void AddPeeplets(Engine::SpineGroup& _group, const char* _size, std::span<const PlacedSkeleton> _skeletons)
{
    for (const PlacedSkeleton& skeleton : _skeletons) {
        const std::string key = std::string("Peeplet_") + _size + "_" + skeleton.colour;
        _group.AddSkeleton(std::string("Peeplet_") + _size + "/" + key, key, skeleton.offset, nullptr, kPeepletScale);
    }
}

void BuildSinglePeeplet(Engine::SpineGroup& _group, int32_t _variant)
{
    // A generator of its own makes the look depend on the variant alone and leaves the game's
    // shared random sequence untouched.
    Engine::RandomGenerator generator(_variant);
    _group.AddSkeleton("Peeplet_01/Peeplet_01_Bubble", "Peeplet_01_Bubble", Engine::Vec2(0.0f, 0.0f), nullptr,
                       kPeepletScale);
    const bool side = Engine::RandomRange(generator, 0, 1) == 1;
    // The side view has no skin choice and draws no second number. The range 0 to 2 spans
    // kPeepletSkins and must change along with it.
    const char* skin = side ? nullptr : kPeepletSkins[Engine::RandomRange(generator, 0, 2)];
    // Both views go by the name "Peeplet_01", so code that looks the skeleton up need not know
    // which one was drawn.
    _group.AddSkeleton(side ? "Peeplet_01/Peeplet_01_Side" : "Peeplet_01/Peeplet_01", "Peeplet_01",
                       Engine::Vec2(0.0f, 0.0f), skin, kPeepletScale);
}

// Kinds 8, 9 and 10 give positions 0, 3 and 6 whether or not the pack is on. With the pack on,
// kind 2 gives 6 and kind 5 gives 0; everything else gets 0.
int32_t PigSkinPosition(int32_t _kind)
{
    if (_kind >= 8 && _kind <= 10)
        return 3 * _kind - 24;
    if (GetActivePigPack().enabled && _kind >= 1 && _kind <= 7)
        return kPackPigSkins[_kind - 1];
    return 0;
}

// Without metadata the group stays empty, and GetOrLoad has already logged why. With it, the pack
// name serves as both the asset and the skeleton's name in the group.
void BuildPig(Engine::SpineGroup& _group, int32_t _kind)
{
    const std::string name = GetPigPackName(_kind);
    // Within this function the flag only selects the metadata cache entry.
    const bool rotation = _kind == 5 || _kind == 6 || _kind == 7 || _kind == 11;
    const PigMetaData* metadata = PigMetaDataContainer::GetInstance().GetOrLoad(name, true, rotation);
    if (metadata == nullptr)
        return;
    const size_t skin = size_t(PigSkinPosition(_kind));
    // A pack with fewer skins than the position asks for gets a null skin instead of a read past
    // the end. The name passed otherwise belongs to the cached metadata.
    _group.AddSkeleton(name, name, Engine::Vec2(0.0f, 0.0f), skin < metadata->skins.size() ? metadata->skins[skin].c_str() : nullptr,
                       kPigScale);
    const auto idle = metadata->animations.find(eAnimation_Idle);
    if (idle == metadata->animations.end()) {
        Engine::LogError(("pig pack " + name + " names no eAnimation_Idle animation; the pig stands still").c_str());
        return;
    }
    // The map turns the game's eAnimation_Idle value into the skeleton's own animation number,
    // which can differ from pack to pack.
    if (Engine::SpineObject* skeleton = _group.GetSkeleton(name))
        skeleton->PlayAnimationAdditive(idle->second, kPlaysForever, nullptr);
}

} // namespace

// The comparison is by exact class, so a class derived from one of these views finds nothing and
// needs its own row.
const char* FindBirdSkeleton(const Engine::Class* _requester)
{
    const std::pair<const Engine::Class*, const char*> birds[] = {
        {KarroView::StaticClass(), "Karro/Karro"},   {ThudoView::StaticClass(), "Thudo/Thudo"},
        {FlitzView::StaticClass(), "Flitz/Flitz"},   {QuillaView::StaticClass(), "Quilla/Quilla"},
        {OveliaView::StaticClass(), "Ovelia/Ovelia"},
    };
    for (const auto& [view, skeleton] : birds) {
        if (_requester == view)
            return skeleton;
    }
    return nullptr;
}

namespace {

// The peeplet bubbles are board actors that build on this library: known by name.
bool IsRequester(const Engine::Class* _requester, const char* _name)
{
    return _requester->GetName() == _name;
}

} // namespace

Engine::SpineGroup* SpineGroupFactoryMethod(const Engine::Class* _requester, int32_t _variant)
{
    auto* group = new Engine::SpineGroup();
    if (IsRequester(_requester, "Peeplet7Bubble")) {
        AddPeeplets(*group, "07", kSevenPeeplets);
        // The look-up name must match what AddPeeplets composes from "07" and "Blue"; the scale
        // set here replaces the one shared by the other peeplets.
        if (Engine::SpineObject* blue = group->GetSkeleton("Peeplet_07_Blue"))
            blue->SetScale(1.0f);
    } else if (IsRequester(_requester, "Peeplet3Bubble")) {
        AddPeeplets(*group, "03", kThreePeeplets);
    } else if (IsRequester(_requester, "PeepletBubble")) {
        BuildSinglePeeplet(*group, _variant);
    } else if (const char* bird = FindBirdSkeleton(_requester)) {
        group->AddSkeleton(bird, bird, Engine::Vec2(0.0f, 0.0f), nullptr, kBirdScale);
    } else if (_requester == PiggyAnimationManager::StaticClass()) {
        BuildPig(*group, _variant);
    } else {
        // Where the assertion does not halt the program, the caller still receives a group, with
        // no skeletons in it.
        KELVANE_ASSERT(false, "game/Characters/SpineObjectFactory");
    }
    return group;
}

} // namespace Kelvane::Fizzgrove
