/*
 * Turns the JSON of a quest book into a tree of owned records. QuestbookObject reads its texts and
 * then builds its conditions, reward and prerequisites, each of which reads its own part.
 * Conditions and parameters carry a type name, which selects the kind of Property that holds their
 * value. Missing members fall back to defaults, and those defaults matter later, when the quest is
 * tested against the game. Writing is not supported: the WriteJson bodies here only assert.
 */
#include "source/Questbook/Types.h"

#include "engine/Application/Application.h"
#include "engine/Core/Assert.h"
#include "source/Questbook/PropertyFactory.h"
#include "source/TQNUsers/Save/SaveJson.h"

namespace Kelvane::Fizzgrove::Questbook {

namespace {

constexpr const char* kSource = "Questbook/Types";

// The position of a name is its event type, which GameEvent::IsMet tests by number, so reordering
// the entries would change what existing documents ask for. The empty name at 0 stands for no
// event.
const char* const kEventNames[GameEvent::kEventCount] = {"",
                                                         "LevelCompleted",
                                                         "RainbowBubbleUnlocked",
                                                         "FireballBubbleUnlocked",
                                                         "ColourCrushBubbleUnlocked",
                                                         "EagleEyeUnlocked",
                                                         "CandyActive",
                                                         "GuestBirdActive",
                                                         "TheSkeensActive",
                                                         "OrchelActive",
                                                         "PimoActive",
                                                         "PeepletsActive",
                                                         "ZephraActive",
                                                         "LindraActive",
                                                         "TammelActive",
                                                         "HalloweenKarroActive",
                                                         "SuperKarroActive",
                                                         "ChristmasKarroActive"};

// The property of a type, read from the member _key (its default when the key is missing).
std::unique_ptr<Property> ReadProperty(const Json::Value& _json, const char* _key, const Engine::String& _type)
{
    // Null for a type name that no kind of property matches; the callers store that null, and
    // their getters check for it.
    std::unique_ptr<Property> property = Property::Create(_type);
    if (property) {
        const Json::Value* value = SaveJson::Find(_json, _key);
        // A missing member is passed on as a JSON null, so the property still exists and only its
        // value is the default.
        property->Deserialise(value ? *value : Json::Value());
    }
    return property;
}

} // namespace

const Engine::String kNumberType("number");
const Engine::String kBooleanType("boolean");
const Reward Reward::Empty;

void Reward::Reset()
{
    m_value = 0;
    m_stringValue = Engine::String();
    m_type = Engine::String();
}

void Reward::WriteJson(Json::Value&) const
{
    KELVANE_ASSERT(false, kSource);
}

void Reward::ReadJson(const Json::Value& _json)
{
    m_value = SaveJson::Read<int32_t>(_json, "Value", 0);
    m_type = SaveJson::ReadText(_json, "Type", Engine::String());
    m_stringValue = SaveJson::ReadText(_json, "StringValue", Engine::String());
}

std::unique_ptr<Property> Property::Create(const Engine::String& _type)
{
    const Engine::Application* application = Engine::Application::s_current;
    // A registered factory has the last word: when it returns null, the two standard kinds are not
    // tried. They serve when there is no application or it has no factory component.
    if (const PropertyFactory* factory = application ? application->GetComponent<PropertyFactory>() : nullptr)
        return factory->Create(_type);
    if (_type == kNumberType)
        return std::unique_ptr<Property>(PropertyFactory::CreateNumber());
    if (_type == kBooleanType)
        return std::unique_ptr<Property>(PropertyFactory::CreateBoolean());
    return nullptr;
}

void Property::WriteJson(Json::Value&) const
{
    KELVANE_ASSERT(false, kSource);
}

void NumericProperty::ReadJson(const Json::Value& _json)
{
    m_value = SaveJson::Read<int32_t>(_json, "Value", 0);
}

void BooleanProperty::ReadJson(const Json::Value& _json)
{
    m_value = SaveJson::Read<bool>(_json, "Value", false);
}

int32_t Param::GetNumber() const
{
    // The type text stands in for a runtime check before the cast. ReadJson creates m_value from
    // the same m_type, so the two agree as long as "number" yields a NumericProperty.
    return m_type == kNumberType && m_value ? static_cast<const NumericProperty&>(*m_value).GetValue() : 0;
}

void Param::Reset()
{
    m_name = Engine::String();
    m_type = Engine::String();
    m_value.reset();
}

void Param::WriteJson(Json::Value&) const
{
    KELVANE_ASSERT(false, kSource);
}

void Param::ReadJson(const Json::Value& _json)
{
    m_name = SaveJson::ReadText(_json, "Name", Engine::String());
    m_type = SaveJson::ReadText(_json, "Type", Engine::String());
    // Needs m_type, so the type has to be read first.
    m_value = ReadProperty(_json, "ParamValue", m_type);
}

int32_t AtomicFunction::GetRequiredNumber() const
{
    return m_type == kNumberType && m_requirement ? static_cast<const NumericProperty&>(*m_requirement).GetValue()
                                                   : 0;
}

bool AtomicFunction::GetRequiredFlag() const
{
    // False can mean a required false, another type or a missing requirement; callers tell these
    // apart through GetType and GetRequirement.
    return m_type == kBooleanType && m_requirement && static_cast<const BooleanProperty&>(*m_requirement).GetValue();
}

void AtomicFunction::Reset()
{
    m_name = Engine::String();
    m_type = Engine::String();
    m_operator = 0;
    m_requirement.reset();
    m_params.clear();
}

void AtomicFunction::WriteJson(Json::Value&) const
{
    KELVANE_ASSERT(false, kSource);
}

void AtomicFunction::ReadJson(const Json::Value& _json)
{
    m_name = SaveJson::ReadText(_json, "Name", Engine::String());
    m_type = SaveJson::ReadText(_json, "Type", Engine::String());
    // Created from m_type, which must already be read. The required-value getters rely on this
    // pairing for their casts.
    m_requirement = ReadProperty(_json, "Requirement", m_type);
    m_operator = SaveJson::Read<int32_t>(_json, "FunctionOperator", 0);
    // Parameters are appended, so calling this on a filled record without a Reset would keep the
    // old ones in front.
    for (const Json::Value& element : SaveJson::ReadArray(_json, "Params")) {
        auto param = std::make_unique<Param>();
        param->Deserialise(element);
        m_params.push_back(std::move(param));
    }
}

Engine::String GameEvent::GetEventName(int32_t _type)
{
    return _type >= 0 && _type < kEventCount ? kEventNames[_type] : "";
}

void GameEvent::Reset()
{
    m_type = 0;
    m_value = 0;
}

void GameEvent::ReadJson(const Json::Value& _json)
{
    // Clears the type first, because the search below leaves it alone when no name matches.
    Reset();
    const Engine::String name = SaveJson::ReadText(_json, "Type", Engine::String());
    for (int32_t type = 0; type < kEventCount; ++type) {
        // "CandyActive" stops at index 6. A missing "Type" reads as empty text and matches entry 0
        // at once.
        if (name == kEventNames[type]) {
            m_type = type;
            break;
        }
    }
    m_value = SaveJson::Read<int32_t>(_json, "Value", 0);
}

void QuestUnlockRequirement::Reset()
{
    m_type = kNone;
    m_questName = Engine::String();
    m_gameEvent.Reset();
}

void QuestUnlockRequirement::ReadJson(const Json::Value& _json)
{
    Reset();
    // Held in a local so that only the two known kinds reach m_type. A 5 in the document leaves
    // kNone, which IsMet counts as met.
    const int32_t type = SaveJson::Read<int32_t>(_json, "Type", kNone);
    if (type == kGameEvent) {
        m_type = kGameEvent;
        const Json::Value* event = SaveJson::Find(_json, "GameEvent");
        // Without a "GameEvent" member the event stays at index 0, which also counts as met.
        m_gameEvent.Deserialise(event ? *event : Json::Value());
    } else if (type == kQuestCompleted) {
        m_type = kQuestCompleted;
        // Only the member that belongs to the kind is filled; the other keeps its reset value, so
        // operator== does not see stray data.
        m_questName = SaveJson::ReadText(_json, "QuestName", Engine::String());
    }
}

// Left to the language, the members would go in reverse order of declaration: prerequisites,
// reward, then conditions.
QuestbookObject::~QuestbookObject()
{
    // The owned records go in a fixed order: conditions, prerequisites, then the reward.
    m_functions.clear();
    m_requirements.clear();
    m_reward.reset();
}

void QuestbookObject::Reset()
{
    m_hash = 0;
    m_name = m_title = m_superTitle = m_difficulty = Engine::String();
    m_functions.clear();
    m_requirements.clear();
}

void QuestbookObject::WriteJson(Json::Value&) const
{
    KELVANE_ASSERT(false, kSource);
}

void QuestbookObject::ReadJson(const Json::Value& _json)
{
    m_name = SaveJson::ReadText(_json, "Name", Engine::String());
    // Taken from the document, not computed from the name. Quests without a hash all read as 0,
    // and a book keeps only the first quest of a given hash.
    m_hash = SaveJson::Read<uint32_t>(_json, "Hash", 0);
    // Makes a missing text visible: a quest named "10Stars" without a title shows "10Stars Needs
    // Title", and the super title falls back to the same text.
    Engine::String untitled = m_name;
    untitled += " Needs Title";
    m_title = SaveJson::ReadText(_json, "Title", untitled);
    m_superTitle = SaveJson::ReadText(_json, "SuperTitle", untitled);
    // The default differs from "Free", so a quest that gives no difficulty has to meet its
    // conditions.
    m_difficulty = SaveJson::ReadText(_json, "Difficulty", "None");
    // Document order is kept, and it matters: the first entry is the one GetFirstFunction returns
    // and progress is measured by.
    for (const Json::Value& element : SaveJson::ReadArray(_json, "Functions")) {
        auto function = std::make_unique<AtomicFunction>();
        function->Deserialise(element);
        m_functions.push_back(std::move(function));
    }
    const Json::Value* reward = SaveJson::Find(_json, "AvailableReward");
    // Anything but an object leaves m_reward untouched, which is null on a new quest, so users of
    // GetReward must allow for null.
    if (reward && reward->isObject()) {
        m_reward = std::make_unique<Reward>();
        m_reward->Deserialise(*reward);
    }
    // An entry with no usable "Type" is still added, as a prerequisite of kind kNone that holds.
    for (const Json::Value& element : SaveJson::ReadArray(_json, "QuestRequirements")) {
        auto requirement = std::make_unique<QuestUnlockRequirement>();
        requirement->Deserialise(element);
        m_requirements.push_back(std::move(requirement));
    }
}

} // namespace Kelvane::Fizzgrove::Questbook
