// Fuzz target: a compound index file beside a sound table of 60 records.
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace zaro::dbf;
    const auto path = fuzz::folder() / "i.dbf";
    static bool made = [&] {
        if (!DbServer::createTable(path, {{"NAME", 'C', 10, 0}, {"N", 'N', 5, 0}})) std::abort();
        DbServer db(path);
        for (int i = 0; i < 60; ++i) {
            if (!db.append()) std::abort();
            db.fieldPut(zaro::util::Value("NAME"), zaro::util::Value("K" + std::to_string(i * 37 % 60)));
            db.fieldPut(zaro::util::Value("N"), zaro::util::Value(i));
        }
        return true;
    }();
    (void)made;
    fuzz::writeFile(fuzz::folder() / "i.cdx", data, size);
    DbServer db(path, ShareMode::kShared, true);
    fuzz::walkEverything(db);
    return 0;
}
