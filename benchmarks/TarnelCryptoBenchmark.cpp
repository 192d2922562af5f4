// The platform library's AES-256-CBC and SHA-1 against OpenSSL on 64 MB. Each
// iteration times both on the same data; the reported time is ours, the counters
// give OpenSSL's time and the ratio ours / OpenSSL (both use the processor's AES and
// SHA instructions where it has them).
#include "benchmarks/QuickRun.h"
#include "tarnel/modules/util/AesCipher.h"
#include "tarnel/modules/util/Sha1.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <openssl/evp.h>
#include <openssl/sha.h>

namespace {

// 64 KB in the quick run.
const std::size_t kSize = Amount<std::size_t>(64u << 20, 64u << 10);

const std::vector<uint8_t>& Data()
{
    static const std::vector<uint8_t> data = [] {
        std::vector<uint8_t> bytes(kSize);
        for (std::size_t i = 0; i < kSize; ++i)
            bytes[i] = static_cast<uint8_t>(i * 2654435761u >> 13);
        return bytes;
    }();
    return data;
}

template <typename F>
double Seconds(F&& _operation)
{
    auto start = std::chrono::steady_clock::now();
    _operation();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

template <typename Ours, typename Reference>
void TimePair(benchmark::State& _state, Ours&& _ours, Reference&& _reference)
{
    Data();
    double oursTotal = 0;
    double referenceTotal = 0;
    for (auto _ : _state) {
        double ours = Seconds(_ours);
        referenceTotal += Seconds(_reference);
        oursTotal += ours;
        _state.SetIterationTime(ours);
    }
    _state.SetBytesProcessed(int64_t(_state.iterations()) * int64_t(kSize));
    _state.counters["openssl_ms"] = referenceTotal * 1000 / double(_state.iterations());
    _state.counters["ratio"] = oursTotal / referenceTotal;
}

void Aes256CbcEncrypt(benchmark::State& _state)
{
    std::vector<uint8_t> key(32, 0x42);
    auto cipher = util::AesCipher::create(key, util::AesCipher::KEY_LENGTH_BITS_FROM_KEY,
                                          util::AesCipher::PAD_MODE_PKCS7);
    // Both outputs start as buffers of the full size already written once: the times are
    // the ciphers', not the first touch of fresh pages (which this machine may make slow).
    std::vector<uint8_t> ours(kSize + 16);
    std::vector<uint8_t> reference(kSize + 16);
    TimePair(
        _state, [&] { cipher->encrypt(Data(), ours); },
        [&] {
            uint8_t iv[16] = {};
            EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
            EVP_EncryptInit_ex(context, EVP_aes_256_cbc(), nullptr, key.data(), iv);
            int length = 0;
            int final = 0;
            EVP_EncryptUpdate(context, reference.data(), &length, Data().data(), int(kSize));
            EVP_EncryptFinal_ex(context, reference.data() + length, &final);
            EVP_CIPHER_CTX_free(context);
        });
    if (!std::equal(ours.begin(), ours.end(), reference.begin()))
        _state.SkipWithError("ciphertexts differ");
}

void Sha1Digest(benchmark::State& _state)
{
    util::Sha1Digest ours{};
    unsigned char reference[SHA_DIGEST_LENGTH];
    TimePair(
        _state, [&] { ours = util::sha1Digest(Data().data(), kSize); },
        [&] { SHA1(Data().data(), kSize, reference); });
    if (!std::equal(ours.begin(), ours.end(), reference))
        _state.SkipWithError("digests differ");
}

BENCHMARK(Aes256CbcEncrypt)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(Sha1Digest)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
