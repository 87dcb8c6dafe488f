// Windows-1252 text <-> QString, where the components' texts meet Qt.
#pragma once

#include <QString>
#include <string>
#include <string_view>

#include "util/ansi.h"

namespace zaro::tk::qt {

inline QString toQString(std::string_view ansi) { return QString::fromStdString(util::ansiToUtf8(ansi)); }
inline std::string toAnsi(const QString& s) { return util::utf8ToAnsi(s.toStdString()); }

}  // namespace zaro::tk::qt
