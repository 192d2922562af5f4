/*
 * Tries the same bytes as a skeletal atlas and as a binary skeleton. The skeleton is read against
 * an atlas made from the built-in seed, so its region names have something to match. What loads is
 * animated step by step, and Pose computes and reads the world vertices after each step. The seed
 * description is parsed once and serves both that atlas and the two starting inputs.
 */
#include "platform/skeletal/Skeletal.h"
#include "tools/fuzz/FuzzTargets.h"
#include "tools/fuzz/Scratch.h"
#include "tools/skeletal/JsonSource.h"
#include "tools/skeletal/SkeletalWriter.h"

#include <memory>
#include <string>

namespace Kelvane::Tools {

namespace {

// The body slot carries a region and the arm slot a mesh, so the seed reaches both branches of
// Pose. The mesh has four x, y corners, eight floats in all, and its two triangles use indices 0
// to 3.
const char* kSeedJson = R"({
  "name": "seed",
  "atlas": [{"file": "seed.png", "width": 128, "height": 64, "regions": [
    {"name": "body", "x": 0, "y": 0, "width": 64, "height": 32},
    {"name": "arm", "x": 64, "y": 0, "width": 32, "height": 32}]}],
  "bones": [{"name": "root"}, {"name": "upper", "parent": "root", "x": 10, "rotation": 90},
            {"name": "lower", "parent": "upper", "x": 20, "scaleX": 2}],
  "slots": [{"name": "body", "bone": "root", "attachment": "body"},
            {"name": "arm", "bone": "lower", "blend": "additive", "attachment": "arm"}],
  "skins": [{"name": "default", "attachments": [
      {"slot": "body", "name": "body", "width": 64, "height": 32},
      {"slot": "arm", "name": "arm", "type": "mesh", "vertices": [0, 0, 10, 0, 10, 5, 0, 5],
       "uvs": [0, 1, 1, 1, 1, 0, 0, 0], "triangles": [0, 1, 2, 0, 2, 3]}]}],
  "animations": [
    {"name": "walk", "duration": 1, "timelines": [
      {"kind": "rotate", "bone": "upper", "keys": [{"time": 0, "value": 0}, {"time": 1, "value": 90}]}]},
    {"name": "idle", "duration": 2, "timelines": [
      {"kind": "scale", "bone": "lower", "keys": [{"time": 0, "x": 1, "y": 1}, {"time": 2, "x": 3, "y": 1}]}]}]
})";

const skeletal::tools::SkeletonSource& SeedSource()
{
    // A function-local static, so the JSON is parsed on first use and later callers share the
    // result.
    static const skeletal::tools::SkeletonSource s_source = [] {
        skeletal::tools::SkeletonSource source;
        std::string error;
        skeletal::tools::ReadJsonSource(kSeedJson, source, error);
        return source;
    }();
    return s_source;
}

// Poses every slot as the engine's draw does, reading every vertex it names.
void Pose(spSkeleton* _skeleton)
{
    // Must come before the vertices are computed, as they are placed by the bones' world
    // transforms.
    spSkeleton_updateWorldTransform(_skeleton);
    for (const spSlot* slot : _skeleton->drawOrder) {
        const spAttachment* attachment = slot->attachment;
        if (attachment == nullptr)
            continue;
        if (attachment->type == SP_ATTACHMENT_REGION) {
            // Four corners of x and y, written from offset 0 with a stride of 2.
            float corners[8];
            spRegionAttachment_computeWorldVertices(static_cast<const spRegionAttachment*>(attachment), slot->bone,
                                                    corners, 0, 2);
        } else if (attachment->type == SP_ATTACHMENT_MESH) {
            const auto* mesh = static_cast<const spMeshAttachment*>(attachment);
            const size_t floats = mesh->vertices.size();
            // The extra float means that even a mesh without vertices gets a buffer with an
            // element in it.
            std::unique_ptr<float[]> world(new float[floats + 1]);
            spVertexAttachment_computeWorldVertices(mesh, slot, 0, int(floats), world.get(), 0, 2);
            // Volatile keeps the compiler from dropping the reads, whose sum is otherwise unused.
            volatile float sum = 0.0f;
            // Index k names the pair at 2k and 2k + 1: the seed's index 3 reads floats 6 and 7 of
            // its eight. The buffer access is unchecked and relies on indices that fit the vertex
            // list, while at() throws for a uv past the end.
            for (const uint16_t k : mesh->triangles)
                sum = sum + world[2 * size_t(k)] + world[2 * size_t(k) + 1] + mesh->uvs.at(2 * size_t(k) + 1);
        }
    }
}

