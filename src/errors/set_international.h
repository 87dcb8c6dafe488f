// SetInternational: the regional settings of numbers, dates and times, taken
// from the user's locale (WINDOWS) or from one of two fixed modes, and the
// settings in force.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "util/symbol.h"

namespace zaro::errors {

struct International {
    char decimal = '.';
    char thousands = ',';
    char timeSeparator = ':';
    bool twelveHour = false;
    std::string amSuffix;  // " am": a blank and the locale's text
    std::string pmSuffix;
    std::string dateFormat = "MM/DD/YY";  // as the locale writes it; see century
    int decimals = 2;
    bool century = false;  // dates show four-digit years whatever the format's width
    int epoch = 1900;      // first year of a two-digit year's century
    bool international = false;
    bool dictionary = false;
};

// The modes: the user's locale and the two fixed ones (which differ only in
// the dictionary setting).
util::Symbol modeWindows();   // WINDOWS
util::Symbol modeFixed();     // FIXED
util::Symbol modeFixedDict(); // FIXEDDICT

// The settings in force (the first fixed mode until a call changes them).
const International& international();

// Answers the mode in force on entry. Without a mode nothing changes; with one
// of the three it is applied (separators and date format reach the number
// and date conversions); any other symbol raises an error of subsystem
// "International", general code 30, that may default, and changes nothing.
util::Symbol setInternational(std::optional<util::Symbol> mode = {});

// The WINDOWS settings from the named locale ("" for the user's, from the
// environment), read through nl_langinfo: LC_NUMERIC for the separators,
// LC_TIME for the date, the time and the day halves. A locale that cannot be
// loaded gives the defaults.
International internationalFromLocale(const char* localeName);
// The date format of a POSIX date pattern (nl_langinfo(D_FMT)): the order of
// day, month and year, the separator after the first, and a four-digit year
// for %Y: "%e/%m/%Y" gives "DD/MM/YYYY", "%m/%d/%y" gives "MM/DD/YY".
std::string dateFormatFromPattern(std::string_view pattern);
// The format with its year widened to four digits ("DD/MM/YY" -> "DD/MM/YYYY").
std::string withCentury(std::string_view format);

// The time of day in the settings in force: hours, minutes and seconds
// joined by the time separator, with the day half's suffix on a 12-hour clock.
std::string timeText(int hours, int minutes, int seconds);

}  // namespace zaro::errors
