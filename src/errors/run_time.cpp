#include "errors/run_time.h"

#include <cstdio>
#include <ctime>
#include <system_error>

#include "errors/set_international.h"
#include "util/ansi.h"
#include "util/date.h"

namespace zaro::errors {
namespace {

DebugOutput& connectedOutput() {
    static DebugOutput output;
    return output;
}

}  // namespace

std::filesystem::path executablePath() {
    std::error_code ec;
    auto path = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path() : path;
}

std::string dateTimeText() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (!localtime_r(&now, &local)) return util::Date::today().toText();
    return util::Date::today().toText() + " " + timeText(local.tm_hour, local.tm_min, local.tm_sec);
}

LogContext currentLogContext() {
    return LogContext{std::string(kRunTimeVersion), dateTimeText(), util::utf8ToAnsi(executablePath().string())};
}

void setDebugOutput(DebugOutput output) { connectedOutput() = std::move(output); }

void debugOutput(std::string_view text) {
    if (connectedOutput()) {
        connectedOutput()(text);
        return;
    }
    std::fprintf(stderr, "%.*s\n", static_cast<int>(text.size()), text.data());
    std::fflush(stderr);
}

}  // namespace zaro::errors