void Animate(spSkeletonData* _data)
{
    spSkeleton* skeleton = spSkeleton_create(_data);
    spAnimationStateData* mixes = spAnimationStateData_create(_data);
    spAnimationState* state = spAnimationState_create(mixes);
    // Once in the setup pose, before an animation has moved anything.
    Pose(skeleton);
    // Taken by reference because the state is given the animation's address, and a loop copy would
    // be gone after its turn.
    for (spAnimation& animation : _data->animations) {
        spAnimationState_setAnimation(state, 0, &animation, true);
        // The steps add up to 0, 0.1, 0.8 and 3.3 seconds, so the seed's one-second walk is seen
        // at its start, midway and after looping.
        for (float dt : {0.0f, 0.1f, 0.7f, 2.5f}) {
            spAnimationState_update(state, dt);
            spAnimationState_apply(state, skeleton);
            Pose(skeleton);
        }
    }
    for (const std::unique_ptr<spSkin>& skin : _data->skins)
        spSkeleton_setSkinByName(skeleton, skin->name.c_str());
    // The state goes before the mix data it was created with.
    spAnimationState_dispose(state);
    spAnimationStateData_dispose(mixes);
    spSkeleton_dispose(skeleton);
}

} // namespace

int FuzzSkeleton(const uint8_t* _data, size_t _size)
{
    // Files go through the engine's own skeletal hooks; pages find no picture and stay untextured.
    const std::string fuzzAtlas = PutScratchFile("skeleton/fuzz.atlas", _data, _size);
    // Null means the bytes were refused as an atlas, and there is then nothing to dispose.
    if (spAtlas* atlas = spAtlas_createFromFile(fuzzAtlas.c_str(), nullptr))
        spAtlas_dispose(atlas);

    const std::string seedText = skeletal::tools::WriteAtlas(SeedSource().atlas);
    const std::string seedAtlas =
        PutScratchFile("skeleton/seed.atlas", reinterpret_cast<const uint8_t*>(seedText.data()), seedText.size());
    const std::string fuzzSkel = PutScratchFile("skeleton/fuzz.skel", _data, _size);
    spAtlas* atlas = spAtlas_createFromFile(seedAtlas.c_str(), nullptr);
    spSkeletonBinary* binary = spSkeletonBinary_create(atlas);
    if (spSkeletonData* data = spSkeletonBinary_readSkeletonDataFile(binary, fuzzSkel.c_str())) {
        Animate(data);
        spSkeletonData_dispose(data);
    }
    // The skeleton data is already gone by now. The reader follows and the atlas comes last, the
    // reverse of the order in which each was made from the one before.
    spSkeletonBinary_dispose(binary);
    spAtlas_dispose(atlas);
    return 0;
}

std::vector<std::vector<uint8_t>> SkeletonSeeds()
{
    // One seed for each format. Since the target tries both readers on an input, each seed is
    // valid for one and malformed for the other.
    const std::string atlas = skeletal::tools::WriteAtlas(SeedSource().atlas);
    const std::string skel = skeletal::tools::WriteSkel(SeedSource());
    return {std::vector<uint8_t>(atlas.begin(), atlas.end()), std::vector<uint8_t>(skel.begin(), skel.end())};
}

} // namespace Kelvane::Tools
