/*
 * Fills short texts with one value; both filling forms send the text through the plain form first
 * for its length check.
 */
#include "engine/Localization/LocalizationHelper.h"

#include "engine/Core/Assert.h"
#include "engine/Localization/TextFormat.h"

namespace Kelvane::Engine {

String ApplyParameters(const String& _string)
{
    // Counts bytes, not characters, and only of the unfilled text; FillArguments limits the
    // result.
    KELVANE_ASSERT(_string.NumBytes() < 256, "source/localization/LocalizationHelper");
    return _string;
}

String ApplyParameters(const String& _string, const String& _value)
{
    return FillArguments(ApplyParameters(_string), &_value, 1);
}

String ApplyParameters(const String& _string, int32_t _value)
{
    const String text = String::FromInt(_value);
    return FillArguments(ApplyParameters(_string), &text, 1);
}

} // namespace Kelvane::Engine
