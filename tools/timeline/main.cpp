// timelinewriter: turns our timeline source text into a "FlAn" blob payload,
// which packwriter packs with <id>:FlAn:<payload file>.
//   timelinewriter <source.json> <out.flan>
#include "tools/timeline/TimelineJson.h"
#include "tools/timeline/TimelineWriter.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

int main(int argc, char** argv)
{
    // Exit code 2 marks wrong usage, 1 a failure to read, parse or write.
    if (argc != 3) {
        std::fprintf(stderr, "usage: timelinewriter <source.json> <out.flan>\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "timelinewriter: cannot read %s\n", argv[1]);
        return 1;
    }
    // The extra parentheses around the first argument keep this from being parsed as a function
    // declaration.
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Kelvane::Tools::TimelineSource source;
    std::string error;
    if (!Kelvane::Tools::ReadTimelineJson(text, source, error)) {
        std::fprintf(stderr, "timelinewriter: %s: %s\n", argv[1], error.c_str());
        return 1;
    }
    const std::vector<uint8_t> payload = Kelvane::Tools::MakeTimelinePayload(source);
    // Opened only once the source has been read without a problem, because opening empties a file
    // that is already there.
    std::ofstream out(argv[2], std::ios::binary);
    out.write(reinterpret_cast<const char*>(payload.data()), std::streamsize(payload.size()));
    // A failed open leaves the stream in a failed state and write then does nothing, so this test
    // covers that case too.
    if (!out) {
        std::fprintf(stderr, "timelinewriter: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
