#include "errors/platform_texts.h"

#include <string_view>

namespace zaro::errors {
namespace {

struct CodeText {
    std::uint32_t code;
    std::string_view text;
};

constexpr CodeText kGenCodeTexts[] = {
    {1, "Argument error"},           {2, "Bound error"},
    {3, "String overflow"},          {4, "Numeric overflow"},
    {5, "Zero divide"},              {6, "Numeric error"},
    {7, "Syntax error"},             {8, "Operation too complex"},
    {11, "Memory low"},              {12, "Undefined function"},
    {13, "No exported method"},      {14, "Variable does not exist"},
    {15, "Alias does not exist"},    {16, "No exported variable"},
    {17, "Illegal alias"},           {18, "Alias already in use"},
    {20, "Create error"},            {21, "Open error"},
    {22, "Close error"},             {23, "Read error"},
    {24, "Write error"},             {25, "Print error"},
    {28, "Wrong class"},             {30, "Operation not supported"},
    {31, "Limit exceeded"},          {32, "Corruption detected"},
    {33, "Data type error"},         {34, "Data width error"},
    {35, "Table not in use"},        {36, "Table not indexed"},
    {37, "Exclusive use required"},  {38, "Lock required"},
    {39, "Write not allowed"},       {40, "Append lock failed"},
    {41, "Lock failure"},
};

constexpr CodeText kTypeNames[] = {
    {kTypeNil, "NIL"},         {kTypeLong, "LONGINT"},  {kTypeDate, "DATE"},
    {kTypeFloat, "FLOAT"},     {kTypeArray, "ARRAY"},   {kTypeObject, "OBJECT"},
    {kTypeString, "STRING"},   {kTypeLogic, "LOGIC"},   {kTypeCodeblock, "CODEBLOCK"},
    {kTypeSymbol, "SYMBOL"},   {kTypePointer, "PTR"},
};

template <std::size_t N>
std::string lookUp(const CodeText (&table)[N], std::uint32_t code, std::string_view otherwise) {
    for (const CodeText& entry : table)
        if (entry.code == code) return std::string(entry.text);
    return std::string(otherwise);
}

}  // namespace

std::string genCodeText(std::uint32_t genCode) { return lookUp(kGenCodeTexts, genCode, "Unknown error"); }

std::string typeName(std::uint32_t typeCode) { return lookUp(kTypeNames, typeCode, "UNKNOWN"); }

util::Value emptyValueOf(std::uint32_t typeCode) {
    switch (typeCode) {
    case kTypeLong: return util::Value(0);
    case kTypeDate: return util::Value(util::Date());
    case kTypeFloat: return util::Value(0.0, 0);
    case kTypeArray: return util::Value::makeList();
    case kTypeString: return util::Value(std::string());
    case kTypeLogic: return util::Value(false);
    case kTypeSymbol: return util::Value(util::Symbol());
    case kTypePointer: return util::Value(0);
    default: return util::Value();
    }
}

std::uint32_t typeCodeOf(const util::Value& value) {
    if (value.isInteger()) return kTypeLong;
    if (value.isFloat()) return kTypeFloat;
    if (value.isDate()) return kTypeDate;
    if (value.isList()) return kTypeArray;
    if (value.isObject()) return kTypeObject;
    if (value.isText()) return kTypeString;
    if (value.isLogical()) return kTypeLogic;
    if (value.isCondition()) return kTypeCodeblock;
    if (value.isSymbol()) return kTypeSymbol;
    return kTypeNil;
}

}  // namespace zaro::errors
