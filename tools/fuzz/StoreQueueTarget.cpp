/*
 * Starts a store on a folder whose saved files hold the input, then finishes the transactions it
 * reports. The folder belongs to this process and is emptied at the start of a run, so one input
 * cannot see files left by another. The seeds are made the other way round, by letting a real
 * store write those files and reading them back.
 */
#include "platform/store/Store.h"
#include "tools/fuzz/FuzzTargets.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace Kelvane::Tools {

namespace {

namespace shop = Kelvane::Store;

// Two products of the store's default file.
const char* const kFirstProduct = "kelvane.gold_pack_1";
// The seeds add a payment for this product without completing it, so their queue covers a purchase
// still under way.
const char* const kSecondProduct = "kelvane.gold_pack_2";

// A folder of this process for the store's files, emptied before each input and
// removed at exit.
const std::filesystem::path& StoreFolder()
{
    // The static object's destructor is what removes the folder at exit. Constructing it only
    // works out the path; the callers create the directory.
    static const struct Owned {
        std::filesystem::path path =
            std::filesystem::temp_directory_path() / ("fuzz-store-" + std::to_string(::getpid()));
        ~Owned()
        {
            std::error_code ignored;
            std::filesystem::remove_all(path, ignored);
        }
    } folder;
    return folder.path;
}

void Put(const char* _name, const uint8_t* _data, size_t _size)
{
    std::ofstream(StoreFolder() / _name, std::ios::binary).write(reinterpret_cast<const char*>(_data),
                                                                  std::streamsize(_size));
}

} // namespace

int FuzzStoreQueue(const uint8_t* _data, size_t _size)
{
    std::filesystem::remove_all(StoreFolder());
    std::filesystem::create_directories(StoreFolder());
    // The same bytes as the queue of unfinished transactions and as the receipt, each
    // with a damaged backup beside it.
    Put("store_queue.json", _data, _size);
    Put("store_receipt.json", _data, _size);
    // Half the bytes, rounded down, so a ten-byte input leaves a five-byte backup that is cut off
    // in the middle.
    Put("store_queue.json.bak", _data, _size / 2);
    Put("store_receipt.json.bak", _data, _size / 2);
    shop::Settings settings;
    settings.dataFolder = StoreFolder().string();
    // Created only after the files are in place, so that it starts from them.
    shop::Store store(settings);
    for (const shop::Transaction& transaction : store.GetTransactions())
        store.FinishTransaction(transaction.identifier);
    return 0;
}

std::vector<std::vector<uint8_t>> StoreQueueSeeds()
{
    std::filesystem::remove_all(StoreFolder());
    std::filesystem::create_directories(StoreFolder());
    shop::Settings settings;
    settings.dataFolder = StoreFolder().string();
    std::vector<std::vector<uint8_t>> seeds;
    {
        // The inner block ends the store's life before its files are opened for reading.
        shop::Store store(settings);
        store.AddPayment(shop::Payment{kFirstProduct, "user"});
        store.CompletePurchase(shop::TransactionState::Purchased);
        store.AddPayment(shop::Payment{kSecondProduct, "user"});
    }
    for (const char* name : {"store_queue.json", "store_receipt.json"}) {
        // A file that was not written fails to open and gives an empty seed.
        std::ifstream in(StoreFolder() / name, std::ios::binary);
        seeds.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return seeds;
}

} // namespace Kelvane::Tools
