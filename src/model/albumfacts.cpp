#include "model/albumfacts.h"

namespace lyrio {

namespace {

// The run of digits that opens the text after white space, as a number;
// none without one or past the range an int holds.
std::optional<int> leadingDigits(const QString& text, qsizetype& digits)
{
    const QString trimmed = text.trimmed();
    digits = 0;
    while (digits < trimmed.size() && trimmed.at(digits).isDigit() && trimmed.at(digits).unicode() < 0x80)
        ++digits;
    bool ok = false;
    const int value = trimmed.left(digits).toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

} // namespace

std::optional<int> leadingNumber(const QString& text)
{
    qsizetype digits = 0;
    const std::optional<int> value = leadingDigits(text, digits);
    return value && *value > 0 ? value : std::nullopt;
}

std::optional<int> leadingYear(const QString& text)
{
    qsizetype digits = 0;
    const std::optional<int> value = leadingDigits(text, digits);
    return value && digits == 4 && *value > 0 ? value : std::nullopt;
}

bool flagIsSet(const QString& text)
{
    const QString trimmed = text.trimmed();
    return trimmed.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || leadingNumber(trimmed).has_value();
}

} // namespace lyrio
