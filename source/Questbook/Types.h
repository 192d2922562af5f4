#pragma once
#include "engine/Core/String.h"
#include "source/TQNUsers/Save/ISaveComponent.h"

#include <cstdint>
#include <memory>
#include <vector>

// The records of a quest book, read from its JSON document. They are read-only:
// writing one back is a programming error.
namespace Kelvane::Fizzgrove::Questbook {

// What completing a quest grants: an amount of a kind ("gold", "fireball", ...).
class Reward : public ISerialisable {
public:
    // Value 0 and empty texts, for callers that need a reward where a quest has none.
    static const Reward Empty;

    Reward() = default;
    Reward(int32_t _value, const Engine::String& _stringValue, const Engine::String& _type)
        : m_value(_value), m_stringValue(_stringValue), m_type(_type)
    {
    }

    int32_t GetValue() const { return m_value; }
    const Engine::String& GetStringValue() const { return m_stringValue; }
    const Engine::String& GetType() const { return m_type; }
    void SetValue(int32_t _value) { m_value = _value; }
    void SetStringValue(const Engine::String& _value) { m_stringValue = _value; }
    void SetType(const Engine::String& _type) { m_type = _type; }

    void Reset() override;
    void WriteJson(Json::Value&) const override;
    // "Value" when numeric, "Type" and "StringValue" when strings; else 0 and empty.
    void ReadJson(const Json::Value& _json) override;

private:
    int32_t m_value = 0;
    Engine::String m_stringValue;
    Engine::String m_type;
};

// A typed value of a condition: a number or a boolean, read from "Value".
class Property : public ISerialisable {
public:
    // The property for a condition type, "number" or "boolean"; null for any other.
    static std::unique_ptr<Property> Create(const Engine::String& _type);
    void WriteJson(Json::Value&) const override;
};

class NumericProperty : public Property {
public:
    int32_t GetValue() const { return m_value; }
    void Reset() override { m_value = 0; }
    void ReadJson(const Json::Value& _json) override;

private:
    int32_t m_value = 0;
};

class BooleanProperty : public Property {
public:
    bool GetValue() const { return m_value; }
    void Reset() override { m_value = false; }
    // A number reads as true when it is not zero.
    void ReadJson(const Json::Value& _json) override;

private:
    bool m_value = false;
};

// One condition of a quest: a named game statistic compared with a required value.
class AtomicFunction : public ISerialisable {
public:
    const Engine::String& GetName() const { return m_name; }
    const Engine::String& GetType() const { return m_type; }
    int32_t GetOperator() const { return m_operator; }
    // Null when the type names no kind of value.
    const Property* GetRequirement() const { return m_requirement.get(); }

    void Reset() override;
    void WriteJson(Json::Value&) const override;
    void ReadJson(const Json::Value& _json) override;

private:
    int32_t m_operator = 0;
    Engine::String m_name;
    Engine::String m_type;
    std::unique_ptr<Property> m_requirement;
};

// One quest: its identity (name and hash), texts, conditions and reward.
class QuestbookObject : public ISerialisable {
public:
    uint32_t GetHash() const { return m_hash; }
    const Engine::String& GetName() const { return m_name; }
    const Engine::String& GetTitle() const { return m_title; }
    const Engine::String& GetSuperTitle() const { return m_superTitle; }
    const Engine::String& GetDifficulty() const { return m_difficulty; }
    // May be null.
    Reward* GetReward() const { return m_reward.get(); }
    // The first condition, or null when the quest has none.
    const AtomicFunction* GetFirstFunction() const { return m_functions.empty() ? nullptr : m_functions[0].get(); }

    // The progress of the first condition: a number condition gives the current
    // value of its statistic (through the application's Evaluator, 0 without one)
    // and its required number; a boolean condition gives 0 and 1. False, with the
    // outputs untouched, without a condition or for another type.
    bool GetProgress(int32_t& _current, int32_t& _target) const;

    // Name, hash and texts; the reward is kept.
    void Reset() override;
    void WriteJson(Json::Value&) const override;
    void ReadJson(const Json::Value& _json) override;

private:
    uint32_t m_hash = 0;
    Engine::String m_name;
    Engine::String m_title;
    Engine::String m_superTitle;
    Engine::String m_difficulty;
    std::vector<std::unique_ptr<AtomicFunction>> m_functions;
    std::unique_ptr<Reward> m_reward;
};

} // namespace Kelvane::Fizzgrove::Questbook
