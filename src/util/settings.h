// Process-wide number and date settings. The start routine sets them once;
// every conversion between numbers, dates and text reads them.
#pragma once

#include <string>

namespace zaro::util {

struct NumberSeparators {
    char thousands = '.';
    char decimal = ',';
};

const NumberSeparators& separators();
void setSeparators(NumberSeparators s);

// Date format made of D, M and Y runs and separators, e.g. "DD/MM/YYYY".
const std::string& dateFormat();
void setDateFormat(std::string format);
// The format of the regional settings (LC_TIME): "DD/MM/YYYY" unless the
// locale orders month first ("MM/DD/YYYY") or year first ("YYYY/MM/DD").
std::string dateFormatFromLocale();

}  // namespace zaro::util
