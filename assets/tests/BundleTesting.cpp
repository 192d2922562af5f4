/*
 * Points the engine at the built bundle and compares that bundle with the asset registry.
 * ResolveRegistry loads the packs into a ScaleAssets, looks the registry's rows up there by id,
 * then hands the same assets to CheckFonts and CheckPages; problems come back as a list of
 * strings, not as test failures. The later functions walk a node tree and map drawer textures back
 * to rows through RowsByPicture, which is built once from GameRegistry. UseBuiltBundle has to run
 * before ResolveRegistry, because the packs are opened by paths relative to the bundle folder it
 * sets.
 */
#include "assets/tests/BundleTesting.h"

#include "engine/Drawers/TextureDrawer.h"
#include "engine/Graphics/FontRegistry.h"
#include "engine/Graphics/Texture.h"
#include "engine/Graphics/TextureRegion.h"
#include "engine/Graphics/tests/HeadlessGraphics.h"
#include "engine/IO/File.h"
#include "engine/IO/PlatformFile.h"
#include "engine/IO/tests/TempFolders.h"
#include "engine/Scenegraph/Node.h"
#include "engine/Serialisation/AssetManager.h"
#include "engine/Serialisation/Packfile.h"
#include "engine/Timeline/FlashAnimationData.h"
#include "tools/bundle/BundleBaker.h"
#include "tools/content/ContentIds.h"
#include "tools/fonts/FontBaker.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>

namespace Kelvane::Content::Testing {

namespace {

using Tools::AssetRegistry;
using namespace Engine;

// The object is borrowed from a pack's asset list, so it is used only while the ScaleAssets
// holding that pack is alive. The file is kept to tell a row found in the wrong pack from one
// found in its own.
struct LoadedAsset {
    Object* object;
    std::string file;
};

// Every asset of one scale's packs by id, with the packs that hold them.
class ScaleAssets {
public:
    explicit ScaleAssets(uint8_t _scale) : m_scale(_scale) {}
    // The body runs before the members are destroyed, so the packs go while the manager that
    // created them still exists.
    ~ScaleAssets()
    {
        for (Packfile* pack : m_packs)
            delete pack;
    }

    // The file is a bundle path; a missing one is a finding only when _required.
    void Load(const std::string& _file, bool _required, std::vector<std::string>& _findings)
    {
        FileStream* stream = File(String(_file.c_str())).OpenStream();
        if (stream == nullptr) {
            // The timeline packs are loaded as optional, since a pack without timelines may have
            // none; a row that needed the absent file is still reported later as being in no pack.
            if (_required)
                _findings.push_back(_file + " is missing");
            return;
        }
        Packfile* pack = m_manager.CreatePackfile(stream, m_scale, String(_file.c_str()));
        // A file that opens but does not parse is a finding even when it was optional.
        if (pack == nullptr) {
            _findings.push_back(_file + " does not load");
            return;
        }
        m_packs.push_back(pack);
        for (const Packfile::Asset& asset : pack->GetAssets()) {
            // emplace keeps the first entry of a repeated id, so the finding can name both files
            // and later lookups go on seeing the first one.
            const auto [found, added] = m_assets.emplace(asset.m_Id, LoadedAsset{asset.m_pObject, _file});
            if (!added)
                _findings.push_back("0x" + Tools::HexId(asset.m_Id) + " is in both " + found->second.file + " and " + _file);
        }
    }

