/*
 * Loads a quest book from its files and answers lookups by name or hash. Load tries the downloaded
 * file and then the shipped one; LoadFile reads, decodes and parses the text, and the resulting
 * JSON array becomes quests in ReadJson. A matching download signal runs Load again. The name map
 * owns the quests while the hash map only points at them, so the two must be filled and emptied
 * together.
 */
#include "source/Questbook/Questbook.h"

#include "crosslane/Util/StringProtection.h"
#include "engine/Application/Application.h"
#include "engine/Core/Assert.h"
#include "engine/Core/Log.h"
#include "engine/IO/FileUtils.h"

#include <json/reader.h>

#include <memory>

namespace Kelvane::Fizzgrove::Questbook {

namespace {

constexpr const char* kDownloadKey = "questbook";

void LogBookError(const Engine::String& _file, const char* _what)
{
    Engine::LogError((std::string("quest book ") + _file.CStr() + ": " + _what).c_str());
}

} // namespace

Questbook::Questbook(Crosslane_Legacy::AssetsService* _assets, const Engine::String& _shippedFile,
                     const Engine::String& _downloadedFile)
    : m_shippedFile(_shippedFile), m_downloadedFile(_downloadedFile)
{
    if (_assets)
        _assets->m_assetsLoaded.Connect({this, &Questbook::OnAssetsFetched});
}

Questbook* Questbook::FindMain()
{
    const Engine::Application* application = Engine::Application::s_current;
    return application ? application->GetComponent<Questbook>() : nullptr;
}

void Questbook::Load()
{
    // Both kUnread and kUndecodable fall through to the shipped file. A book built without file
    // names gets kUnread twice and stays as it is.
    if (LoadFile(m_downloadedFile) == kDecoded)
        return;
    LoadFile(m_shippedFile);
}

Questbook::eRead Questbook::LoadFile(const Engine::String& _file)
{
    char* buffer = nullptr;
    size_t size = 0;
    if (_file.IsEmpty() || !Engine::FileUtils::ReadFile(_file.CStr(), buffer, size))
        return kUnread;
    // Takes over the array from ReadFile, so each return below frees it with delete[].
    const std::unique_ptr<char[]> bytes(buffer);
    std::string text;
    if (!Crosslane_Legacy::DecryptStringFromU32NumbersAndCRCText(std::string(bytes.get(), size), text)) {
        LogBookError(_file, "not in the number-and-check form (length not a whole number of groups, or a failed "
                            "check); refused");
        return kUndecodable;
    }
    Json::Value root;
    Json::CharReaderBuilder builder;
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::string errors;
    if (!reader->parse(text.data(), text.data() + text.size(), &root, &errors)) {
        LogBookError(_file, ("decodes to text that is not JSON; the book is left as it was: " + errors).c_str());
        return kDecoded;
    }
    if (!root.isArray())
        LogBookError(_file, "the document is not an array of quests; the book is empty");
    // Also reached with a root that is not an array, from which ReadJson adds no quests.
    Deserialise(root);
    return kDecoded;
}

void Questbook::OnAssetsFetched(bool _success, const std::string& _key, const Crosslane_Legacy::AssetsService::Files&)
{
    if (_success && _key == kDownloadKey)
        Load();
}

QuestbookObject* Questbook::FindQuestByHash(uint32_t _hash) const
{
    const auto found = m_byHash.find(_hash);
    return found == m_byHash.end() ? nullptr : found->second;
}

QuestbookObject* Questbook::FindQuest(const Engine::String& _name) const
{
    const auto found = m_byName.find(_name);
    return found == m_byName.end() ? nullptr : found->second.get();
}

bool Questbook::IsQuestComplete(const Engine::String& _name) const
{
    const QuestbookObject* quest = FindQuest(_name);
    return quest && quest->IsComplete();
}

void Questbook::Reset()
{
    // The plain pointers go first, so the hash map does not hold pointers to quests already
    // destroyed.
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
        // Both keys are checked before either map changes, which keeps the maps paired. If "A"
        // with hash 7 is in the book, "B" with hash 7 is destroyed here and appears in neither
        // map.
        if (m_byName.contains(quest->GetName()) || m_byHash.contains(quest->GetHash()))
            continue;
        // The pointer is taken while quest still owns the object; the move below hands over
        // ownership without changing the object's address.
        m_byHash[quest->GetHash()] = quest.get();
        m_byName[quest->GetName()] = std::move(quest);
    }
}

} // namespace Kelvane::Fizzgrove::Questbook
