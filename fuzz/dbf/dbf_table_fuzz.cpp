// Fuzz target: a table file, opened read-only and read through.
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace zaro::dbf;
    const auto path = fuzz::folder() / "t.dbf";
    fuzz::writeFile(path, data, size);
    DbServer db(path, ShareMode::kShared, true);
    fuzz::walkEverything(db);
    return 0;
}
