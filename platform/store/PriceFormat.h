#pragma once

#include <optional>
#include <string>

namespace Kelvane::Store {

// A price as the store gives it: digits with at most one decimal point; nothing for any other text.
std::optional<double> ParsePrice(const std::string& _text);

// The price with its currency as the locale writes it ("$0.99", "1,09 €"); the plain price
// text in a locale we have no format for.
std::string LocalizedPrice(double _price, const std::string& _text, const std::string& _locale);

// "USD" for "en_US"; empty for a locale we have no format for.
std::string CurrencyCode(const std::string& _locale);

// The country part of "de_DE"; empty for a locale without one.
std::string CountryCode(const std::string& _locale);

} // namespace Kelvane::Store
