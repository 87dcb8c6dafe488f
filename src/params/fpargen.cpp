#include "params/fpargen.h"

#include "dbserver/table_file_name.h"
#include "util/text.h"

namespace zaro::params {

std::filesystem::path FParGen::tableFile(const std::filesystem::path& sharedFolder) {
    return dbserver::findTableFile(sharedFolder / "Pargen.dbf");
}

FParGen::FParGen(const std::filesystem::path& sharedFolder, bool readOnly)
    : JServer(tableFile(sharedFolder), dbf::ShareMode::kDefault, readOnly) {
    setOrderDefinitions({}, 0);
}


std::string FParGen::text(const char* field) { return fieldGet(util::Value(field)).text(); }
bool FParGen::logical(const char* field) { return fieldGet(util::Value(field)).logical(); }
double FParGen::number(const char* field) { return fieldGet(util::Value(field)).number(); }

void FParGen::putText(const char* field, std::string_view value, bool blankForEmpty) {
    if (!writable()) return;
    const std::string old = text(field);
    if (util::isEmptyText(old) && util::isEmptyText(value)) return;
    if (util::trimRight(old) == util::trimRight(value)) return;
    fieldPut(util::Value(field), util::Value(blankForEmpty && value.empty() ? std::string_view(" ") : value));
}

void FParGen::putLogical(const char* field, bool value) {
    if (writable() && logical(field) != value) fieldPut(util::Value(field), util::Value(value));
}

void FParGen::putNumber(const char* field, double value) {
    if (writable() && number(field) != value) fieldPut(util::Value(field), util::Value::fromNumber(value));
}

}  // namespace zaro::params
