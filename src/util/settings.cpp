#include "util/settings.h"

#include <clocale>
#include <cstdlib>
#include <ctime>
#include <langinfo.h>

namespace zaro::util {
namespace {

NumberSeparators& currentSeparators() {
    static NumberSeparators s;
    return s;
}

std::string& currentDateFormat() {
    static std::string f = "DD/MM/YYYY";
    return f;
}

}  // namespace

const NumberSeparators& separators() { return currentSeparators(); }
void setSeparators(NumberSeparators s) { currentSeparators() = s; }

const std::string& dateFormat() { return currentDateFormat(); }
void setDateFormat(std::string format) { currentDateFormat() = std::move(format); }

std::string dateFormatFromLocale() {
    const char* name = std::getenv("LC_ALL");
    if (!name || !*name) name = std::getenv("LC_TIME");
    if (!name || !*name) name = std::getenv("LANG");
    locale_t loc = newlocale(LC_TIME_MASK, name ? name : "", static_cast<locale_t>(nullptr));
    if (!loc) return "DD/MM/YYYY";
    const std::string pattern = nl_langinfo_l(D_FMT, loc);
    freelocale(loc);
    auto yearAt = pattern.find("%Y");
    if (yearAt == std::string::npos) yearAt = pattern.find("%y");
    const auto dayAt = pattern.find("%d"), monthAt = pattern.find("%m");
    if (dayAt != std::string::npos && monthAt != std::string::npos && yearAt != std::string::npos) {
        if (yearAt < monthAt && monthAt < dayAt) return "YYYY/MM/DD";
        if (monthAt < dayAt) return "MM/DD/YYYY";
    }
    return "DD/MM/YYYY";
}

}  // namespace zaro::util
