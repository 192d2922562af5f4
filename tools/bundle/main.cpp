// bundlebaker: bakes the content of the asset-id registry into the bundle, drawn from our
// SVG art: pictures and timelines into the resource packs, skeletons under spine_assets/,
// pictures read at run time under images/.
//   bundlebaker <assets folder> <bundle folder> <outline font> [<stamp file>]
// Reads <assets>/ids.tsv, <assets>/packs.tsv, the templates of <assets>/templates/ and the
// SVG sources of <assets>/art/; every problem is printed as "<file>:<line>: <problem>" and
// fails the run. The stamp file is touched after a clean run, for the build's dependency
// tracking; the packs' keys are kept in "packs" beside it, so only changed packs are drawn.
#include "tools/bundle/AssetRegistry.h"
#include "tools/bundle/BundleBaker.h"
#include "tools/bundle/StandInPainter.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

using namespace Kelvane::Tools;

namespace {

int Report(const std::vector<std::string>& _problems)
{
    for (const std::string& problem : _problems)
        std::fprintf(stderr, "bundlebaker: %s\n", problem.c_str());
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4 && argc != 5) {
        std::fprintf(stderr, "usage: bundlebaker <assets folder> <bundle folder> <outline font> [<stamp file>]\n");
        return 2;
    }
    const std::string assets = argv[1];
    AssetRegistry registry;
    if (!registry.Read(assets))
        return Report(registry.GetProblems());
    StandInPainter painter;
    std::string error;
    if (!painter.Open(argv[3], error))
        return Report({std::string(argv[3]) + ": " + error});
    BundleBaker bundle(registry, painter);
    if (argc == 5)
        bundle.SetKeyFolder((std::filesystem::path(argv[4]).parent_path() / "packs").string());
    if (!bundle.LoadTemplates(assets + "/templates") || !bundle.LoadArt(assets + "/art") || !bundle.Write(argv[2]))
        return Report(bundle.GetProblems());
    if (argc == 5 && !std::ofstream(argv[4]))
        return Report({std::string(argv[4]) + ": cannot be written"});
    return 0;
}
