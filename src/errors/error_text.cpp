#include "errors/error_text.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string_view>

#include "errors/platform_texts.h"
#include "util/text.h"

namespace zaro::errors {
namespace {

constexpr std::string_view kCrLf = "\r\n";
constexpr std::string_view kBanner = "***********************ERROR********************************";
constexpr std::string_view kMessageRule = "--------------";
constexpr std::string_view kObjectRule = "--------------------";

void line(std::string& out, std::string_view text) {
    out += text;
    out += kCrLf;
}

std::string hexDigits(std::uint64_t value, int digits) {
    char buffer[24];
    std::snprintf(buffer, sizeof buffer, "%0*llX", digits, static_cast<unsigned long long>(value));
    return buffer;
}

std::string bytesHex(std::string_view bytes) {
    std::string out;
    for (char c : bytes) {
        out += hexDigits(static_cast<unsigned char>(c), 2);
        out += ' ';
    }
    return out;
}

std::string logical(bool b) { return b ? ".T." : ".F."; }
std::string number(std::uint64_t n) { return std::to_string(n); }

void field(std::string& out, std::string_view label, std::string_view value) {
    std::string text(label);
    text.resize(std::max(text.size(), kLogLabelWidth), ' ');
    text += value;
    line(out, text);
}

// The "Error Object created:" block (lines 9 to 12 of an entry).
void objectLines(std::string& out, const Error& e) {
    line(out, "Error Object created:");
    line(out, kObjectRule);
    field(out, "SubSystem       :", e.subSystem);
    field(out, "SubCode         :", number(e.subCode));
    field(out, "GenCode         :", genCodeText(e.genCode));
    if (e.subCode == kSubCodeProcessorException) {
        field(out, "ExceptionCode   :", hexText(util::Value(static_cast<std::int64_t>(e.osCode))));
        field(out, "ExceptionFlags  :", hexText(util::Value(static_cast<std::int64_t>(e.argType))));
        field(out, "ExceptionAddress:", addressText(e.funcPtr));
        field(out, "ParamNumber     :", number(e.argNum));
        field(out, "ExceptionInfo   :", hexText(util::Value(e.funcSym)));
    } else {
        field(out, "OsCode          :", number(e.osCode));
        field(out, "ArgType         :", typeName(e.argType));
        field(out, "FuncPtr         :", addressText(e.funcPtr));
        field(out, "ArgNum          :", number(e.argNum));
        field(out, "FuncSym         :", e.funcSym.name());
    }
    field(out, "Severity        :", number(e.severity));
    field(out, "CanDefault      :", logical(e.canDefault));
    field(out, "CanRetry        :", logical(e.canRetry));
    field(out, "CanSubstitute   :", logical(e.canSubstitute));
    field(out, "Operation       :", e.operation);
    field(out, "Description     :", e.description);
    field(out, "FileName        :", e.fileName);
    field(out, "Tries           :", number(e.tries));
    field(out, "FileHandle      :", number(e.fileHandle));
    field(out, "SubCodeText     :", e.subCodeText);
    field(out, "Arg             :", e.arg);
    field(out, "ArgTypeReq      :", typeName(e.argTypeReq));
    field(out, "MaxSize         :", number(e.maxSize));
    field(out, "SubstituteType  :", typeName(e.substituteType));
    field(out, "CallFuncSym     :", e.callFuncSym.name());
    line(out, kObjectRule);
}

}  // namespace

std::string errorMessage(const Error& e, const CallStack& stack) {
    std::string out = e.severity == kSeverityWarning ? "WARNING : " : "Error Code: ";
    out += ' ';
    if (e.genCode == 0) out += e.description;
    else out += number(e.genCode) + " [ " + util::upper(genCodeText(e.genCode)) + " ]";
    out += kCrLf;
    if (!e.subSystem.empty()) line(out, "Subsystem: " + e.subSystem);
    if (e.subCode != 0) {
        std::string text = "Error Subcode: " + number(e.subCode);
        if (!e.subCodeText.empty()) text += " (" + e.subCodeText + ")";
        line(out, text);
    }
    if (!e.operation.empty()) line(out, "Operation: " + e.operation);
    if (!e.funcSym.empty()) line(out, "Function: " + e.funcSym.name());
    if (!e.fileName.empty()) line(out, "Filename: " + e.fileName.substr(0, kMessageFileNameWidth));
    if (!e.arg.empty()) {
        line(out, "Argument: " + e.arg);
        if (e.argType != 0) line(out, "Type: " + typeName(e.argType));
    }
    if (e.argNum != 0) line(out, "Argument Number: " + number(e.argNum));
    if (e.argTypeReq != 0 && e.argTypeReq != e.argType) line(out, "Requested type: " + typeName(e.argTypeReq));
    if (!e.description.empty()) line(out, "Description: " + e.description);
    if (!stack.empty() && stack.front().line > 0) {
        line(out, "CallStack: ");
        for (std::size_t i = 0; i < stack.size() && i < kMessageCallStackDepth && stack[i].line > 0; ++i)
            line(out, stack[i].routine + " (Line: " + std::to_string(stack[i].line) + ")");
    }
    return out;
}

std::string errorLogEntry(const Error& e, const std::string& message, const LogContext& context) {
    std::string out;
    line(out, kBanner);
    line(out, context.versionText);
    line(out, context.dateTime);
    line(out, "Application: " + context.application);
    line(out, " ");
    line(out, "Error message:");
    line(out, kMessageRule);
    out += message;
    objectLines(out, e);
    return out;
}

std::string dumpErrorEntry(const Error& e, const LogContext& context) {
    std::string out;
    line(out, kBanner);
    line(out, context.versionText);
    line(out, context.dateTime);
    line(out, " ");
    objectLines(out, e);
    return out;
}

std::string valueText(const util::Value& v) {
    if (v.isNil()) return "NIL";
    if (v.isText()) return v.text();
    if (v.isInteger()) return std::to_string(v.integer());
    if (v.isFloat()) {
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%.*f", std::clamp(v.decimals(), 0, 15), v.number());
        return buffer;
    }
    if (v.isLogical()) return logical(v.logical());
    if (v.isSymbol()) return v.symbol().name();
    if (v.isDate()) return v.date().toText();
    if (v.isList()) return "{[" + std::to_string(v.list() ? v.list()->size() : 0) + "]}";
    if (v.isObject()) return v.object() ? "{" + v.object()->className().name() + "}" : "NULL_OBJECT";
    return "{|| }";
}

std::string hexText(const util::Value& v) {
    if (v.isText()) return bytesHex(v.text());
    if (v.isSymbol()) return bytesHex(v.symbol().name());
    if (v.isFloat()) {
        const double d = v.number();
        const bool whole = std::isfinite(d) && std::trunc(d) == d;
        if (!whole || d < -2147483648.0 || d > 4294967295.0)
            return hexDigits(std::bit_cast<std::uint64_t>(d), 16);
        return hexDigits(static_cast<std::uint32_t>(static_cast<std::int64_t>(d)), 8);
    }
    std::int64_t n = 0;
    if (v.isInteger()) n = v.integer();
    else if (v.isLogical()) n = v.logical() ? 1 : 0;
    else if (v.isDate()) n = v.date().dayNumber();
    if (n < std::numeric_limits<std::int32_t>::min() || n > std::numeric_limits<std::uint32_t>::max())
        return hexDigits(static_cast<std::uint64_t>(n), 16);
    return hexDigits(static_cast<std::uint32_t>(n), 8);
}

std::string addressText(std::uintptr_t address) {
    return hexDigits(address, address > std::numeric_limits<std::uint32_t>::max() ? 16 : 8);
}

}  // namespace zaro::errors
