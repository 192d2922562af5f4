/*
 * Describes a small skeleton in source form, writes it out as atlas and binary files in the
 * TestHost's memory, and loads it back through the runtime. Tests therefore exercise the writers
 * and the readers together. The files must be installed before a LoadedSkeleton of that name is
 * made, because its constructor reads them at once.
 */
#include "platform/skeletal/tests/TestSkeleton.h"

#include "platform/skeletal/Skeletal.h"
#include "platform/skeletal/tests/TestHost.h"
#include "tools/skeletal/SkeletalWriter.h"

#include <string>

namespace skeletal::test {

using namespace skeletal::tools;

namespace {

// Values not given are zero, so Key(1, {90}) holds {90, 0, 0, 0}.
KeySource Key(float _time, std::array<float, 4> _values, bool _stepped = false)
{
    KeySource key;
    key.time = _time;
    key.values = _values;
    key.stepped = _stepped;
    return key;
}

KeySource AttachmentKey(float _time, const char* _name)
{
    KeySource key;
    key.time = _time;
    key.attachment = _name;
    return key;
}

// The type is left at the source's default; the mesh in HeroSource sets its own.
AttachmentSource Region(int _slot, const char* _name, const char* _region, float _width, float _height)
{
    AttachmentSource attachment;
    attachment.slot = _slot;
    attachment.name = _name;
    attachment.region = _region;
    attachment.width = _width;
    attachment.height = _height;
    return attachment;
}

} // namespace

SkeletonSource HeroSource()
{
    SkeletonSource hero;
    hero.name = "hero";
    hero.atlas.pages = {{"hero.png", 128, 64, {{"body", 0, 0, 64, 32}, {"arm", 64, 0, 32, 32}, {"hat", 96, 32, 32, 16}}}};
    // Parents are given by index and come before their children. With upper turned 90 degrees at
    // (10, 0), lower's offset (20, 0) points along y and puts it at (10, 20) in the setup pose.
    hero.bones = {{"root", -1, 0, 0, 0, 1, 1}, {"upper", 0, 10, 0, 90, 1, 1}, {"lower", 1, 20, 0, 0, 2, 1}};
    hero.slots = {{"body", 0, {255, 255, 255, 255}, 0, "body"},
                  {"arm", 2, {255, 255, 255, 255}, 1, "arm"},
                  {"hat", 1, {255, 255, 255, 128}, 0, ""}};

    AttachmentSource arm;
    arm.slot = 1;
    arm.name = "arm";
    arm.type = format::kMeshAttachment;
    arm.region = "arm";
    // A 10 by 5 quad whose two triangles share the diagonal from corner 0 to corner 2. The v
    // coordinate runs downwards: the corner at (0, 0) has v = 1.
    arm.vertices = {0, 0, 10, 0, 10, 5, 0, 5};
    arm.uvs = {0, 1, 1, 1, 1, 0, 0, 0};
    arm.triangles = {0, 1, 2, 0, 2, 3};
    // The red skin holds just a wider hat, 64 against 32; for the other slots the runtime falls
    // back to the default skin.
    hero.skins = {{"default", {Region(0, "body", "body", 64, 32), arm, Region(2, "hat", "hat", 32, 16)}},
                  {"red", {Region(2, "hat", "hat", 64, 16)}}};

    // The number after the timeline type is a bone index for rotate, translate and scale, and a
    // slot index for colour and attachment. In walk, the stepped first translate key holds (0, 0)
    // until 0.5 s and then jumps to (10, 0), while the rotation at that time is halfway, at 45.
    hero.animations = {
        {"walk",
         1.0f,
         {{format::kRotateTimeline, 1, {Key(0, {0}), Key(1, {90})}},
          {format::kTranslateTimeline, 2, {Key(0, {0, 0}, true), Key(0.5f, {10, 0}), Key(1, {0, 0})}},
          {format::kColourTimeline, 0, {Key(0, {255, 255, 255, 255}), Key(1, {255, 0, 0, 255})}},
          {format::kAttachmentTimeline, 2, {AttachmentKey(0, ""), AttachmentKey(0.5f, "hat")}}}},
        {"rotate",
         0.5f,
         {{format::kRotateTimeline, 0, {Key(0, {0}), Key(0.5f, {180})}},
          {format::kRotateTimeline, 1, {Key(0, {0})}}}},
        {"idle", 2.0f, {{format::kScaleTimeline, 2, {Key(0, {1, 1}), Key(2, {3, 1})}}}},
    };
    return hero;
}

void InstallFiles(const SkeletonSource& _source)
{
    TestHost& host = TestHost::Get();
    host.files["spine_assets/" + _source.name + ".atlas"] = WriteAtlas(_source.atlas);
    host.files["spine_assets/" + _source.name + ".skel"] = WriteSkel(_source);
}

const char* InstallHero()
{
    TestHost::Get().Reset();
    InstallFiles(HeroSource());
    return "hero";
}

// The atlas comes first because the reader looks up the attachments' regions in it. If the data
// cannot be read, skeleton stays null.
LoadedSkeleton::LoadedSkeleton(const char* _name, float _scale)
{
    const std::string path = std::string("spine_assets/") + _name;
    atlas = spAtlas_createFromFile((path + ".atlas").c_str(), nullptr);
    spSkeletonBinary* binary = spSkeletonBinary_create(atlas);
    binary->scale = _scale;
    data = spSkeletonBinary_readSkeletonDataFile(binary, (path + ".skel").c_str());
    spSkeletonBinary_dispose(binary);
    skeleton = data ? spSkeleton_create(data) : nullptr;
}

LoadedSkeleton::~LoadedSkeleton()
{
    // Users go before what they use: the skeleton points into its data, and the data's attachments
    // refer to atlas regions.
    spSkeleton_dispose(skeleton);
    spSkeletonData_dispose(data);
    spAtlas_dispose(atlas);
}

} // namespace skeletal::test
