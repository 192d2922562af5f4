#pragma once
#include "engine/Application/AppComponent.h"
#include "source/Questbook/Types.h"

#include <map>
#include <memory>

namespace Kelvane::Fizzgrove::Questbook {

// A quest book: its quests by name (which owns them) and by hash. Components find
// the main book as Questbook and the two daily books by their own classes.
class Questbook : public Engine::AppComponent, public ISerialisable {
    KELVANE_CLASS(Questbook, Engine::AppComponent)

public:
    const std::map<Engine::String, std::unique_ptr<QuestbookObject>>& GetQuestsByName() const { return m_byName; }
    const std::map<uint32_t, QuestbookObject*>& GetQuestsByHash() const { return m_byHash; }
    // Null when the book has no quest of that hash.
    QuestbookObject* FindQuestByHash(uint32_t _hash) const;

    void Reset() override;
    void WriteJson(Json::Value&) const override;
    // The root array's quests in order; a quest whose name or hash an earlier one
    // took is dropped. Any other root leaves the book empty.
    void ReadJson(const Json::Value& _json) override;

private:
    std::map<Engine::String, std::unique_ptr<QuestbookObject>> m_byName;
    std::map<uint32_t, QuestbookObject*> m_byHash;
};

// The pool of daily challenges.
class QuestbookDaily : public Questbook {
    KELVANE_CLASS(QuestbookDaily, Questbook)
};

// The pool of daily bonus rewards.
class QuestbookDailyRewards : public Questbook {
    KELVANE_CLASS(QuestbookDailyRewards, Questbook)
};

} // namespace Kelvane::Fizzgrove::Questbook
