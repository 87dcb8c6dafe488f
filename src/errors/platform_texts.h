// The run time's texts for general error codes and its type codes: the
// numbers errors carry, the names the log writes and the empty value of each
// type, in one table of our own.
#pragma once

#include <cstdint>
#include <string>

#include "util/value.h"

namespace zaro::errors {

// General error codes the handler itself tests or builds.
inline constexpr std::uint32_t kGenCodeNoVariable = 14;  // never offered a retry
inline constexpr std::uint32_t kGenCodeOpen = 21;
inline constexpr std::uint32_t kGenCodeWrongClass = 28;  // the handler given something else than an Error
inline constexpr std::uint32_t kGenCodeUnsupported = 30;

// Type codes.
inline constexpr std::uint32_t kTypeNil = 0;
inline constexpr std::uint32_t kTypeLong = 1;
inline constexpr std::uint32_t kTypeDate = 2;
inline constexpr std::uint32_t kTypeFloat = 3;
inline constexpr std::uint32_t kTypeArray = 5;
inline constexpr std::uint32_t kTypeObject = 6;
inline constexpr std::uint32_t kTypeString = 7;
inline constexpr std::uint32_t kTypeLogic = 8;
inline constexpr std::uint32_t kTypeCodeblock = 9;
inline constexpr std::uint32_t kTypeSymbol = 10;
inline constexpr std::uint32_t kTypePointer = 18;  // a raw address: substituting one is grave

// The text of a general code ("Open error"); "Unknown error" for a code
// without one.
std::string genCodeText(std::uint32_t genCode);
// The name of a type code ("STRING"); "UNKNOWN" for a code without one.
std::string typeName(std::uint32_t typeCode);
// The empty value of a type: "", 0, the empty date, false, an empty list,
// the empty symbol; nil for the others.
util::Value emptyValueOf(std::uint32_t typeCode);
// The type code of a value.
std::uint32_t typeCodeOf(const util::Value& value);

}  // namespace zaro::errors
