#pragma once
#include "engine/Core/String.h"
#include "source/TQNUsers/Save/ISaveComponent.h"

#include <cstdint>
#include <memory>
#include <vector>

// The records of a quest book, read from its JSON document. They are read-only:
// writing one back is a programming error. A quest owns the whole tree below it.
namespace Kelvane::Fizzgrove::Questbook {

// The two kinds of statistic and required value a condition names.
extern const Engine::String kNumberType;  // "number"
extern const Engine::String kBooleanType; // "boolean"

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
    // "Value" when numeric (a real is cut toward 0), "Type" and "StringValue" when
    // strings; else 0 and empty.
    void ReadJson(const Json::Value& _json) override;

private:
    int32_t m_value = 0;
    Engine::String m_stringValue;
    Engine::String m_type;
};

// A typed value of a condition or parameter: a number or a boolean, read from "Value".
class Property : public ISerialisable {
public:
    // A new property for a type name, from the application's PropertyFactory (or,
    // with no application, the two standard kinds); null for a name none makes.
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

// One named argument of a condition ("LevelNumber", "AreaNumber").
class Param : public ISerialisable {
public:
    const Engine::String& GetName() const { return m_name; }
    const Engine::String& GetType() const { return m_type; }
    // Null when the type names no kind of value.
    const Property* GetValue() const { return m_value.get(); }
    // The value of a number parameter; 0 for another kind.
    int32_t GetNumber() const;

    bool operator==(const Param& _other) const { return m_name == _other.m_name; }

    void Reset() override;
    void WriteJson(Json::Value&) const override;
    void ReadJson(const Json::Value& _json) override;

private:
    Engine::String m_name;
    Engine::String m_type;
    std::unique_ptr<Property> m_value;
};

using Params = std::vector<std::unique_ptr<Param>>;

// One condition of a quest: a named game statistic compared with a required value.
class AtomicFunction : public ISerialisable {
public:
    const Engine::String& GetName() const { return m_name; }
    const Engine::String& GetType() const { return m_type; }
    int32_t GetOperator() const { return m_operator; }
    // Null when the type names no kind of value.
    const Property* GetRequirement() const { return m_requirement.get(); }
    // The required number of a number condition; 0 otherwise.
    int32_t GetRequiredNumber() const;
    // The required flag of a boolean condition; false otherwise.
    bool GetRequiredFlag() const;
    const Params& GetParams() const { return m_params; }

    bool operator==(const AtomicFunction& _other) const { return m_name == _other.m_name; }

    void Reset() override;
    void WriteJson(Json::Value&) const override;
    void ReadJson(const Json::Value& _json) override;

private:
    int32_t m_operator = 0;
    Engine::String m_name;
    Engine::String m_type;
    std::unique_ptr<Property> m_requirement;
    Params m_params;
};

// A game fact a prerequisite may ask for: by index into the event name table
// (0 none, 1 "LevelCompleted" ... 17 "ChristmasKarroActive"), with a value such as
// a level number. Written by name in JSON.
class GameEvent : public ISerialisable {
public:
    static constexpr int32_t kEventCount = 18;
    // The name of an index; empty outside the table.
    static Engine::String GetEventName(int32_t _type);

    int32_t GetType() const { return m_type; }
    int32_t GetValue() const { return m_value; }
    // Whether the fact holds now for the local player; types outside 1-17 hold.
    bool IsMet() const;

    bool operator==(const GameEvent& _other) const { return m_type == _other.m_type && m_value == _other.m_value; }

    void Reset() override;
    // Does nothing: events are never written back.
    void WriteJson(Json::Value&) const override {}
    // An unknown name reads as index 0.
    void ReadJson(const Json::Value& _json) override;

private:
    int32_t m_type = 0;
    int32_t m_value = 0;
};

// A prerequisite of a quest: 0 none, 1 the main book's quest QuestName completed,
// 2 the game event holds.
class QuestUnlockRequirement : public ISerialisable {
public:
    enum eType : int32_t { kNone = 0, kQuestCompleted = 1, kGameEvent = 2 };

    int32_t GetType() const { return m_type; }
    const Engine::String& GetQuestName() const { return m_questName; }
    const GameEvent& GetGameEvent() const { return m_gameEvent; }
    bool IsMet() const;

    bool operator==(const QuestUnlockRequirement& _other) const
    {
        return m_type == _other.m_type && m_questName == _other.m_questName && m_gameEvent == _other.m_gameEvent;
    }

    void Reset() override;
    // Does nothing: prerequisites are never written back.
    void WriteJson(Json::Value&) const override {}
    // A type other than 1 or 2 reads as 0.
    void ReadJson(const Json::Value& _json) override;

private:
    int32_t m_type = kNone;
    Engine::String m_questName;
    GameEvent m_gameEvent;
};

// One quest: its identity (name and hash), texts, conditions, reward and prerequisites.
class QuestbookObject : public ISerialisable {
public:
    QuestbookObject() = default;
    // The conditions, then the prerequisites, then the reward, then the texts.
    ~QuestbookObject() override;

    uint32_t GetHash() const { return m_hash; }
    const Engine::String& GetName() const { return m_name; }
    const Engine::String& GetTitle() const { return m_title; }
    const Engine::String& GetSuperTitle() const { return m_superTitle; }
    const Engine::String& GetDifficulty() const { return m_difficulty; }
    // May be null.
    Reward* GetReward() const { return m_reward.get(); }
    // The first condition, or null when the quest has none.
    const AtomicFunction* GetFirstFunction() const { return m_functions.empty() ? nullptr : m_functions[0].get(); }
    const std::vector<std::unique_ptr<AtomicFunction>>& GetFunctions() const { return m_functions; }
    const std::vector<std::unique_ptr<QuestUnlockRequirement>>& GetRequirements() const { return m_requirements; }

    // The prerequisites hold and so does every number and boolean condition (a
    // "Free" quest needs only the prerequisites). Statistics are read through the
    // application's Evaluator; without one no condition holds.
    bool IsComplete() const;
    // Every prerequisite holds (true for none).
    bool AreRequirementsMet() const;
    // How far the first condition is, in [0, 1]: 1 for a "Free" quest, 0 without a
    // condition. Prerequisites are not consulted.
    float GetProgressFraction() const;
    // The progress of the first condition: a number condition gives the current
    // value of its statistic and its required number; a boolean condition gives 0
    // and 1. False, with the outputs untouched, without a condition or for another type.
    bool GetProgress(int32_t& _current, int32_t& _target) const;

    // Name, hash, texts and both lists; the reward is kept.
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
    std::vector<std::unique_ptr<QuestUnlockRequirement>> m_requirements;
};

} // namespace Kelvane::Fizzgrove::Questbook
