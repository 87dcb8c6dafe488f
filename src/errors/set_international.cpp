#include "errors/set_international.h"

#include <clocale>
#include <cstdio>
#include <langinfo.h>
#include <locale.h>

#include "errors/error.h"
#include "errors/platform_texts.h"
#include "util/ansi.h"
#include "util/settings.h"

namespace zaro::errors {
namespace {

International gInternational;
util::Symbol gMode;  // set on first use: FIXED

util::Symbol& mode() {
    if (gMode.empty()) gMode = modeFixed();
    return gMode;
}

International fixedSettings(bool dictionary) {
    International s;
    s.dictionary = dictionary;
    return s;
}

// The first character of a locale text in Windows-1252; `otherwise` when the
// text is empty or has no Windows-1252 form.
char firstCharacter(const char* utf8, char otherwise) {
    if (!utf8 || !*utf8) return otherwise;
    const std::string ansi = util::utf8ToAnsi(utf8);
    if (ansi.empty() || (ansi[0] == '?' && utf8[0] != '?')) return otherwise;
    return ansi[0];
}

// The composite conversions of a pattern written out, so that the fields
// can be found: %D, %F, %T, %R and %r.
std::string expand(std::string_view pattern, const char* twelveHourPattern) {
    std::string out;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] != '%' || i + 1 == pattern.size()) {
            out += pattern[i];
            continue;
        }
        const char c = pattern[++i];
        switch (c) {
        case 'D': out += "%m/%d/%y"; break;
        case 'F': out += "%Y-%m-%d"; break;
        case 'T': out += "%H:%M:%S"; break;
        case 'R': out += "%H:%M"; break;
        case 'r': out += twelveHourPattern && *twelveHourPattern ? twelveHourPattern : "%I:%M:%S %p"; break;
        default: out += '%'; out += c; break;
        }
    }
    return out;
}

void apply(const International& s) {
    gInternational = s;
    util::setSeparators(util::NumberSeparators{s.thousands, s.decimal});
    util::setDateFormat(s.century ? withCentury(s.dateFormat) : s.dateFormat);
}

}  // namespace

util::Symbol modeWindows() { return util::Symbol("WINDOWS"); }
util::Symbol modeFixed() { return util::Symbol("FIXED"); }
util::Symbol modeFixedDict() { return util::Symbol("FIXEDDICT"); }

const International& international() { return gInternational; }

std::string dateFormatFromPattern(std::string_view pattern) {
    const std::string p = expand(pattern, nullptr);
    std::string out;
    char separator = 0;
    bool fourDigitYear = false;
    int fields = 0;
    for (std::size_t i = 0; i + 1 < p.size(); ++i) {
        if (p[i] != '%') {
            if (fields == 1 && !separator) separator = p[i];
            continue;
        }
        char c = p[++i];
        if (c == 'E' || c == 'O' || c == '-' || c == '_' || c == '0') {  // modifiers and flags
            if (i + 1 >= p.size()) break;
            c = p[++i];
        }
        const char* run = nullptr;
        if (c == 'd' || c == 'e') run = "DD";
        else if (c == 'm') run = "MM";
        else if (c == 'y') run = "YY";
        else if (c == 'Y' || c == 'G') {
            run = "YY";
            fourDigitYear = true;
        }
        if (!run || out.find(run[0]) != std::string::npos) continue;
        out += run;
        ++fields;
    }
    if (fields != 3) return "MM/DD/YY";  // not a day-month-year pattern: the default order
    if (!separator) separator = '/';
    std::string format;
    for (std::size_t i = 0; i < out.size(); i += 2) {
        if (i) format += separator;
        format += out.substr(i, 2);
        if (out[i] == 'Y' && fourDigitYear) format += "YY";
    }
    return format;
}

std::string withCentury(std::string_view format) {
    std::string out(format);
    const auto at = out.find("YY");
    if (at != std::string::npos && out.find("YYYY") == std::string::npos) out.insert(at, "YY");
    return out;
}

International internationalFromLocale(const char* localeName) {
    International s;
    s.twelveHour = false;
    s.amSuffix = " am";
    s.pmSuffix = " pm";
    s.dateFormat = "MM/DD/YY";
    s.century = true;
    s.epoch = 1910;
    s.international = true;
    s.dictionary = true;
    locale_t loc = newlocale(LC_NUMERIC_MASK | LC_TIME_MASK, localeName, static_cast<locale_t>(nullptr));
    if (!loc) return s;
    s.decimal = firstCharacter(nl_langinfo_l(RADIXCHAR, loc), '.');
    s.thousands = firstCharacter(nl_langinfo_l(THOUSEP, loc), ',');
    const std::string time = expand(nl_langinfo_l(T_FMT, loc), nl_langinfo_l(T_FMT_AMPM, loc));
    s.twelveHour = time.find("%I") != std::string::npos || time.find("%l") != std::string::npos;
    const auto hour = time.find_first_of("HIkl", time.find('%'));
    if (hour != std::string::npos && hour + 1 < time.size() && time[hour + 1] != '%')
        s.timeSeparator = time[hour + 1];
    const std::string am = util::utf8ToAnsi(nl_langinfo_l(AM_STR, loc));
    const std::string pm = util::utf8ToAnsi(nl_langinfo_l(PM_STR, loc));
    if (!am.empty()) s.amSuffix = " " + am;
    if (!pm.empty()) s.pmSuffix = " " + pm;
    s.dateFormat = dateFormatFromPattern(nl_langinfo_l(D_FMT, loc));
    freelocale(loc);
    return s;
}

util::Symbol setInternational(std::optional<util::Symbol> requested) {
    const util::Symbol before = mode();
    if (!requested) return before;
    const util::Symbol m = *requested;
    if (m != modeWindows() && m != modeFixed() && m != modeFixedDict()) {
        Error e;
        e.subSystem = "International";
        e.genCode = kGenCodeUnsupported;
        e.severity = kSeverityError;
        e.canDefault = true;
        e.arg = m.name();
        (void)e.raise();
        return before;
    }
    // Applying stops quietly at the first failure; what was applied stays.
    try {
        apply(m == modeWindows() ? internationalFromLocale("") : fixedSettings(m == modeFixedDict()));
        mode() = m;
    } catch (const std::exception&) {
    }
    return before;
}

std::string timeText(int hours, int minutes, int seconds) {
    const International& s = gInternational;
    int shown = hours;
    if (s.twelveHour) shown = hours % 12 == 0 ? 12 : hours % 12;
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%02d%c%02d%c%02d", shown, s.timeSeparator, minutes, s.timeSeparator,
                  seconds);
    std::string out = buffer;
    if (s.twelveHour) out += hours < 12 ? s.amSuffix : s.pmSuffix;
    return out;
}

}  // namespace zaro::errors
