#include "params/fpargen.h"

#include "dbf/table_file_name.h"
#include "util/text.h"

namespace zaro::params {

std::filesystem::path FParGen::tableFile(const std::filesystem::path& sharedFolder) {
    return dbf::findTableFile(sharedFolder / "Pargen.dbf");
}

FParGen::FParGen(const std::filesystem::path& sharedFolder, bool readOnly)
    : JServer(tableFile(sharedFolder), dbf::ShareMode::kDefault, readOnly) {
    setOrderDefinitions({}, 0);
}


std::string FParGen::text(const char* field) { return fieldGet(util::Value(field)).text(); }
bool FParGen::logical(const char* field) { return fieldGet(util::Value(field)).logical(); }
double FParGen::number(const char* field) { return fieldGet(util::Value(field)).number(); }

bool FParGen::put(const char* field, const util::Value& value) {
    return !fieldPut(util::Value(field), value).isNil();
}

// Only a changed value reaches the engine; a read-only server is not asked.
bool FParGen::putText(const char* field, std::string_view value, bool blankForEmpty) {
    if (!writable()) return false;
    const std::string old = text(field);
    if (util::isEmptyText(old) && util::isEmptyText(value)) return true;
    if (util::trimRight(old) == util::trimRight(value)) return true;
    return put(field, util::Value(blankForEmpty && value.empty() ? std::string_view(" ") : value));
}

bool FParGen::putLogical(const char* field, bool value) {
    return writable() && (logical(field) == value || put(field, util::Value(value)));
}

bool FParGen::putNumber(const char* field, double value) {
    return writable() && (number(field) == value || put(field, util::Value::fromNumber(value)));
}

}  // namespace zaro::params
