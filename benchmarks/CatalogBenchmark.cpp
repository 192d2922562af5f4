// A catalog answer of 500 products read into products and written back as JSON
// text, against parsing the same text with the platform library's JSON reader
// alone. Each iteration times both; the reported time is the catalog's, and the
// counters give the reader's time and the ratio catalog / reader (target: 1.5).
#include "tarnel/modules/util/JSON.h"
#include "zcs/payment/Catalog.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kProducts = 500;

// Products as the catalog service sends them, each with client and provider data.
const std::string& CatalogText()
{
    static const std::string text = [] {
        std::string products;
        for (int i = 0; i < kProducts; ++i) {
            const std::string id = std::to_string(i);
            products += (i ? "," : "") + std::string(R"({"clientProductId":"gold_pack_)") + id +
                        R"(","providerProductId":"kelvane.gold_pack_)" + id + R"(","productToken":"pt-gold-pack-)" +
                        id + R"(","referenceName":"Gold Pack )" + id + R"(","referencePrice":)" +
                        std::to_string(i % 100) + R"(.99,"consumable":)" + (i % 7 ? "true" : "false") +
                        R"(,"clientData":{"gold":)" + std::to_string(100 * (i + 1)) +
                        R"(,"bonus":[{"id":"fireball","number":2}]},"providerData":{"tier":"t)" + id +
                        R"(","sku":"store-)" + id + R"("}})";
        }
        return R"({"products":[)" + products + "]}";
    }();
    return text;
}

double Seconds(Clock::time_point _start, Clock::time_point _end)
{
    return std::chrono::duration<double>(_end - _start).count();
}

void BM_CatalogReadAndWrite(benchmark::State& _state)
{
    const std::string& text = CatalogText();
    double catalogTotal = 0;
    double readerTotal = 0;
    std::size_t written = 0;
    for (auto _ : _state) {
        const Clock::time_point start = Clock::now();
        const zcs::CatalogService::ProductList products = zcs::Catalog::parseCatalog(text);
        for (const zcs::Payment::Product& product : products)
            written += product.toJSON().size();
        const Clock::time_point middle = Clock::now();
        const util::JSON parsed = util::JSON::parse(text);
        const Clock::time_point end = Clock::now();
        if (products.size() != kProducts || parsed["products"].asArray().size() != kProducts)
            std::abort();
        const double catalog = Seconds(start, middle);
        _state.SetIterationTime(catalog);
        catalogTotal += catalog;
        readerTotal += Seconds(middle, end);
    }
    benchmark::DoNotOptimize(written);
    _state.counters["reader_ms"] = readerTotal * 1000 / double(_state.iterations());
    _state.counters["ratio"] = catalogTotal / readerTotal;
}
BENCHMARK(BM_CatalogReadAndWrite)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
