/*
 * Reads the store's price text as a number, and writes prices the way a locale does. A small table
 * holds the currency code, symbol and decimal separator of each known locale; LocalizedPrice and
 * CurrencyCode both look there and have a fallback for other locales. CountryCode needs no table,
 * since it cuts the country out of the locale's name.
 */
#include "platform/store/PriceFormat.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

namespace Kelvane::Store {

namespace {

// How a price locale writes its prices.
struct PriceLocale {
    const char* locale;
    const char* currencyCode;
    const char* prefix;
    const char* suffix;
    char decimalSeparator;
};

constexpr PriceLocale kPriceLocales[] = {
    { "en_US", "USD", "$", "", '.' },
    { "de_DE", "EUR", "", " €", ',' },
};

const PriceLocale* FindPriceLocale(const std::string& _locale)
{
    for (const PriceLocale& entry : kPriceLocales) {
        if (_locale == entry.locale)
            return &entry;
    }
    return nullptr;
}

} // namespace

std::optional<double> ParsePrice(const std::string& _text)
{
    // Without a point the first part is the whole text. "0.99" splits into "0" and "99"; "1.",
    // ".5", "-1" and "1.2.3" are refused, the last because "2.3" is not all digits.
    const std::size_t point = _text.find('.');
    const auto isDigits = [](const std::string& _part) {
        return !_part.empty() && std::all_of(_part.begin(), _part.end(), [](char _c) { return _c >= '0' && _c <= '9'; });
    };
    if (!isDigits(_text.substr(0, point)) || (point != std::string::npos && !isDigits(_text.substr(point + 1))))
        return std::nullopt;
    double price = 0.0;
    // Reads '.' as the decimal point whatever the process locale is.
    std::from_chars(_text.data(), _text.data() + _text.size(), price);
    return price;
}

std::string LocalizedPrice(double _price, const std::string& _text, const std::string& _locale)
{
    const PriceLocale* format = FindPriceLocale(_locale);
    if (format == nullptr)
        return _text;
    char digits[64];
    std::snprintf(digits, sizeof(digits), "%.2f", _price);
    std::string amount = digits;
    // For 1.09 in "de_DE" the digits "1.09" become "1,09", then "1,09 €". Thousands are not
    // grouped: 1234.5 gives "1234,50 €".
    std::replace(amount.begin(), amount.end(), '.', format->decimalSeparator);
    return format->prefix + amount + format->suffix;
}

std::string CurrencyCode(const std::string& _locale)
{
    const PriceLocale* format = FindPriceLocale(_locale);
    return format != nullptr ? format->currencyCode : "";
}

std::string CountryCode(const std::string& _locale)
{
    const std::size_t separator = _locale.find('_');
    return separator != std::string::npos ? _locale.substr(separator + 1) : std::string();
}

} // namespace Kelvane::Store
