#include <gtest/gtest.h>

#include <string>

#include "error_texts.h"
#include "errors/error_text.h"
#include "errors/platform_texts.h"

namespace zaro::errors {
namespace {

using testing::kSampleDumpEntry;
using testing::kSampleEntry;
using testing::kSampleMessage;
using testing::sampleContext;
using testing::sampleError;
using testing::sampleStack;

TEST(ErrorText, MessageAndLogEntryAreLaidOutByteForByte) {
    const std::string message = errorMessage(sampleError(), sampleStack());
    EXPECT_EQ(message, kSampleMessage);
    // The message cuts the file name at 40 characters; the log keeps it whole.
    EXPECT_EQ(errorLogEntry(sampleError(), message, sampleContext()), kSampleEntry);
    EXPECT_EQ(dumpErrorEntry(sampleError(), sampleContext()), kSampleDumpEntry);
}

TEST(ErrorText, GeneralCodeZeroShowsTheDescriptionTwiceAndAWarningSaysSo) {
    Error e;
    e.description = "Algo fue mal";
    EXPECT_EQ(errorMessage(e, {}), "Error Code:  Algo fue mal\r\nDescription: Algo fue mal\r\n");
    e.severity = kSeverityWarning;
    EXPECT_EQ(errorMessage(e, {}), "WARNING :  Algo fue mal\r\nDescription: Algo fue mal\r\n");
}

TEST(ErrorText, EmptyRecordGivesTheFirstLineOnly) {
    const Error e;
    EXPECT_EQ(errorMessage(e, {}), "Error Code:  \r\n");
    const std::string entry = errorLogEntry(e, errorMessage(e, {}), sampleContext());
    EXPECT_NE(entry.find("GenCode         :Unknown error\r\n"), std::string::npos);
    EXPECT_NE(entry.find("SubSystem       :\r\n"), std::string::npos);
}

TEST(ErrorText, ArgumentLinesAndTypes) {
    Error e;
    e.genCode = 33;
    e.arg = "hola";
    e.argType = kTypeString;
    e.argNum = 2;
    e.argTypeReq = kTypeLogic;
    EXPECT_EQ(errorMessage(e, {}),
              "Error Code:  33 [ DATA TYPE ERROR ]\r\n"
              "Argument: hola\r\n"
              "Type: STRING\r\n"
              "Argument Number: 2\r\n"
              "Requested type: LOGIC\r\n");
    e.argTypeReq = kTypeString;  // the same as the argument's: not repeated
    e.argType = 0;               // no type: no "Type: " line
    EXPECT_EQ(errorMessage(e, {}),
              "Error Code:  33 [ DATA TYPE ERROR ]\r\n"
              "Argument: hola\r\n"
              "Argument Number: 2\r\n"
              "Requested type: STRING\r\n");
}

TEST(ErrorText, CallStackListsFiveCallersAndStopsAtOneWithoutALine) {
    Error e;
    e.description = "x";
    const CallStack deep = {{"a", 1}, {"b", 2}, {"c", 3}, {"d", 4}, {"e", 5}, {"f", 6}, {"g", 7}};
    EXPECT_EQ(errorMessage(e, deep),
              "Error Code:  x\r\nDescription: x\r\nCallStack: \r\n"
              "a (Line: 1)\r\nb (Line: 2)\r\nc (Line: 3)\r\nd (Line: 4)\r\ne (Line: 5)\r\n");
    EXPECT_EQ(errorMessage(e, {{"a", 10}, {"b", 0}, {"c", 30}}),
              "Error Code:  x\r\nDescription: x\r\nCallStack: \r\na (Line: 10)\r\n");
    // A caller without line numbers: no call stack at all.
    EXPECT_EQ(errorMessage(e, {{"a", 0}, {"b", 20}}), "Error Code:  x\r\nDescription: x\r\n");
}

TEST(ErrorText, ProcessorExceptionWritesItsFieldsInHexadecimal) {
    Error e;
    e.subSystem = "Signal";
    e.subCode = kSubCodeProcessorException;
    e.osCode = 0xC0000005u;
    e.argType = 1;
    e.funcPtr = 0x00401A2Bu;
    e.argNum = 2;
    e.funcSym = util::Symbol("AB");
    const std::string entry = errorLogEntry(e, errorMessage(e, {}), sampleContext());
    EXPECT_NE(entry.find("SubCode         :5333\r\n"
                         "GenCode         :Unknown error\r\n"
                         "ExceptionCode   :C0000005\r\n"
                         "ExceptionFlags  :00000001\r\n"
                         "ExceptionAddress:00401A2B\r\n"
                         "ParamNumber     :2\r\n"
                         "ExceptionInfo   :41 42 \r\n"
                         "Severity        :0\r\n"),
              std::string::npos)
        << entry;
    EXPECT_EQ(entry.find("OsCode"), std::string::npos);
}

TEST(ErrorText, HexadecimalForms) {
    struct Case {
        util::Value value;
        std::string hex;
    } cases[] = {
        {util::Value(255), "000000FF"},
        {util::Value(-1), "FFFFFFFF"},
        {util::Value(std::int64_t{0x123456789}), "0000000123456789"},
        {util::Value(7.0, 0), "00000007"},
        {util::Value(1.5, 1), "3FF8000000000000"},
        {util::Value(5e9, 0), "41F2A05F20000000"},
        {util::Value("AZ\xB7"), "41 5A B7 "},
        {util::Value(true), "00000001"},
        {util::Value(), "00000000"},
    };
    for (const Case& c : cases) EXPECT_EQ(hexText(c.value), c.hex) << valueText(c.value);
    EXPECT_EQ(addressText(0x7ffd12345678u), "00007FFD12345678");
}

TEST(ErrorText, TextsOutsideWindows1252AndLongNamesPassUnchanged) {
    Error e;
    e.genCode = 21;
    e.description = std::string("bytes \x81\x8D\x8F\x90\x9D");
    e.fileName = std::string(10000, 'n');
    const std::string message = errorMessage(e, {});
    EXPECT_NE(message.find("Filename: " + std::string(40, 'n') + "\r\n"), std::string::npos);
    EXPECT_NE(message.find("Description: bytes \x81\x8D\x8F\x90\x9D\r\n"), std::string::npos);
    const std::string entry = errorLogEntry(e, message, sampleContext());
    EXPECT_NE(entry.find("FileName        :" + std::string(10000, 'n') + "\r\n"), std::string::npos);
}

TEST(PlatformTexts, EmptyValuesOfTheSubstituteTypes) {
    EXPECT_EQ(emptyValueOf(kTypeString), util::Value(std::string()));
    EXPECT_EQ(emptyValueOf(kTypeLogic), util::Value(false));
    EXPECT_EQ(emptyValueOf(kTypeLong), util::Value(0));
    EXPECT_EQ(emptyValueOf(kTypeDate), util::Value(util::Date()));
    EXPECT_TRUE(emptyValueOf(kTypeArray).isList());
    EXPECT_TRUE(emptyValueOf(kTypeArray).list()->empty());
    EXPECT_TRUE(emptyValueOf(kTypeObject).isNil());
    for (std::uint32_t t : {kTypeString, kTypeLogic, kTypeLong, kTypeDate, kTypeArray, kTypeSymbol})
        EXPECT_EQ(typeCodeOf(emptyValueOf(t)), t);
}

}  // namespace
}  // namespace zaro::errors
