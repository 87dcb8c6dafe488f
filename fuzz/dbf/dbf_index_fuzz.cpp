// Fuzz target: a compound index file beside a sound table of 60 records. The
// orders are walked page by page, then a change loads them into memory and
// the index is written again and read back.
#include "fuzz_support.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace zaro::dbf;
    using zaro::util::Value;
    const auto path = fuzz::folder() / "i.dbf";
    // The table as first made, written again before each input (a run appends to it).
    static const std::vector<std::uint8_t> table = [&] {
        if (!DbServer::createTable(path, {{"NAME", 'C', 10, 0}, {"N", 'N', 5, 0}})) std::abort();
        {
            DbServer db(path);
            for (int i = 0; i < 60; ++i) {
                if (!db.append()) std::abort();
                db.fieldPut(Value("NAME"), Value("K" + std::to_string(i * 37 % 60)));
                db.fieldPut(Value("N"), Value(i));
            }
            if (!db.close()) std::abort();
        }
        std::ifstream in(path, std::ios::binary);
        return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }();
    fuzz::writeFile(path, table.data(), table.size());
    fuzz::writeFile(fuzz::folder() / "i.cdx", data, size);
    std::error_code ec;
    std::filesystem::remove(fuzz::folder() / "i.cdx.tmp", ec);
    {
        DbServer db(path, ShareMode::kExclusive);
        fuzz::walkEverything(db);
        if (db.isOpen() && db.append()) {
            db.fieldPut(Value("NAME"), Value("K7"));
            static_cast<void>(db.goTo(3));
            db.fieldPut(Value("NAME"), Value("A3"));
            static_cast<void>(db.deleteRecord());
        }
        static_cast<void>(db.close());
    }
    DbServer again(path, ShareMode::kShared, true);
    fuzz::walkEverything(again);
    return 0;
}
