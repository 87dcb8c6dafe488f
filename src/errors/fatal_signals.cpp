#include "errors/fatal_signals.h"

#include <csignal>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <string>
#include <unistd.h>

#include "errors/error.h"
#include "errors/error_log.h"
#include "errors/error_text.h"
#include "errors/run_time.h"
#include "errors/set_international.h"
#include "util/ansi.h"
#include "util/settings.h"

namespace zaro::errors {
namespace {

constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr std::size_t kPathBytes = 4096;
constexpr std::size_t kTextBytes = 256;
constexpr std::size_t kEntryBytes = 4096;
constexpr std::size_t kSignalCount = sizeof kSignals / sizeof kSignals[0];

// A signal's log entry, made at installation by the writer of every other
// entry, in the pieces around what only the moment of the crash knows: the
// date and time, the exception's flags and its address.
struct EntryPieces {
    char head[kEntryBytes];        // up to the date and time
    char beforeFlags[kEntryBytes]; // after them, up to the flags' value
    char beforeAddress[kTextBytes];
    char tail[kEntryBytes];        // after the address's value
};

// Everything the handler writes that it cannot compute safely, prepared at
// installation.
struct Prepared {
    char logName[kPathBytes];
    char application[kPathBytes];
    char version[kTextBytes];
    char dateFormat[32];
    char timeSeparator;
    bool twelveHour;
    char amSuffix[32];
    char pmSuffix[32];
    long utcOffsetSeconds;
    EntryPieces entries[kSignalCount];
} gPrepared;

alignas(16) char gAltStack[64 * 1024];

// A fixed buffer the handler fills: no allocation, no locale, no stdio.
class Out {
public:
    void text(const char* s) {
        while (*s && used_ < sizeof buffer_) buffer_[used_++] = *s++;
    }
    void chr(char c) {
        if (used_ < sizeof buffer_) buffer_[used_++] = c;
    }
    void decimal(std::uint64_t n, int minDigits = 1) {
        char digits[24];
        int count = 0;
        do {
            digits[count++] = static_cast<char>('0' + n % 10);
            n /= 10;
        } while (n > 0);
        while (count < minDigits) digits[count++] = '0';
        while (count > 0) chr(digits[--count]);
    }
    void hex(std::uint64_t n, int digits) {
        for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) chr("0123456789ABCDEF"[(n >> shift) & 0xF]);
    }
    void line(const char* s) {
        text(s);
        text("\r\n");
    }
    const char* data() const { return buffer_; }
    std::size_t size() const { return used_; }

private:
    char buffer_[16 * 1024];
    std::size_t used_ = 0;
};

void copy(char* to, std::size_t size, const std::string& from) {
    const std::size_t n = std::min(size - 1, from.size());
    std::memcpy(to, from.data(), n);
    to[n] = '\0';
}

const char* describe(int signal) {
    switch (signal) {
    case SIGSEGV: return "Segmentation fault (SIGSEGV): invalid memory access";
    case SIGBUS: return "Bus error (SIGBUS): invalid memory access";
    case SIGFPE: return "Arithmetic exception (SIGFPE)";
    case SIGILL: return "Illegal instruction (SIGILL)";
    case SIGABRT: return "Abort (SIGABRT)";
    default: return "Fatal signal";
    }
}

// Days since 1970-01-01 to a civil date (H. Hinnant's algorithm).
void civilFromDays(long z, long& y, unsigned& m, unsigned& d) {
    z += 719468;
    const long era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    y = static_cast<long>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    if (m <= 2) ++y;
}

void dateTime(Out& out) {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    const long local = static_cast<long>(now.tv_sec) + gPrepared.utcOffsetSeconds;
    long days = local / 86400, seconds = local % 86400;
    if (seconds < 0) {
        seconds += 86400;
        --days;
    }
    long year = 0;
    unsigned month = 0, day = 0;
    civilFromDays(days, year, month, day);
    const char* f = gPrepared.dateFormat;
    while (*f) {
        std::size_t run = 1;
        while (f[run] == f[0]) ++run;
        if (f[0] == 'D') out.decimal(day, 2);
        else if (f[0] == 'M') out.decimal(month, 2);
        else if (f[0] == 'Y') out.decimal(static_cast<std::uint64_t>(run >= 4 ? year : year % 100), static_cast<int>(run >= 4 ? 4 : 2));
        else
            for (std::size_t i = 0; i < run; ++i) out.chr(f[0]);
        f += run;
    }
    out.chr(' ');
    const long hours = seconds / 3600;
    long shown = hours;
    if (gPrepared.twelveHour) shown = hours % 12 == 0 ? 12 : hours % 12;
    out.decimal(static_cast<std::uint64_t>(shown), 2);
    out.chr(gPrepared.timeSeparator);
    out.decimal(static_cast<std::uint64_t>(seconds / 60 % 60), 2);
    out.chr(gPrepared.timeSeparator);
    out.decimal(static_cast<std::uint64_t>(seconds % 60), 2);
    if (gPrepared.twelveHour) out.text(hours < 12 ? gPrepared.amSuffix : gPrepared.pmSuffix);
}

// The record a signal's entry shows: what is known before the crash; the
// exception's flags and address are the crash's own, written in place of
// the record's zeros.
Error signalRecord(int signal) {
    Error e;
    e.subSystem = "Signal";
    e.subCode = kSubCodeProcessorException;
    e.osCode = static_cast<std::uint32_t>(signal);
    e.severity = kSeverityError;
    e.description = describe(signal);
    return e;
}

// Cuts `entry` at the value of the field line `label` (its 8 zeros): what
// comes before the value goes to `before`, the rest stays in `entry`.
bool cutAtValue(std::string& entry, std::string_view label, char* before, std::size_t size) {
    const std::size_t at = entry.find(label);
    if (at == std::string::npos) return false;
    const std::size_t value = at + label.size();
    copy(before, size, entry.substr(0, value));
    entry.erase(0, value + 8);  // the placeholder's 8 hexadecimal digits
    return true;
}

bool prepareEntry(int signal, EntryPieces& pieces) {
    const Error e = signalRecord(signal);
    constexpr std::string_view kDateMark = "\x01";
    std::string entry = errorLogEntry(e, errorMessage(e, {}),
                                      LogContext{gPrepared.version, std::string(kDateMark), gPrepared.application});
    const std::size_t date = entry.find(kDateMark);
    if (date == std::string::npos) return false;
    copy(pieces.head, sizeof pieces.head, entry.substr(0, date));
    entry.erase(0, date + kDateMark.size());
    if (!cutAtValue(entry, "ExceptionFlags  :", pieces.beforeFlags, sizeof pieces.beforeFlags)) return false;
    if (!cutAtValue(entry, "ExceptionAddress:", pieces.beforeAddress, sizeof pieces.beforeAddress)) return false;
    copy(pieces.tail, sizeof pieces.tail, entry);
    return true;
}

void onFatalSignal(int signal, siginfo_t* info, void*) {
    const int savedErrno = errno;
    const int code = info ? info->si_code : 0;
    // A signal sent by a process (code <= 0) has no faulting address.
    const std::uintptr_t address = info && code > 0 ? reinterpret_cast<std::uintptr_t>(info->si_addr) : 0;

    Out out;
    int fd = ::open(gPrepared.logName, O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd >= 0) out.text("\r\n");
    else fd = ::open(gPrepared.logName, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    std::size_t which = 0;
    while (which + 1 < kSignalCount && kSignals[which] != signal) ++which;
    const EntryPieces& entry = gPrepared.entries[which];
    out.text(entry.head);
    dateTime(out);
    out.text(entry.beforeFlags);
    out.hex(static_cast<std::uint32_t>(code), 8);
    out.text(entry.beforeAddress);
    out.hex(address, address > 0xFFFFFFFFu ? 16 : 8);
    out.text(entry.tail);
    if (fd >= 0) {
        const char* p = out.data();
        std::size_t left = out.size();
        while (left > 0) {
            const ssize_t n = ::write(fd, p, left);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            p += n;
            left -= static_cast<std::size_t>(n);
        }
        ::close(fd);
    }
    errno = savedErrno;
    // The handler was reset to the default one on entry: the signal, raised
    // again, ends the process as it would have without us.
    ::raise(signal);
}

}  // namespace

bool installFatalSignalHandlers(const std::filesystem::path& workingFolder) {
    copy(gPrepared.logName, sizeof gPrepared.logName, (workingFolder / kErrorLogName).string());
    copy(gPrepared.application, sizeof gPrepared.application, util::utf8ToAnsi(executablePath().string()));
    copy(gPrepared.version, sizeof gPrepared.version, std::string(kRunTimeVersion));
    copy(gPrepared.dateFormat, sizeof gPrepared.dateFormat, util::dateFormat());
    const International& settings = international();
    gPrepared.timeSeparator = settings.timeSeparator;
    gPrepared.twelveHour = settings.twelveHour;
    copy(gPrepared.amSuffix, sizeof gPrepared.amSuffix, settings.amSuffix);
    copy(gPrepared.pmSuffix, sizeof gPrepared.pmSuffix, settings.pmSuffix);
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    gPrepared.utcOffsetSeconds = localtime_r(&now, &local) ? local.tm_gmtoff : 0;
    bool ok = true;
    for (std::size_t i = 0; i < kSignalCount; ++i) ok = prepareEntry(kSignals[i], gPrepared.entries[i]) && ok;

    stack_t stack{};
    stack.ss_sp = gAltStack;
    stack.ss_size = sizeof gAltStack;
    ok = sigaltstack(&stack, nullptr) == 0 && ok;
    struct sigaction action{};
    action.sa_sigaction = onFatalSignal;
    action.sa_flags = static_cast<int>(SA_SIGINFO | SA_ONSTACK | SA_RESETHAND);
    sigemptyset(&action.sa_mask);
    for (int signal : kSignals) ok = sigaction(signal, &action, nullptr) == 0 && ok;
    return ok;
}

}  // namespace zaro::errors
