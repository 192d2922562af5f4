#include "source/Questbook/Types.h"

#include "engine/Application/Application.h"
#include "engine/Core/Assert.h"
#include "source/Questbook/Evaluator.h"
#include "source/TQNUsers/Save/SaveJson.h"

namespace Kelvane::Fizzgrove::Questbook {

namespace {

constexpr const char* kSource = "Questbook/Types";
const Engine::String kNumberType("number");
const Engine::String kBooleanType("boolean");

} // namespace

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
    if (_type == kNumberType)
        return std::make_unique<NumericProperty>();
    if (_type == kBooleanType)
        return std::make_unique<BooleanProperty>();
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

void AtomicFunction::Reset()
{
    m_name = Engine::String();
    m_type = Engine::String();
    m_operator = 0;
    m_requirement.reset();
}

void AtomicFunction::WriteJson(Json::Value&) const
{
    KELVANE_ASSERT(false, kSource);
}

void AtomicFunction::ReadJson(const Json::Value& _json)
{
    m_name = SaveJson::ReadText(_json, "Name", Engine::String());
    m_type = SaveJson::ReadText(_json, "Type", Engine::String());
    m_requirement = Property::Create(m_type);
    if (m_requirement) {
        const Json::Value* requirement = SaveJson::Find(_json, "Requirement");
        m_requirement->Deserialise(requirement ? *requirement : Json::Value());
    }
    m_operator = SaveJson::Read<int32_t>(_json, "FunctionOperator", 0);
}

bool QuestbookObject::GetProgress(int32_t& _current, int32_t& _target) const
{
    const AtomicFunction* function = GetFirstFunction();
    if (!function)
        return false;
    if (function->GetType() == kBooleanType) {
        _current = 0;
        _target = 1;
        return true;
    }
    if (function->GetType() != kNumberType)
        return false;
    const Engine::Application* application = Engine::Application::s_current;
    Evaluator* evaluator = application ? application->GetComponent<Evaluator>() : nullptr;
    _current = evaluator ? evaluator->EvaluateNumber(function->GetName()) : 0;
    const auto* requirement = static_cast<const NumericProperty*>(function->GetRequirement());
    _target = requirement ? requirement->GetValue() : 0;
    return true;
}

void QuestbookObject::Reset()
{
    m_hash = 0;
    m_name = m_title = m_superTitle = m_difficulty = Engine::String();
    m_functions.clear();
}

void QuestbookObject::WriteJson(Json::Value&) const
{
    KELVANE_ASSERT(false, kSource);
}

void QuestbookObject::ReadJson(const Json::Value& _json)
{
    m_name = SaveJson::ReadText(_json, "Name", Engine::String());
    m_hash = SaveJson::Read<uint32_t>(_json, "Hash", 0);
    Engine::String untitled = m_name;
    untitled += " Needs Title";
    m_title = SaveJson::ReadText(_json, "Title", untitled);
    m_superTitle = SaveJson::ReadText(_json, "SuperTitle", untitled);
    m_difficulty = SaveJson::ReadText(_json, "Difficulty", "None");
    for (const Json::Value& element : SaveJson::ReadArray(_json, "Functions")) {
        auto function = std::make_unique<AtomicFunction>();
        function->Deserialise(element);
        m_functions.push_back(std::move(function));
    }
    const Json::Value* reward = SaveJson::Find(_json, "AvailableReward");
    if (reward && reward->isObject()) {
        m_reward = std::make_unique<Reward>();
        m_reward->Deserialise(*reward);
    }
}

} // namespace Kelvane::Fizzgrove::Questbook