    const LoadedAsset* Find(uint32_t _id) const
    {
        const auto found = m_assets.find(_id);
        return found == m_assets.end() ? nullptr : &found->second;
    }

private:
    uint8_t m_scale;
    AssetManager m_manager;
    std::vector<Packfile*> m_packs;
    std::map<uint32_t, LoadedAsset> m_assets;
};

// Why a region row does not resolve, or empty.
std::string CheckRegion(const ScaleAssets& _assets, const LoadedAsset& _asset)
{
    // The returned text completes the sentence "it ..." that ResolveRegistry builds, so it starts
    // with a verb. The type is tested before the static_cast below relies on it.
    if (!IsInstanceOf<TextureRegion>(_asset.object))
        return "is not a texture region";
    const auto* region = static_cast<const TextureRegion*>(_asset.object);
    // The texture is searched for in every loaded pack, not just in the region's own.
    const LoadedAsset* atlas = _assets.Find(region->m_textureId);
    if (atlas == nullptr || !IsInstanceOf<Texture>(atlas->object))
        return "names texture 0x" + Tools::HexId(region->m_textureId) + ", which is not loaded";
    const TextureInfo& info = static_cast<const Texture*>(atlas->object)->GetInfo();
    // An edge equal to the texture's size passes: a right edge of 256 fits a width of 256, and 257
    // does not.
    if (region->GetTexelRight() > info.GetWidth() || region->GetTexelBottom() > info.GetHeight())
        return "lies outside its texture";
    return {};
}

// Loads the font files into the engine's shared font map, so the fonts stay there after the check.
void CheckFonts(const AssetRegistry& _registry, const ScaleAssets& _assets, std::vector<std::string>& _findings)
{
    std::set<std::string> loaded;
    for (const AssetRegistry::Row& row : _registry.GetRows()) {
        if (row.kind != AssetRegistry::Kind::Font)
            continue;
        // The insert succeeds once per file name, so a file shared by several fonts is loaded a
        // single time and its failure is reported under the first row that names it. The other
        // rows then fail, if at all, on their own lookup.
        if (loaded.insert(row.pack).second && !LoadFonts(GetFontMap(), String((row.pack + ".json").c_str())))
            _findings.push_back(row.Describe() + ": " + row.pack + ".json does not load");
        if (FindFont(row.numericId) == nullptr)
            _findings.push_back(row.Describe() + ": not in " + row.pack + ".json");
        else if (_assets.Find(Tools::FontBaker::PageRegionId(row.numericId)) == nullptr)
            _findings.push_back(row.Describe() + ": its page is not in locale/EN/" + row.pack + "_x2.pack");
    }
}

// A pack's named page is one atlas of its own, so that a screen drawing only that page's pictures
// binds and uploads that one texture: findings for a page spread over several atlases (its
// pictures outgrew one) and for an atlas holding pictures of two pages. Pictures too large for
// an atlas have a texture each and are left out.
void CheckPages(const AssetRegistry& _registry, const ScaleAssets& _assets, uint8_t _scale,
                std::vector<std::string>& _findings)
{
    // Three tallies over the same pictures: the page names seen on a texture, the number of rows
    // on it, and the textures a page of a pack uses. The last is keyed by pack and page together,
    // so equal page names in two packs stay apart.
    std::map<uint32_t, std::set<std::string>> pagesOfTexture;
    std::map<uint32_t, int> picturesOfTexture;
    std::map<std::pair<std::string, std::string>, std::set<uint32_t>> texturesOfPage;
    for (const AssetRegistry::Row& row : _registry.GetRows()) {
        const AssetRegistry::Pack* pack = _registry.FindPack(row);
        if (pack == nullptr || (row.kind != AssetRegistry::Kind::Region && row.kind != AssetRegistry::Kind::Timeline))
            continue;
        // A timeline row is counted by the picture derived from its id, because the timeline asset
        // itself is no region and has no texture to look at.
        const uint32_t picture = row.kind == AssetRegistry::Kind::Timeline
            ? Tools::BundleBaker::PictureIdOf(row.numericId)
            : row.numericId;
        const LoadedAsset* asset = _assets.Find(picture);
        if (asset == nullptr || !IsInstanceOf<TextureRegion>(asset->object))
            continue; // reported by the row's own check
        const uint32_t texture = static_cast<const TextureRegion*>(asset->object)->m_textureId;
        pagesOfTexture[texture].insert(row.page);
        ++picturesOfTexture[texture];
        texturesOfPage[{pack->name, row.page}].insert(texture);
    }
    const std::string scale = " at scale " + std::to_string(_scale);
    for (const auto& [page, textures] : texturesOfPage) {
        int atlases = 0;
        // A texture with a single picture is not counted as an atlas. A page whose textures hold
        // 12, 5 and 1 pictures lies on 2 atlases and is reported; one with 12, 1 and 1 lies on 1
        // and passes.
        for (const uint32_t texture : textures)
            atlases += picturesOfTexture[texture] > 1 ? 1 : 0;
        if (!page.second.empty() && atlases > 1)
            _findings.push_back("page \"" + page.second + "\" of " + page.first + scale + " lies on "
                                + std::to_string(atlases) + " atlases");
    }
    for (const auto& [texture, pages] : pagesOfTexture) {
        // Pictures without a page name count as a page of their own here, so an atlas mixing them
        // with a named page is reported too.
        if (pages.size() > 1)
            _findings.push_back("atlas 0x" + Tools::HexId(texture) + scale + " holds pictures of "
                                + std::to_string(pages.size()) + " pages");
    }
}

// Made on first use and kept until the program ends, so UseBuiltBundle and DocumentsPath speak of
// the same folders however often they are called.
Engine::Testing::TempFolders& ScratchFolders()
{
    static Engine::Testing::TempFolders s_folders;
    return s_folders;
}

} // namespace

bool UseBuiltBundle()
{
    // The view's first creation points the folders at the source tree: it goes first.
    const bool view = Engine::Testing::GetHeadlessView() != nullptr;
    Engine::Testing::TempFolders& folders = ScratchFolders();
    // The trailing slashes matter: the folder strings are prefixes, as BundlePath also shows by
    // joining its path straight onto the bundle folder.
    Platform::File::SetFolders(String((folders.Documents().string() + "/").c_str()),
                               String((folders.Caches().string() + "/").c_str()), String(KELVANE_BUNDLE));
    AssetManager::ChooseAssetScale(640);
    return view;
}

std::string BundlePath(const std::string& _relative)
{
    return std::string(KELVANE_BUNDLE) + _relative;
}

std::string DocumentsPath(const std::string& _relative)
{
    return (ScratchFolders().Documents() / _relative).string();
}

const AssetRegistry& GameRegistry()
{
    // The registry is filled once and then stays put, which lets RowsByPicture keep pointers to
    // its rows.
    static const AssetRegistry s_registry = [] {
        // Read from the checkout, not the working folder: a program started elsewhere would check nothing.
        AssetRegistry registry;
        if (!registry.Read(KELVANE_ASSETS_SOURCE)) {
            for (const std::string& problem : registry.GetProblems())
                std::fprintf(stderr, "%s\n", problem.c_str());
            std::fprintf(stderr, "the asset registry under %s cannot be read\n", KELVANE_ASSETS_SOURCE);
            // Without a registry the checks that loop over its rows would have nothing to fail on,
            // so the program stops here instead of passing.
            std::abort();
        }
        return registry;
    }();
    return s_registry;
}

std::vector<std::string> ResolveRegistry(const AssetRegistry& _registry, uint8_t _scale)
{
    std::vector<std::string> findings;
    ScaleAssets assets(_scale);
    // Many rows share a pack, and the set makes each load once; a second load would report its ids
    // as duplicates. The set is ordered by address, so the order of the packs' findings is not
    // fixed.
    std::set<const AssetRegistry::Pack*> packs;
    for (const AssetRegistry::Row& row : _registry.GetRows()) {
        if (const AssetRegistry::Pack* pack = _registry.FindPack(row))
            packs.insert(pack);
    }
    // For scale 4 this is "_x4.pack". Timeline packs carry no scale in their names, so the same
    // file serves both scales.
    const std::string scaled = "_x" + std::to_string(_scale) + ".pack";
    for (const AssetRegistry::Pack* pack : packs) {
        assets.Load("locale/EN/" + pack->name + scaled, true, findings);
        assets.Load("locale/EN/" + pack->name + "_anims.pack", false, findings);
    }
    // The font pages are read from the x2 pack whatever scale is being checked, which is also the
    // file CheckFonts names in its finding.
    assets.Load("locale/EN/fonts_EN_x2.pack", true, findings);
    // The packs have to be loaded in full before this loop, since a region may refer to a texture
    // from another file.
    for (const AssetRegistry::Row& row : _registry.GetRows()) {
        const AssetRegistry::Pack* pack = _registry.FindPack(row);
        if (pack == nullptr)
            continue;
        const LoadedAsset* asset = assets.Find(row.numericId);
        const bool timeline = row.kind == AssetRegistry::Kind::Timeline;
        const std::string file = "locale/EN/" + pack->name + (timeline ? "_anims.pack" : scaled);
        std::string problem;
        if (asset == nullptr)
            problem = "is in no pack";
        else if (asset->file != file)
            problem = "is in " + asset->file;
        else if (timeline && !IsInstanceOf<FlashAnimationData>(asset->object))
            problem = "is not a timeline";
        else if (!timeline)
            problem = CheckRegion(assets, *asset);
        if (!problem.empty())
            findings.push_back(row.Describe() + ": a " + AssetRegistry::KindName(row.kind) + " of " + file + " at scale "
                               + std::to_string(_scale) + " expected; it " + problem);
    }
    CheckFonts(_registry, assets, findings);
    CheckPages(_registry, assets, _scale, findings);
    return findings;
}

namespace {

// The registry row of each picture a drawer can show: a region's own id, a timeline's picture.
const std::map<uint32_t, const AssetRegistry::Row*>& RowsByPicture()
{
    // The values point into the registry held by GameRegistry. When two rows lead to the same
    // picture, the later row wins.
    static const std::map<uint32_t, const AssetRegistry::Row*> s_rows = [] {
        std::map<uint32_t, const AssetRegistry::Row*> rows;
        for (const AssetRegistry::Row& row : GameRegistry().GetRows()) {
            if (row.kind == AssetRegistry::Kind::Region)
                rows[row.numericId] = &row;
            else if (row.kind == AssetRegistry::Kind::Timeline)
                rows[Tools::BundleBaker::PictureIdOf(row.numericId)] = &row;
        }
        return rows;
    }();
    return s_rows;
}

// Goes down the whole tree without asking about visibility. The sets drop repeats, so a picture
// drawn by ten nodes is listed once.
void CollectRows(const Node* _node, ShownRows& _rows)
{
    if (const auto* drawer = dynamic_cast<const TextureDrawer*>(_node)) {
        const auto row = RowsByPicture().find(drawer->GetTextureId());
        if (row != RowsByPicture().end())
            (row->second->source.empty() ? _rows.standIns : _rows.drawn).insert(row->second->Describe());
    }
    for (const Node* child = _node->GetFirstChild(); child != nullptr; child = child->GetNextSibling())
        CollectRows(child, _rows);
}

// Starts with the node itself and climbs, so a drawer with a name is reported under its own.
std::string NearestName(const Node* _node)
{
    for (; _node != nullptr; _node = _node->GetParent())
        if (!_node->GetName().IsEmpty())
            return _node->GetName().CStr();
    return "an unnamed node";
}

// The drawer's rectangle on the screen, width and height; zero before it has a transform.
Vec2 DrawnSize(TextureDrawer& _drawer)
{
    const Rect rect = _drawer.GetRect();
    const Mtx44& world = _drawer.GetWorldTransform();
    // Three corners are taken through the world transform and the two edges leaving the first are
    // measured, so rotation does not change the result while the parents' scales do. A 56x56
    // rectangle under a vertical scale of 0.25 measures 56x14.
    const Vec2 origin = world.TransformPoint(Vec2(rect.minX, rect.minY));
    const Vec2 across = world.TransformPoint(Vec2(rect.maxX, rect.minY)) - origin;
    const Vec2 down = world.TransformPoint(Vec2(rect.minX, rect.maxY)) - origin;
    return Vec2(std::hypot(across.x, across.y), std::hypot(down.x, down.y));
}

void CollectStretched(Node* _node, float _limit, std::vector<StretchedPicture>& _found)
{
    // Returning here skips the children as well, so a hidden or clear parent hides its whole
    // subtree from the search.
    if (!_node->IsVisible() || _node->GetAlpha() <= 0.0f)
        return;
    auto* drawer = dynamic_cast<TextureDrawer*>(_node);
    const auto row = drawer != nullptr ? RowsByPicture().find(drawer->GetTextureId()) : RowsByPicture().end();
    // Rows without a width or height are left out, as they give no shape to compare with and would
    // divide by zero below.
    if (row != RowsByPicture().end() && row->second->slice == 0 && row->second->width > 0 && row->second->height > 0
        && drawer->GetCornerColour(0).a > 0) {
        const Vec2 drawn = DrawnSize(*drawer);
        const float own = float(row->second->width) / float(row->second->height);
        // The drawn ratio over the picture's own ratio, so 1 means undistorted. A 56x56 picture
        // drawn at 480x92 gives about 5.2.
        const float shape = drawn.y > 0.0f ? drawn.x / drawn.y / own : 0.0f;
        // The limit works both ways: with 1.5, a shape of 1.6 is too wide and one of 0.6 too tall,
        // since 0.6 * 1.5 = 0.9 is below 1. Drawers under a pixel on either side are passed over,
        // which also covers the zero size.
        if (drawn.x >= 1.0f && drawn.y >= 1.0f && (shape > _limit || shape * _limit < 1.0f)) {
            const std::string widget = NearestName(_node);
            char size[64];
            std::snprintf(size, sizeof(size), " at %.0fx%.0f, a picture of %ux%u", drawn.x, drawn.y,
                          row->second->width, row->second->height);
            _found.push_back({widget, row->second->id, widget + " draws " + row->second->Describe() + size});
        }
    }
    for (Node* child = _node->GetFirstChild(); child != nullptr; child = child->GetNextSibling())
        CollectStretched(child, _limit, _found);
}

} // namespace

ShownRows RowsShownUnder(const Node& _root)
{
    ShownRows rows;
    CollectRows(&_root, rows);
    return rows;
}

std::vector<StretchedPicture> StretchedPicturesUnder(Node& _root, float _limit)
{
    std::vector<StretchedPicture> found;
    CollectStretched(&_root, _limit, found);
    return found;
}

// An id that no region or timeline row leads to gives false.
bool IsFramePicture(uint32_t _textureId)
{
    const auto row = RowsByPicture().find(_textureId);
    return row != RowsByPicture().end() && row->second->slice > 0;
}

} // namespace Kelvane::Content::Testing
