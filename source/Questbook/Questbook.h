#pragma once
#include "crosslane/AssetsService.h"
#include "engine/Application/AppComponent.h"
#include "engine/Signals/SignalListener.h"
#include "source/Questbook/Types.h"

#include <map>
#include <memory>
#include <string>

namespace Kelvane::Fizzgrove::Questbook {

// A quest book: its quests by name (which owns them) and by hash, read from a JSON
// document in the number-and-check text form. The downloaded copy of the file wins
// over the shipped one; a successful "questbook" download reloads the book. A
// reload destroys every quest first, so quest pointers do not outlive it.
// Components find the main book as Questbook (it is added before the daily books)
// and the two daily books by their own classes.
class Questbook : public Engine::AppComponent, public ISerialisable, public Crosslane_Legacy::SignalListener {
    KELVANE_CLASS(Questbook, Engine::AppComponent)

public:
    // An empty book without files.
    Questbook() = default;
    // An empty book over its two files; it reloads on _assets' download-ended signal
    // (null: it never reloads by itself).
    Questbook(Crosslane_Legacy::AssetsService* _assets, const Engine::String& _shippedFile,
              const Engine::String& _downloadedFile);

    // The running application's main book, or null.
    static Questbook* FindMain();

    // Reads the downloaded file, or the shipped one when the downloaded one cannot be
    // read or decoded. A file that decodes but is not JSON leaves the book as it was
    // and stops there. Failures are logged with the file's name.
    void Load();
    // The entry the "questbook" download calls when it ends: a success under exactly
    // that key reloads the book; anything else changes nothing.
    void OnAssetsFetched(bool _success, const std::string& _key, const Crosslane_Legacy::AssetsService::Files& _files);

    const std::map<Engine::String, std::unique_ptr<QuestbookObject>>& GetQuestsByName() const { return m_byName; }
    const std::map<uint32_t, QuestbookObject*>& GetQuestsByHash() const { return m_byHash; }
    // Null when the book has no quest of that hash or name.
    QuestbookObject* FindQuestByHash(uint32_t _hash) const;
    QuestbookObject* FindQuest(const Engine::String& _name) const;
    // False when the book has no quest of that name, else the quest's IsComplete.
    bool IsQuestComplete(const Engine::String& _name) const;

    void Reset() override;
    void WriteJson(Json::Value&) const override;
    // The root array's quests in order; a quest whose name or hash an earlier one
    // took is dropped. Any other root leaves the book empty.
    void ReadJson(const Json::Value& _json) override;

private:
    enum eRead { kUnread, kUndecodable, kDecoded };
    // Reads, decodes and, when it parses, deserialises one file.
    eRead LoadFile(const Engine::String& _file);

    std::map<Engine::String, std::unique_ptr<QuestbookObject>> m_byName;
    std::map<uint32_t, QuestbookObject*> m_byHash;
    Engine::String m_shippedFile;
    Engine::String m_downloadedFile;
};

// The pool of daily challenges.
class QuestbookDaily : public Questbook {
    KELVANE_CLASS(QuestbookDaily, Questbook)

public:
    using Questbook::Questbook;
};

// The pool of daily bonus rewards.
class QuestbookDailyRewards : public Questbook {
    KELVANE_CLASS(QuestbookDailyRewards, Questbook)

public:
    using Questbook::Questbook;
};

} // namespace Kelvane::Fizzgrove::Questbook
