/*
 * Checks AesCipher against published vectors, against OpenSSL and against itself, and checks the
 * two code paths of Rijndael against each other. The hex helper turns text into key and data
 * bytes, opensslCbc supplies independent results, and errorOf turns a constructor's exception into
 * a string to compare. Unpadded mode doubles as a tool: it exposes the padding another mode wrote
 * and builds blocks with a chosen last byte. Random inputs come from generators with fixed seeds,
 * so a failure repeats on the next run.
 */
#include "tarnel/modules/lang/Exception.h"
#include "tarnel/modules/util/AesCipher.h"
#include "tarnel/modules/util/BaseN.h"
#include "tarnel/modules/util/Rijndael.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <cstdlib>
#include <random>

namespace {

using util::AesCipher;

std::vector<uint8_t> hex(const std::string& _text)
{
    std::string bytes = util::Hex::decode(_text);
    return {bytes.begin(), bytes.end()};
}

// The reference: OpenSSL's AES-CBC with a zero IV and its own PKCS #7 or no padding.
std::vector<uint8_t> opensslCbc(const std::vector<uint8_t>& _key, const std::vector<uint8_t>& _input, bool _encrypt,
                                bool _pad)
{
    const EVP_CIPHER* cipher = _key.size() == 16 ? EVP_aes_128_cbc()
                               : _key.size() == 24 ? EVP_aes_192_cbc()
                                                   : EVP_aes_256_cbc();
    uint8_t iv[16] = {};
    EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
    EVP_CipherInit_ex(context, cipher, nullptr, _key.data(), iv, _encrypt ? 1 : 0);
    EVP_CIPHER_CTX_set_padding(context, _pad ? 1 : 0);
    // Padding adds at most one 16-byte block, so 32 spare bytes cover what the update and final
    // calls write together. The surplus is cut off at the end.
    std::vector<uint8_t> output(_input.size() + 32);
    int length = 0;
    int final = 0;
    EVP_CipherUpdate(context, output.data(), &length, _input.data(), static_cast<int>(_input.size()));
    // The final call must write behind the bytes the update produced; when encrypting with padding
    // it emits the last block.
    EVP_CipherFinal_ex(context, output.data() + length, &final);
    EVP_CIPHER_CTX_free(context);
    output.resize(static_cast<std::size_t>(length + final));
    return output;
}

// Returns the message of the exception the constructor throws, or an empty string when the key is
// accepted.
std::string errorOf(const std::vector<uint8_t>& _key, AesCipher::KeyLengthBits _bits)
{
    try {
        AesCipher cipher(_key, _bits, AesCipher::PAD_MODE_PKCS7);
    } catch (const lang::Exception& error) {
        return error.what();
    }
    return "";
}

TEST(AesCipher, FirstBlockMatchesTheFipsKnownAnswers)
{
    struct Vector {
        const char* key;
        const char* ciphertext;
    };
    // FIPS-197 appendix C, plaintext 00112233445566778899aabbccddeeff.
    const Vector vectors[] = {
        {"000102030405060708090A0B0C0D0E0F", "69C4E0D86A7B0430D8CDB78070B4C55A"},
        {"000102030405060708090A0B0C0D0E0F1011121314151617", "DDA97CA4864CDFE06EAF70A0EC0D7191"},
        {"000102030405060708090A0B0C0D0E0F101112131415161718191A1B1C1D1E1F", "8EA2B7CA516745BFEAFC49904B496089"},
        // FIPS-197 appendix B.
        {"2B7E151628AED2A6ABF7158809CF4F3C", "3925841D02DC09FBDC118597196A0B32"},
    };
    // Runs parallel to vectors, entry by entry; the fourth plaintext belongs to the appendix B
    // key.
    const char* plaintexts[] = {"00112233445566778899AABBCCDDEEFF", "00112233445566778899AABBCCDDEEFF",
                                "00112233445566778899AABBCCDDEEFF", "3243F6A8885A308D313198A2E0370734"};
    for (std::size_t i = 0; i < std::size(vectors); ++i) {
        // Each plaintext is a single block and the chaining value is zero, so CBC gives the bare
        // block cipher's result. Without padding the output stays at 16 bytes and can be compared
        // whole.
        AesCipher cipher(hex(vectors[i].key), AesCipher::KEY_LENGTH_BITS_FROM_KEY, AesCipher::PAD_MODE_NOPAD);
        std::vector<uint8_t> output;
        cipher.encrypt(hex(plaintexts[i]), output);
        EXPECT_EQ(util::Hex::encode(output.data(), output.size()), vectors[i].ciphertext) << vectors[i].key;
        std::vector<uint8_t> back;
        EXPECT_TRUE(cipher.decrypt(output, back));
        EXPECT_EQ(back, hex(plaintexts[i]));
    }
}

TEST(AesCipher, MatchesOpenSslOnRandomDataForEveryKeySizeAndMode)
{
    std::mt19937 random(12);
    for (std::size_t keySize : {16u, 24u, 32u}) {
        for (int round = 0; round < 40; ++round) {
            std::vector<uint8_t> key(keySize);
            for (uint8_t& byte : key)
                byte = static_cast<uint8_t>(random());
            // Lengths run from 1 to 200, which mixes partial blocks, exact multiples of 16 and
            // inputs shorter than one block.
            std::vector<uint8_t> data(random() % 200 + 1);
            for (uint8_t& byte : data)
                byte = static_cast<uint8_t>(random());

            auto pkcs7 = AesCipher::create(key, AesCipher::KEY_LENGTH_BITS_FROM_KEY, AesCipher::PAD_MODE_PKCS7);
            std::vector<uint8_t> ours;
            pkcs7->encrypt(data, ours);
            ASSERT_EQ(ours, opensslCbc(key, data, true, true));

            // ISO 10126 filler is random: OpenSSL without padding must give back our padded text.
            auto iso = AesCipher::create(key, AesCipher::KEY_LENGTH_BITS_FROM_KEY, AesCipher::PAD_MODE_ISO10126);
            iso->encrypt(data, ours);
            std::vector<uint8_t> padded = opensslCbc(key, ours, false, false);
            // Padding is added even to whole blocks: 20 bytes give (20 / 16 + 1) * 16 = 32, and 32
            // bytes give 48.
            ASSERT_EQ(padded.size(), (data.size() / 16 + 1) * 16);
            // The last byte counts the padding including itself, so 20 bytes padded to 32 must end
            // in 12.
            EXPECT_EQ(padded.back(), padded.size() - data.size());
            EXPECT_TRUE(std::equal(data.begin(), data.end(), padded.begin()));
            std::vector<uint8_t> back;
            ASSERT_TRUE(iso->decrypt(ours, back));
            EXPECT_EQ(back, data);

            // Unpadded mode takes whole blocks only, so the data is cut down to a multiple of 16:
            // 45 bytes leave 32. Data under 16 bytes leaves nothing, and the check is skipped.
            std::vector<uint8_t> blocks(data.begin(), data.begin() + static_cast<long>(data.size() / 16 * 16));
            auto raw = AesCipher::create(key, AesCipher::KEY_LENGTH_BITS_FROM_KEY, AesCipher::PAD_MODE_NOPAD);
            std::vector<uint8_t> plain;
            if (!blocks.empty()) {
                raw->encrypt(blocks, ours);
                ASSERT_EQ(ours, opensslCbc(key, blocks, true, false));
                ASSERT_TRUE(raw->decrypt(ours, plain));
                EXPECT_EQ(plain, blocks);
            }
        }
    }
}

// The processor's AES instructions (where it has them) and the table code give the same
// bytes, in place too, for runs of blocks around the four that decryption takes at once.
TEST(Rijndael, InstructionsAndTablesAgreeInBothDirections)
{
    std::mt19937 random(5);
    for (int keyBits : {128, 192, 256}) {
        // Runs of 1 to 13 blocks cover fewer than four, exact groups of four, and groups followed
        // by one, two or three left over.
        for (std::size_t blocks = 1; blocks <= 13; ++blocks) {
            std::vector<uint8_t> key(std::size_t(keyBits / 8));
            for (uint8_t& byte : key)
                byte = static_cast<uint8_t>(random());
            std::vector<uint8_t> text(blocks * 16);
            for (uint8_t& byte : text)
                byte = static_cast<uint8_t>(random());

            std::vector<uint8_t> fast(text.size());
            std::vector<uint8_t> tables(text.size());
            util::Rijndael withInstructions(keyBits);
            util::Rijndael withTables(keyBits, false);
            withInstructions.expandEncryptionKey(key.data());
            withTables.expandEncryptionKey(key.data());
            withInstructions.encryptCbc(text.data(), fast.data(), blocks);
            withTables.encryptCbc(text.data(), tables.data(), blocks);
            // Stops here on a mismatch, since the decryption below starts from these ciphertexts.
            ASSERT_EQ(fast, tables) << keyBits << " bits, " << blocks << " blocks";

            // Rijndael wants the key expanded for the direction in use, so both objects get the
            // decryption schedule before they go on.
            withInstructions.expandDecryptionKey(key.data());
            withTables.expandDecryptionKey(key.data());
            // Input and output are the same buffer. CBC needs the previous ciphertext block to
            // recover the next plaintext block, so decryption has to keep that block before
            // overwriting it.
            withInstructions.decryptCbc(fast.data(), fast.data(), blocks);
            withTables.decryptCbc(tables.data(), tables.data(), blocks);
            ASSERT_EQ(fast, text) << keyBits << " bits, " << blocks << " blocks";
            ASSERT_EQ(tables, text) << keyBits << " bits, " << blocks << " blocks";
        }
    }
}

TEST(AesCipher, RejectsBadKeySizesWithTheirMessages)
{
    // With the length taken from the key, the key itself must be 16, 24 or 32 bytes. With a fixed
    // length, the key must match it, so the 32-byte key below fails although its size is valid in
    // itself.
    EXPECT_EQ(errorOf(std::vector<uint8_t>(20), AesCipher::KEY_LENGTH_BITS_FROM_KEY),
              "Key length (20) is not either 16, 24 or 32 octets");
    EXPECT_EQ(errorOf(std::vector<uint8_t>(32), AesCipher::KEY_LENGTH_BITS_128),
              "Invalid key length for decrypter: 32, expected: 16");
    // The cast makes a value outside the named ones, to reach the check on the mode rather than on
    // the key.
    EXPECT_EQ(errorOf(std::vector<uint8_t>(16), static_cast<AesCipher::KeyLengthBits>(7)),
              "Unexpected KeyLengthBits value");
    EXPECT_EQ(errorOf(std::vector<uint8_t>(24), AesCipher::KEY_LENGTH_BITS_192), "");
}

TEST(AesCipher, PadsWholeBlocksAndRefusesUnpaddedRemainders)
{
    std::vector<uint8_t> key(16, 7);
    AesCipher pkcs7(key, AesCipher::KEY_LENGTH_BITS_FROM_KEY, AesCipher::PAD_MODE_PKCS7);
    AesCipher raw(key, AesCipher::KEY_LENGTH_BITS_FROM_KEY, AesCipher::PAD_MODE_NOPAD);
    std::vector<uint8_t> output;
    pkcs7.encrypt(std::vector<uint8_t>(15, 1), output);
    EXPECT_EQ(output.size(), 16u);
    // A full block still gets padding, here a whole block of sixteen bytes of value 16. Otherwise
    // the decrypter could not tell data from padding.
    pkcs7.encrypt(std::vector<uint8_t>(16, 1), output);
    ASSERT_EQ(output.size(), 32u);
    std::vector<uint8_t> plain;
    // Decrypting without padding mode leaves the filler in place, so the second block can be
    // inspected.
    ASSERT_TRUE(raw.decrypt(output, plain));
    EXPECT_EQ(std::vector<uint8_t>(plain.begin() + 16, plain.end()), std::vector<uint8_t>(16, 16));

    EXPECT_THROW(raw.encrypt(std::vector<uint8_t>(15, 1), output), lang::Exception);
    raw.encrypt(std::vector<uint8_t>(32, 1), output);
    EXPECT_EQ(output.size(), 32u);
    // Equal plaintext blocks under one key and a zero IV give equal first blocks.
    std::vector<uint8_t> again;
    raw.encrypt(std::vector<uint8_t>(16, 1), again);
    EXPECT_TRUE(std::equal(again.begin(), again.end(), output.begin()));
}

TEST(AesCipher, DecryptChecksLengthAndFinalCountOnly)
{
    std::vector<uint8_t> key(32, 3);
    AesCipher raw(key, AesCipher::KEY_LENGTH_BITS_256, AesCipher::PAD_MODE_NOPAD);
    AesCipher padded(key, AesCipher::KEY_LENGTH_BITS_256, AesCipher::PAD_MODE_ISO10126);
    // Encrypts one block that ends in the given byte. The padded cipher shares the key and will
    // read that byte as its padding count.
    auto sealed = [&](uint8_t _last) {
        std::vector<uint8_t> block(16, 9), output;
        block.back() = _last;
        raw.encrypt(block, output);
        return output;
    };
    // The output is filled beforehand, to show that a length that is no multiple of 16 fails, and
    // an empty input succeeds, without touching it.
    std::vector<uint8_t> output{1, 2, 3};
    EXPECT_FALSE(padded.decrypt(std::vector<uint8_t>(17), output));
    EXPECT_EQ(output, (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_TRUE(padded.decrypt({}, output));
    EXPECT_EQ(output, (std::vector<uint8_t>{1, 2, 3}));
    // A count of 17 exceeds the block and is refused, yet the output already holds the 16
    // decrypted bytes. Callers must go by the return value, not by the output.
    EXPECT_FALSE(padded.decrypt(sealed(17), output));
    EXPECT_EQ(output.size(), 16u);
    // A count of zero is accepted and removes nothing, while 16 removes the whole block. The bytes
    // before the count are 9s in each case and are not compared with it.
    EXPECT_TRUE(padded.decrypt(sealed(0), output));
    EXPECT_EQ(output.size(), 16u);
    EXPECT_TRUE(padded.decrypt(sealed(16), output));
    EXPECT_TRUE(output.empty());

    std::vector<uint8_t> kept{4, 5};
    // Encrypting nothing produces no padding block and leaves the output as it was.
    padded.encrypt({}, kept);
    EXPECT_EQ(kept, (std::vector<uint8_t>{4, 5}));
}

TEST(AesCipher, RoundTripsEveryLengthInBothPaddedModes)
{
    std::vector<uint8_t> key(24, 0x5A);
    for (auto mode : {AesCipher::PAD_MODE_PKCS7, AesCipher::PAD_MODE_ISO10126}) {
        AesCipher cipher(key, AesCipher::KEY_LENGTH_BITS_FROM_KEY, mode);
        // Starts at 1 because empty input leaves the output untouched. Length 70 pads to 80 bytes,
        // so one to five blocks are covered.
        for (std::size_t length = 1; length <= 70; ++length) {
            std::vector<uint8_t> data(length);
            for (std::size_t i = 0; i < length; ++i)
                data[i] = static_cast<uint8_t>(i * 31);
            std::vector<uint8_t> sealed, opened;
            cipher.encrypt(data, sealed);
            ASSERT_TRUE(cipher.decrypt(sealed, opened));
            EXPECT_EQ(opened, data) << length;
            // In place: the output is the input itself.
            std::vector<uint8_t> inPlace = data;
            // The vector grows here, 16 bytes becoming 32, so encrypt must not lose its input when
            // it resizes the output.
            cipher.encrypt(inPlace, inPlace);
            // ISO 10126 filler is random, so two encryptions of the same data need not match; only
            // PKCS #7 results can be compared.
            if (mode == AesCipher::PAD_MODE_PKCS7) {
                EXPECT_EQ(inPlace, sealed) << length;
            }
            ASSERT_TRUE(cipher.decrypt(inPlace, inPlace));
            EXPECT_EQ(inPlace, data) << length;
        }
    }
}

} // namespace

// The random padding leaves the C library's stream alone: a seeded level draws from it, and a
// save made during the level must not move the level's next draw.
TEST(AesCipher, RandomPaddingDrawsNothingFromTheCLibrarysStream)
{
    std::srand(7);
    const int expected = std::rand();
    // Seeding again replays the stream, so the next draw should equal the one noted above. Three
    // bytes need 13 bytes of padding; had the filler come from rand, the stream would have moved
    // on.
    std::srand(7);
    AesCipher cipher(std::vector<uint8_t>(32, 1), AesCipher::KEY_LENGTH_BITS_256, AesCipher::PAD_MODE_ISO10126);
    std::vector<uint8_t> sealed;
    cipher.encrypt(std::vector<uint8_t>(3, 2), sealed);
    EXPECT_EQ(std::rand(), expected);
}
