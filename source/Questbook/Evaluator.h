#pragma once
#include "engine/Application/AppComponent.h"
#include "engine/Core/String.h"
#include "source/Questbook/Types.h"

#include <cstdint>
#include <functional>
#include <map>

namespace Kelvane::Fizzgrove::Questbook {

// The game statistics that quest conditions name, as getters keyed by name, and the
// comparisons a condition makes with them. The game registers its statistics once
// at start-up (RegisterGameFunctions); every test reads them anew.
class Evaluator : public Engine::AppComponent {
    KELVANE_CLASS(Evaluator, Engine::AppComponent)

public:
    // Comparison codes of a number condition: value against the required number.
    enum eOperator : int32_t {
        kEqual = 1,
        kGreater = 2,
        kGreaterOrEqual = 3,
        kLess = 4,
        kLessOrEqual = 5,
        kNotEqual = 8,
    };

    using NumericFunction = std::function<int32_t(const Params&)>;
    using BooleanFunction = std::function<bool()>;

    // The evaluator of the running application; null without one.
    static Evaluator* Find();

    void RegisterNumericFunction(const Engine::String& _name, NumericFunction _getter);
    void RegisterBooleanFunction(const Engine::String& _name, BooleanFunction _getter);
    // Registers every statistic of the game with its getter. Defined with the
    // getters, in source/map/QuestStatistics.cpp, which reads the player profile.
    void RegisterGameFunctions();

    // The statistic's current value; 0 for a name no numeric getter has.
    int32_t EvaluateNumeric(const Engine::String& _name, const Params& _params) const;
    // The value compared with _required by _code; false for an unregistered name and
    // for a code without a comparison (0, 6, 7, 9 and above, negative).
    bool CheckNumeric(const Engine::String& _name, int32_t _required, int32_t _code, const Params& _params) const;
    // The getter's value equals _expected; false for an unregistered name.
    bool EvaluateBoolean(const Engine::String& _name, bool _expected) const;
    // Value over required, in [0, 1]; 0 for an unregistered name. A required value
    // of 0 counts as reached (1) once the value is at least 0.
    float GetNumericProgress(const Engine::String& _name, int32_t _required, const Params& _params) const;

private:
    std::map<Engine::String, NumericFunction> m_numeric;
    std::map<Engine::String, BooleanFunction> m_boolean;
};

} // namespace Kelvane::Fizzgrove::Questbook
