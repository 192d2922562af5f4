#include "source/Questbook/Questbook.h"

#include "engine/Core/Assert.h"

namespace Kelvane::Fizzgrove::Questbook {

QuestbookObject* Questbook::FindQuestByHash(uint32_t _hash) const
{
    const auto found = m_byHash.find(_hash);
    return found == m_byHash.end() ? nullptr : found->second;
}

void Questbook::Reset()
{
    m_byHash.clear();
    m_byName.clear();
}

void Questbook::WriteJson(Json::Value&) const
{
    KELVANE_ASSERT(false, "Questbook/Questbook");
}

void Questbook::ReadJson(const Json::Value& _json)
{
    if (!_json.isArray())
        return;
    for (const Json::Value& element : _json) {
        auto quest = std::make_unique<QuestbookObject>();
        quest->Deserialise(element);
        if (m_byName.contains(quest->GetName()) || m_byHash.contains(quest->GetHash()))
            continue;
        m_byHash[quest->GetHash()] = quest.get();
        m_byName[quest->GetName()] = std::move(quest);
    }
}

} // namespace Kelvane::Fizzgrove::Questbook
