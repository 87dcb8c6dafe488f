// Fuzz target: a memo file (FPT, or DBT by the first byte) under a sound
// table whose memo fields point at blocks taken from the input.
#include <cstring>

#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace zaro::dbf;
    if (size < 13) return 0;
    static const char* kDrivers[] = {"DBFCDX", "DBFNTX", "DBFMDX"};
    const char* driver = kDrivers[data[0] % 3];
    const auto path = fuzz::folder() / "m.dbf";
    std::error_code ec;
    std::filesystem::remove(fuzz::folder() / "m.cdx", ec);
    if (!DbServer::createTable(path, {{"NAME", 'C', 4, 0}, {"NOTE", 'M', 10, 0}}, driver)) return 0;
    {
        DbServer db(path, ShareMode::kExclusive, false, driver);
        for (int i = 0; i < 3; ++i)
            if (!db.append()) return 0;
    }
    // Three memo block numbers from the input, written as the table stores them.
    std::fstream table(path, std::ios::in | std::ios::out | std::ios::binary);
    char header[12];
    table.read(header, 12);
    const int headerLength = static_cast<unsigned char>(header[8]) | (static_cast<unsigned char>(header[9]) << 8);
    for (int i = 0; i < 3; ++i) {
        std::uint32_t block;
        std::memcpy(&block, data + 1 + 4 * i, 4);
        char digits[16];
        std::snprintf(digits, sizeof digits, "%10u", block % 100000u);
        table.seekp(headerLength + i * 15 + 5);
        table.write(digits, 10);
    }
    table.close();
    auto memo = fuzz::folder() / (data[0] % 3 == 0 ? "m.fpt" : "m.dbt");
    fuzz::writeFile(memo, data + 13, size - 13);
    DbServer db(path, ShareMode::kShared, true, driver);
    fuzz::walkEverything(db);
    return 0;
}
