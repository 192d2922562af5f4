#include "tools/bundle/BundleBaker.h"

#include "tools/art/SvgArt.h"
#include "tools/bundle/RowTemplates.h"
#include "tools/content/AtlasPacker.h"
#include "tools/content/ContentIds.h"
#include "tools/content/PackWriter.h"
#include "tools/content/TextureBlobs.h"
#include "tools/skeletal/JsonSource.h"
#include "tools/skeletal/SkeletalWriter.h"
#include "tools/timeline/TimelineJson.h"
#include "tools/timeline/TimelineWriter.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace Kelvane::Tools {

namespace {

// These name the output variants. Scale 2 draws one pixel for each layout pixel and scale 4 draws
// two, which is why the code below works with scale / 2.
constexpr uint32_t kScales[] = {2, 4};
// Larger pictures get a texture of their own instead of a place in an atlas.
constexpr uint32_t kAtlasPictureLimit = 512;

// The blank panel is a few texels stretched over whole popups. The drawers move a picture's
// texture coordinates inwards by a fraction of its atlas, so in an atlas its rim would thin or
// thicken whenever the pack's atlas changed size: it keeps a texture of its own.
bool IsStretchedPanel(const std::string& _template, uint32_t _width, uint32_t _height)
{
    // Both sides must be at most 16 layout pixels; a panel of 17x10 is placed by the ordinary size
    // rule.
    return _template == "panel" && std::max(_width, _height) <= 16;
}

// Backdrop pictures (the map's tiles, wallpapers) are opaque and large: lossy, they are a
// third of their lossless size and much quicker to write.
constexpr int kBackdropQuality = 80;

// A timeline's own picture; the timeline scales it to the row's size.
constexpr uint32_t kTimelinePictureSide = 40;
// The trailing slash matters: names are appended to these folders directly.
constexpr const char* kPackFolder = "locale/EN/";
constexpr const char* kSkeletonFolder = "spine_assets/";
// The tool itself is part of every pack's key: a changed tool writes them all again.
constexpr const char* kSelf = "/proc/self/exe";

// False means the file could not be opened; an empty file gives an empty text and true. Binary
// mode keeps the bytes as they are, so a kept key compares equal to what WriteText wrote.
bool ReadText(const std::string& _path, std::string& _text)
{
    std::ifstream in(_path, std::ios::binary);
    if (!in)
        return false;
    _text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

bool WriteText(const std::string& _path, const std::string& _text)
{
    std::filesystem::create_directories(std::filesystem::path(_path).parent_path());
    std::ofstream out(_path, std::ios::binary);
    out.write(_text.data(), std::streamsize(_text.size()));
    // Closing flushes the buffered rest, so an error that only shows then still makes the result
    // false.
    out.close();
    return bool(out);
}

bool WriteBytes(const std::string& _path, const std::vector<uint8_t>& _bytes)
{
    std::filesystem::create_directories(std::filesystem::path(_path).parent_path());
    return WriteFileBytes(_path, _bytes);
}

// Does no escaping, so the text must hold no quote or backslash. Skeleton ids and skins meet this
// because the registry admits only plain names and '/'.
std::string Quoted(const std::string& _text)
{
    return "\"" + _text + "\"";
}

// The pig metadata: the skins in order and the animation names in skeleton order.
std::string PigMetadata(const std::string& _path, const skeletal::tools::SkeletonSource& _skeleton,
                        const std::vector<std::string>& _skins)
{
    std::string text = "{\"skeleton\": " + Quoted(_path) + ",\n \"skins\": [";
    // The comma goes before each item but the first, so an empty list gives "[]".
    for (size_t i = 0; i < _skins.size(); ++i)
        text += (i > 0 ? ", " : "") + Quoted(_skins[i]);
    text += "],\n \"animations\": [";
    for (size_t i = 0; i < _skeleton.animations.size(); ++i)
        text += (i > 0 ? ", " : "") + Quoted(_skeleton.animations[i].name);
    return text + "]}\n";
}

// 64-bit FNV-1a: a pack's key is kept as this hash of its text.
uint64_t Hash64(const std::string& _text)
{
    uint64_t hash = 0xCBF29CE484222325ull;
    for (char c : _text) {
        // Plain char may be signed; without the cast a byte above 127 would be sign-extended and
        // change the upper bits of the hash as well.
        hash ^= uint8_t(c);
        hash *= 0x100000001B3ull;
    }
    return hash;
}

// The row's parameters, and its bubble colour's name and fill where the source names them
// and the row does not give them itself.
SvgParameters WithColour(const AssetRegistry::Row& _row, const std::string& _svg)
{
    SvgParameters parameters = _row.parameters;
    uint8_t rgb[3];
    // Only templates named after a bubble colour add anything; other rows pass on just what they
    // give.
    if (!AssetRegistry::GetTemplateColour(_row.templateName, rgb))
        return parameters;
    // Room for '#', six hex digits and the closing zero. Aqua, 40, 220, 230, becomes "#28dce6".
    char fill[8];
    std::snprintf(fill, sizeof(fill), "#%02x%02x%02x", rgb[0], rgb[1], rgb[2]);
    const std::pair<std::string, std::string> automatic[] = {{"colour", _row.templateName}, {"fill", fill}};
    for (const auto& parameter : automatic) {
        const auto given = [&](const auto& _p) { return _p.first == parameter.first; };
        // A value given in the row wins, so "fill=#000000" on an aqua row stays black. The search
        // for the braces keeps out a parameter the source never mentions.
        if (std::none_of(parameters.begin(), parameters.end(), given)
            && _svg.find("{{" + parameter.first + "}}") != std::string::npos)
            parameters.push_back(parameter);
    }
    return parameters;
}

std::string FileStamp(const std::string& _path)
{
    // With an error code these calls do not throw: a file that cannot be examined yields fixed
    // values and still has a stamp.
    std::error_code error;
    const auto size = std::filesystem::file_size(_path, error);
    const auto time = std::filesystem::last_write_time(_path, error);
    return _path + " " + std::to_string(size) + " " + std::to_string(time.time_since_epoch().count());
}

// Copies _picture into _page at (_x, _y), clipped to the page.
void Blit(Image& _page, const Image& _picture, uint32_t _x, uint32_t _y)
{
    // The page limits are part of the loop conditions, so a picture placed wholly beyond the right
    // or bottom edge copies nothing. Pixels are replaced, not blended, and both images need four
    // channels.
    for (uint32_t y = 0; y < _picture.height && _y + y < _page.height; ++y) {
        for (uint32_t x = 0; x < _picture.width && _x + x < _page.width; ++x)
            std::copy_n(_picture.At(x, y), 4, _page.At(_x + x, _y + y));
    }
}

} // namespace

// A timeline row has one id but needs two assets, the timeline and the region it shows. Hashing a
// fixed text with the row's id gives the second the same id on each run; Write checks it for
// clashes.
uint32_t BundleBaker::PictureIdOf(uint32_t _timelineId)
{
    return Fnv1a("timeline picture " + HexId(_timelineId));
}

// The result is relative to the bundle folder: pack "ui" with "_x2.pack" gives
// "locale/EN/ui_x2.pack".
std::string BundleBaker::PackPath(const std::string& _packName, const std::string& _suffix)
{
    return kPackFolder + _packName + _suffix;
}

bool BundleBaker::LoadTemplates(const std::string& _folder)
{
    // Going through the rows means that only templates in use are read.
    for (const AssetRegistry::Row& row : m_registry.GetRows()) {
        const bool timeline = row.kind == AssetRegistry::Kind::Timeline;
        if (!timeline && row.kind != AssetRegistry::Kind::Skeleton)
            continue;
        const std::string file = std::string(timeline ? "timeline_" : "skeleton_") + row.templateName + ".json";
        // Only templates that loaded are skipped; one that failed is tried and reported again for
        // the next row naming it.
        if (timeline ? m_timelineTemplates.count(row.templateName) : m_skeletonTemplates.count(row.templateName))
            continue;
        const std::string path = _folder + "/" + file;
        std::string text;
        std::string error;
        if (!ReadText(path, text)) {
            Problem(row.where, "template " + path + " of " + row.id + " cannot be read");
            continue;
        }
        // The raw text is kept for PackKey, which builds the same file name to find it. An edited
        // timeline template thus changes the key of the packs using it.
        m_templateTexts[file] = text;
        if (timeline) {
            TimelineSource source;
            if (!ReadTimelineJson(text, source, error))
                Problem(path, error);
            else
                m_timelineTemplates.emplace(row.templateName, source);
            continue;
        }
        skeletal::tools::SkeletonSource source;
        // WriteSkeleton takes the atlas's front page and writes one picture a scale, so a template
        // with no page or several is refused here.
        if (!skeletal::tools::ReadJsonSource(text, source, error))
            Problem(path, error);
        else if (source.atlas.pages.size() != 1)
            Problem(path, "a skeleton template has exactly one atlas page");
        else
            m_skeletonTemplates.emplace(row.templateName, source);
    }
    return m_problems.empty();
}

bool BundleBaker::LoadArt(const std::string& _artFolder)
{
    // Many rows can share one SVG with different parameters, so each file that can be read is read
    // once.
    std::map<std::string, std::string> files; // path -> text
    for (const AssetRegistry::Row& row : m_registry.GetRows()) {
        if (row.source.empty())
            continue;
        const std::string path = _artFolder + "/" + row.source;
        auto file = files.find(path);
        if (file == files.end()) {
            std::string text;
            if (!ReadText(path, text)) {
                Problem(row.where, "source " + path + " of " + row.id + " cannot be read");
                continue;
            }
            file = files.emplace(path, text).first;
        }
        // Filling changes the text in place. Working on a copy leaves the placeholders in the
        // cached text for the next row.
        std::string svg = file->second;
        std::string error;
        // A skeleton's source draws each part of its rig: its {{part}} is filled per region.
        if (row.kind == AssetRegistry::Kind::Skeleton)
            m_sources[row.id] = svg;
        else if (!FillSvgParameters(svg, WithColour(row, svg), error))
            Problem(row.where, path + " of " + row.id + ": " + error);
        else
            m_sources[row.id] = svg;
    }
    return m_problems.empty();
}

bool BundleBaker::Draw(const Picture& _picture, uint32_t _scale, Image& _image)
{
    const auto source = m_sources.find(_picture.row->id);
    if (source == m_sources.end()) {
        // The label shows the row's id and not the picture's own, so a timeline's disc carries the
        // id that can be looked up in ids.tsv.
        _image = m_painter.Paint(_picture.templateName, _picture.width, _picture.height, _scale,
                                 StandInPainter::IdLabel(_picture.labelId), _picture.labelId);
        return true;
    }
    return DrawSource(*_picture.row, source->second, _picture.width, _picture.height, _scale, _image);
}

// Sizes come in layout pixels. The SVG text must have its parameters filled already.
bool BundleBaker::DrawSource(const AssetRegistry::Row& _row, const std::string& _svg, uint32_t _width, uint32_t _height,
                             uint32_t _scale, Image& _image)
{
    // At scale 4 a 58x58 picture is rendered at 116x116, at scale 2 at 58x58. The lower bound
    // keeps the factor from becoming 0 for a scale below 2.
    const uint32_t factor = std::max(1u, _scale / 2);
    std::string error;
    if (RenderSvg(_svg, _width * factor, _height * factor, _image, error))
        return true;
    Problem(_row.where, "source " + _row.source + " of " + _row.id + " " + error);
    return false;
}

// Gathers what the pack's files depend on into one text and returns its hash. Rows are added in
// registry order, so reordering them changes the key too.
std::string BundleBaker::PackKey(const AssetRegistry::Pack& _pack) const
{
    std::string key = FileStamp(kSelf) + "\n" + FileStamp(m_painter.GetFontPath()) + "\n";
    for (const AssetRegistry::Row& row : m_registry.GetRows()) {
        // This compares addresses, so _pack must be the registry's own entry; a copy would match
        // no row.
        if (m_registry.FindPack(row) != &_pack)
            continue;
        // User and position are left out: rewording a user or moving a row down by a comment line
        // does not cause a rewrite.
        key += row.id + " " + AssetRegistry::KindName(row.kind) + " " + std::to_string(row.width) + "x"
            + std::to_string(row.height) + " " + row.templateName + " " + std::to_string(row.slice) + " " + row.page;
        for (const std::string& layer : row.layers)
            key += " " + layer;
        // This is the filled text, so an edited SVG and a changed value that it shows both alter
        // the key.
        const auto source = m_sources.find(row.id);
        if (source != m_sources.end())
            key += "\n" + source->second;
        const auto text = m_templateTexts.find("timeline_" + row.templateName + ".json");
        if (row.kind == AssetRegistry::Kind::Timeline && text != m_templateTexts.end())
            key += "\n" + text->second;
        key += "\n";
    }
    char hash[17];
    std::snprintf(hash, sizeof(hash), "%016llx", static_cast<unsigned long long>(Hash64(key)));
    return hash;
}

// Compares the key and then looks only for the presence of the output files, not at their
// contents.
bool BundleBaker::IsUnchanged(const std::string& _bundle, const AssetRegistry::Pack& _pack,
                              const std::string& _key) const
{
    // Without a key folder nothing is remembered and each pack is written on each run.
    if (m_keyFolder.empty())
        return false;
    std::string kept;
    if (!ReadText(m_keyFolder + "/" + _pack.name + ".key", kept) || kept != _key)
        return false;
    // A pack deleted since is written again.
    std::vector<std::string> files{"_x2.pack", "_x4.pack"};
    const auto& rows = m_registry.GetRows();
    // WritePack writes an animation pack only when there are timelines. Expecting one from a pack
    // of regions alone would make it look incomplete on each run.
    if (std::any_of(rows.begin(), rows.end(), [&](const AssetRegistry::Row& _row) {
            return _row.kind == AssetRegistry::Kind::Timeline && m_registry.FindPack(_row) == &_pack;
        }))
        files.emplace_back("_anims.pack");
    return std::all_of(files.begin(), files.end(), [&](const std::string& _suffix) {
        return std::filesystem::exists(_bundle + "/" + PackPath(_pack.name, _suffix));
    });
}

bool BundleBaker::ClaimId(uint32_t _id, const std::string& _owner)
{
    const auto [found, added] = m_usedIds.emplace(_id, _owner);
    // The same owner may claim an id again. Both scales of a pack derive the same texture ids, so
    // owner texts must not mention the scale.
    if (added || found->second == _owner)
        return true;
    Problem(_owner, "its derived id 0x" + HexId(_id) + " is taken by " + found->second);
    return false;
}

bool BundleBaker::Write(const std::string& _bundleFolder)
{
    // Ids from the table are entered before derived ones, so a clash is reported against the
    // derived id. Skeletons and pictures have no number to enter.
    for (const AssetRegistry::Row& row : m_registry.GetRows()) {
        if (row.kind != AssetRegistry::Kind::Skeleton && row.kind != AssetRegistry::Kind::Picture)
            m_usedIds.emplace(row.numericId, row.where + " " + row.id);
    }
    // Timeline picture ids can be checked before any file is written; those of textures are known
    // only while the packs are laid out.
    for (const AssetRegistry::Row& row : m_registry.GetRows()) {
        if (row.kind == AssetRegistry::Kind::Timeline)
            ClaimId(PictureIdOf(row.numericId), "the picture of timeline " + row.id);
    }
    if (!m_problems.empty())
        return false;
    // The results are ignored on purpose: failures are in the problem list, and the remaining
    // packs are still tried so that one run reports them all.
    for (const auto& [number, pack] : m_registry.GetPacks())
        WritePack(_bundleFolder, pack);
    for (const AssetRegistry::Row& row : m_registry.GetRows()) {
        if (row.kind == AssetRegistry::Kind::Skeleton)
            WriteSkeleton(_bundleFolder, row);
        else if (row.kind == AssetRegistry::Kind::Picture)
            WritePicture(_bundleFolder, row);
    }
    return m_problems.empty();
}

bool BundleBaker::WritePack(const std::string& _bundle, const AssetRegistry::Pack& _pack)
{
    // The key is computed before any drawing, so an unchanged pack costs only file stamps and
    // text.
    const std::string key = PackKey(_pack);
    if (IsUnchanged(_bundle, _pack, key))
        return true;
    std::vector<Picture> pictures;
    PackWriter timelines;
    for (const AssetRegistry::Row& row : m_registry.GetRows()) {
        if (m_registry.FindPack(row) != &_pack)
            continue;
        // FindPack matches only regions and timelines, so whatever passes this test is a timeline.
        if (row.kind == AssetRegistry::Kind::Region) {
            // The picture keeps a pointer to the row, so the registry must not change while the
            // pack is being written.
            pictures.push_back({row.numericId, row.templateName, row.width, row.height, row.numericId, &row});
            continue;
        }
        const auto found = m_timelineTemplates.find(row.templateName);
        if (found == m_timelineTemplates.end())
            continue; // reported when the templates were read
        const uint32_t picture = PictureIdOf(row.numericId);
        // A 58x58 row gets a 40x40 disc and a 30x58 row a 30x30 one. It stays square so that the
        // disc is round.
        const uint32_t side = std::min({kTimelinePictureSide, row.width, row.height});
        // A drawn timeline picture keeps the row's shape; a stand-in is a small labelled disc.
        if (row.source.empty())
            pictures.push_back({picture, "disc", side, side, row.numericId, &row});
        else
            pictures.push_back({picture, "disc", row.width, row.height, row.numericId, &row});
        const TimelineSource timeline =
            InstantiateTimeline(found->second, picture, float(row.width), float(row.height), row.layers);
        // The timeline is stored under the row's own id and refers to its picture by the derived
        // one.
        timelines.AddBlob(row.numericId, kTimelineTag, MakeTimelinePayload(timeline));
    }
    const std::string where = "pack " + std::to_string(_pack.number) + " (" + _pack.name + ")";
    if (pictures.empty()) {
        Problem(where, "holds no assets; remove it from packs.tsv or give it rows");
        return false;
    }
    bool written = true;
    // A picture that cannot be drawn fails at every scale alike: it is reported once.
    for (uint32_t scale : kScales) {
        const std::string suffix = "_x" + std::to_string(scale) + ".pack";
        if (!WriteScaledPack(_bundle + "/" + PackPath(_pack.name, suffix), _pack.name, pictures, scale)) {
            written = false;
            break;
        }
    }
    // Timelines do not depend on the scale, so one file serves both.
    if (timelines.GetAssetCount() > 0) {
        std::string error;
        if (!timelines.Write(_bundle + "/" + PackPath(_pack.name, "_anims.pack"), error)) {
            Problem(where, error);
            written = false;
        }
    }
    // The key is written last and only after success, so a failed run does not record the new key.
    if (written && !m_keyFolder.empty() && !WriteText(m_keyFolder + "/" + _pack.name + ".key", key)) {
        Problem(where, "its key cannot be written under " + m_keyFolder);
        written = false;
    }
    return written;
}

// Draws the pictures at one scale and sorts them into textures of their own or atlases. The file
// is written at the very end, so a picture that cannot be drawn leaves it untouched.
bool BundleBaker::WriteScaledPack(const std::string& _path, const std::string& _packName,
                                  const std::vector<Picture>& _pictures, uint32_t _scale)
{
    PackWriter pack;
    std::vector<const Picture*> atlased;
    for (const Picture& picture : _pictures) {
        // The limit is in layout pixels, so a picture is treated alike at both scales. A side of
        // exactly 512 still goes into an atlas.
        if (std::max(picture.width, picture.height) <= kAtlasPictureLimit && !IsStretchedPanel(picture.templateName, picture.width, picture.height)) {
            atlased.push_back(&picture);
            continue;
        }
        Image image;
        if (!Draw(picture, _scale, image))
            return false;
        // This text is both hashed into the texture's id and named as the owner if that id
        // clashes.
        const std::string owner = "the texture of 0x" + HexId(picture.id);
        const uint32_t texture = Fnv1a(owner);
        if (!ClaimId(texture, owner))
            return false;
        RegionRecord region;
        region.textureId = texture;
        // The region covers its whole texture. The registry's limit of 2048 layout pixels gives at
        // most 4096 at scale 4, which fits 16 bits.
        region.sourceWidth = region.width = uint16_t(image.width);
        region.sourceHeight = region.height = uint16_t(image.height);
        pack.AddBlob(texture, kTextureTag, MakeTexturePayload(image));
        pack.AddBlob(picture.id, kRegionTag, MakeRegionPayload(region));
    }
    // One atlas a page while they fit, else a page's list halved until every part fits. The
    // shared page comes first, the named ones in the order the rows name them.
    std::vector<std::vector<const Picture*>> parts(1);
    // Runs parallel to parts while the pictures are sorted; the first, empty name is the shared
    // page. Afterwards parts is split and trimmed by itself, so the indexes no longer correspond.
    std::vector<std::string> pages(1);
    for (const Picture* picture : atlased) {
        const auto page = std::find(pages.begin(), pages.end(), picture->row->page);
        if (page == pages.end()) {
            pages.push_back(picture->row->page);
            parts.push_back({picture});
        } else {
            parts[size_t(page - pages.begin())].push_back(picture);
        }
    }
    // The index advances only when a part has been packed. After a split it stays, and the first
    // half is tried next.
    for (size_t index = 0; index < parts.size();) {
        // The shared page is empty when every atlased picture names a page or none is atlased.
        // Removing it keeps the atlas numbers without gaps.
        if (parts[index].empty()) {
            parts.erase(parts.begin() + std::ptrdiff_t(index));
            continue;
        }
        // Each attempt starts afresh, so when a part is split its repeats are worked out again.
        // Two alike pictures that land in different halves are each drawn.
        AtlasPacker packer;
        // Pictures drawn alike (one source, parameters and size) share one place in the atlas.
        std::map<std::string, uint32_t> drawn; // source and size -> the picture drawn first
        std::vector<std::pair<uint32_t, uint32_t>> repeats; // picture -> the one it repeats
        for (const Picture* picture : parts[index]) {
            const auto source = m_sources.find(picture->row->id);
            if (source != m_sources.end()) {
                // The slice belongs to the key because it is stored with the region: the same
                // drawing with another border needs a record of its own.
                const std::string key =
                    std::to_string(picture->width) + "x" + std::to_string(picture->height) + "/"
                    + std::to_string(picture->row->slice) + " " + source->second;
                const auto [first, added] = drawn.emplace(key, picture->id);
                if (!added) {
                    repeats.emplace_back(picture->id, first->second);
                    continue;
                }
            }
            Image image;
            if (!Draw(*picture, _scale, image))
                return false;
            // Nine-slice borders in the pack's pixels: the row's layout pixels at this scale.
            const auto border = uint16_t(picture->row->slice * std::max(1u, _scale / 2));
            // All four sides get the same border: a slice of 8 becomes 8 pixels at scale 2 and 16
            // at scale 4.
            packer.Add(picture->id, image, {border, border, border, border});
        }
        // The number is the part's place in the list, so a retry after a split claims the same id
        // under the same owner.
        const std::string owner = "atlas " + std::to_string(index) + " of " + _packName;
        const uint32_t texture = Fnv1a(owner);
        if (!ClaimId(texture, owner))
            return false;
        AtlasPacker::Packed packed;
        std::string error;
        if (packer.Pack(texture, packed, error)) {
            for (const auto& [repeat, original] : repeats) {
                // The original was added to this same packer, so its id is among the packed ones.
                const auto at = std::find(packed.ids.begin(), packed.ids.end(), original);
                // A copy is taken before the lists grow, since push_back may move their elements.
                const RegionRecord region = packed.regions[size_t(at - packed.ids.begin())];
                packed.ids.push_back(repeat);
                packed.regions.push_back(region);
            }
            AtlasPacker::AddToPack(pack, texture, packed);
            ++index;
            continue;
        }
        // One picture cannot be divided further, so here the packer's error is final and ends the
        // scale.
        if (parts[index].size() == 1) {
            Problem(_path, error);
            return false;
        }
        // Five pictures split into the first two and the last three. The new part goes directly
        // after the old one, which keeps the order of the rows.
        const auto middle = parts[index].begin() + std::ptrdiff_t(parts[index].size() / 2);
        // Inserting may move the outer list, but moving a vector keeps its iterators valid, so
        // middle can still be used for the erase below.
        parts.insert(parts.begin() + std::ptrdiff_t(index) + 1, std::vector<const Picture*>(middle, parts[index].end()));
        parts[index].erase(middle, parts[index].end());
    }
    std::filesystem::create_directories(std::filesystem::path(_path).parent_path());
    std::string error;
    if (!pack.Write(_path, error)) {
        Problem(_path, error);
        return false;
    }
    return true;
}

// Writes the skeleton's data and atlas once, in layout pixels, and its page picture once for each
// scale.
bool BundleBaker::WriteSkeleton(const std::string& _bundle, const AssetRegistry::Row& _row)
{
    const auto found = m_skeletonTemplates.find(_row.templateName);
    // Nothing is reported here because LoadTemplates already did so when the template failed to
    // load.
    if (found == m_skeletonTemplates.end())
        return false;
    const skeletal::tools::SkeletonSource skeleton = InstantiateSkeleton(found->second, _row.id, _row.layers);
    const std::string stem = _bundle + "/" + kSkeletonFolder + _row.id;
    // Ids may hold folders: "Thudo/Thudo" puts its files in the folder "Thudo", next to which the
    // pictures' "wp" folder is not placed but inside it.
    const std::string folder = std::filesystem::path(stem).parent_path().string();
    bool written = WriteText(stem + ".skel", skeletal::tools::WriteSkel(skeleton))
        && WriteText(stem + ".atlas", skeletal::tools::WriteAtlas(skeleton.atlas));
    // The write comes first in the condition, so the metadata is attempted even if an earlier file
    // failed.
    if (_row.templateName == "pig")
        written = WriteText(stem + ".pig.json", PigMetadata(_row.id, skeleton, _row.layers)) && written;
    // LoadTemplates accepted only templates with exactly one page, so there is a front page.
    const skeletal::tools::PageSource& page = skeleton.atlas.pages.front();
    const auto source = m_sources.find(_row.id);
    for (uint32_t scale : kScales) {
        const uint32_t factor = scale / 2;
        Image picture(uint32_t(page.width) * factor, uint32_t(page.height) * factor, 4);
        for (const skeletal::tools::RegionSource& region : page.regions) {
            Image part;
            if (source != m_sources.end()) {
                // Each part fills a fresh copy of the text, as filling replaces the placeholder
                // that the next part needs.
                std::string svg = source->second;
                SvgParameters parameters = _row.parameters;
                parameters.emplace_back("part", region.name);
                std::string error;
                if (!FillSvgParameters(svg, parameters, error)) {
                    Problem(_row.where, _row.source + " of " + _row.id + ", part " + region.name + ": " + error);
                    return false;
                }
                if (!DrawSource(_row, svg, uint32_t(region.width), uint32_t(region.height), scale, part))
                    return false;
            } else {
                // Compares addresses to find the first region. Only that part is labelled with the
                // skeleton's name; the others carry no text.
                const bool first = &region == &page.regions.front();
                part = m_painter.Paint("disc", uint32_t(region.width), uint32_t(region.height), scale,
                                       first ? std::vector<std::string>{skeleton.name} : std::vector<std::string>{},
                                       Fnv1a(_row.id + " " + region.name));
            }
            // The atlas gives positions in layout pixels, so at scale 4 a part at x 10 lands at
            // pixel 20.
            Blit(picture, part, uint32_t(region.x) * factor, uint32_t(region.y) * factor);
        }
        std::vector<uint8_t> bytes;
        std::string error;
        const std::string path = folder + "/wp/x" + std::to_string(scale) + "/" + skeleton.name + ".webp";
        if (!EncodeWebP(picture, bytes, error) || !WriteBytes(path, bytes)) {
            // An empty error means that encoding worked and writing the file failed. The loop goes
            // on, so the other scale is still attempted.
            Problem(path, error.empty() ? "cannot be written" : error);
            written = false;
        }
    }
    if (!written)
        Problem(_row.where, "skeleton " + _row.id + " cannot be written under " + folder);
    return written;
}

// Loose pictures have no key and are written on each run. A failed drawing ends the row, while a
// failed write still lets the other scale be tried.
bool BundleBaker::WritePicture(const std::string& _bundle, const AssetRegistry::Row& _row)
{
    bool written = true;
    for (uint32_t scale : kScales) {
        Image picture;
        const auto source = m_sources.find(_row.id);
        if (source == m_sources.end())
            picture = m_painter.Paint(_row.templateName, _row.width, _row.height, scale, {}, Fnv1a(_row.id));
        else if (!DrawSource(_row, source->second, _row.width, _row.height, scale, picture))
            return false;
        // The id already ends in .webp and may hold folders, so it serves as the rest of the path:
        // "map/a.webp" becomes "images/x2/map/a.webp".
        const std::filesystem::path path =
            std::filesystem::path(_bundle) / ("images/x" + std::to_string(scale)) / _row.id;
        std::vector<uint8_t> bytes;
        std::string problem;
        // Only the background template uses the lossy setting; other pictures pass 0.
        const int quality = _row.templateName == "background" ? kBackdropQuality : 0;
        if (!EncodeWebP(picture, bytes, problem, quality) || !WriteBytes(path.string(), bytes)) {
            Problem(_row.where, path.string() + (problem.empty() ? " cannot be written" : ": " + problem));
            written = false;
        }
    }
    return written;
}

} // namespace Kelvane::Tools
