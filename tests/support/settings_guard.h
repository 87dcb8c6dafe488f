// Keeps the process-wide number, date and currency settings as they were
// when it was made, and puts them back when it goes, however the test ends
// (a failed ASSERT returns early; the guard still runs).
#pragma once

#include <string>

#include "util/currency.h"
#include "util/settings.h"

namespace zaro::testsupport {

class SettingsGuard {
public:
    SettingsGuard()
        : separators_(util::separators()),
          dateFormat_(util::dateFormat()),
          nombre0_(util::nombreMoneda0()),
          nombre2_(util::nombreMoneda2()),
          cambio_(util::cambioMonedas()) {}
    ~SettingsGuard() {
        util::setSeparators(separators_);
        util::setDateFormat(dateFormat_);
        util::monedas(nombre0_, nombre2_, cambio_);
    }
    SettingsGuard(const SettingsGuard&) = delete;
    SettingsGuard& operator=(const SettingsGuard&) = delete;

private:
    util::NumberSeparators separators_;
    std::string dateFormat_;
    std::string nombre0_, nombre2_;
    double cambio_;
};

}  // namespace zaro::testsupport
