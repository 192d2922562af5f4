#include "tools/fuzz/FuzzTargets.h"
#include "tools/fuzz/Mutator.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

using namespace Kelvane::Tools;

namespace {

std::vector<std::vector<uint8_t>> Fixtures(const char* _name)
{
    std::vector<std::vector<uint8_t>> inputs;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path("testdata/fuzz") / _name, error)) {
        std::ifstream in(entry.path(), std::ios::binary);
        inputs.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return inputs;
}

// The loop's log lines (every rejected input logs one) go nowhere while it runs.
struct QuietErrors {
    int saved = dup(STDERR_FILENO);
    QuietErrors()
    {
        int null = open("/dev/null", O_WRONLY);
        dup2(null, STDERR_FILENO);
        close(null);
    }
    ~QuietErrors()
    {
        dup2(saved, STDERR_FILENO);
        close(saved);
    }
};

class FuzzLoop : public testing::TestWithParam<FuzzTarget> {};

// Each target runs its seeds, its kept fixtures (inputs that once broke it) and
// then its fixed number of mutations of them. KELVANE_FUZZ_SECONDS runs mutations
// for that many seconds instead;
// KELVANE_FUZZ_ARTIFACT names a file that holds each input before it runs, so a
// crash leaves it behind as a new fixture.
TEST_P(FuzzLoop, ReaderSurvivesMutatedInput)
{
    const FuzzTarget& target = GetParam();
    const char* seconds = std::getenv("KELVANE_FUZZ_SECONDS");
    const char* artifact = std::getenv("KELVANE_FUZZ_ARTIFACT");
    std::vector<std::vector<uint8_t>> corpus = target.seeds();
    for (const std::vector<uint8_t>& seed : corpus)
        ASSERT_FALSE(seed.empty()) << "a seed of " << target.name << " was not made";
    for (std::vector<uint8_t>& fixture : Fixtures(target.name))
        corpus.push_back(std::move(fixture));

    QuietErrors quiet;
    auto run = [&](const std::vector<uint8_t>& _input) {
        if (artifact)
            std::ofstream(artifact, std::ios::binary | std::ios::trunc)
                .write(reinterpret_cast<const char*>(_input.data()), std::streamsize(_input.size()));
        target.run(_input.data(), _input.size());
    };
    for (const std::vector<uint8_t>& input : corpus)
        run(input);
    Mutator mutator(uint32_t(std::hash<std::string>()(target.name)));
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds ? std::atoi(seconds) : 0);
    for (size_t i = 0; seconds ? std::chrono::steady_clock::now() < end : i < target.mutations; ++i) {
        const std::vector<uint8_t>& base = corpus[i % corpus.size()];
        run(mutator.Mutate(base, corpus[(i * 7 + 3) % corpus.size()]));
    }
}

INSTANTIATE_TEST_SUITE_P(Readers, FuzzLoop, testing::ValuesIn(AllFuzzTargets().begin(), AllFuzzTargets().end()),
                         [](const testing::TestParamInfo<FuzzTarget>& _info) { return std::string(_info.param.name); });

} // namespace
