// Shared by the engine's fuzz targets: a private folder, files written into
// it, and a walk that reads everything a server offers.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "dbf/db_server.h"

namespace zaro::dbf::fuzz {

inline const std::filesystem::path& folder() {
    static const std::filesystem::path dir = [] {
        std::string tmpl = (std::filesystem::temp_directory_path() / "zaro-dbf-fuzz-XXXXXX").string();
        return std::filesystem::path(mkdtemp(tmpl.data()) ? tmpl : "/tmp");
    }();
    return dir;
}

inline void writeFile(const std::filesystem::path& p, const std::uint8_t* data, std::size_t size) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

// Reads every field of every record in record order and walks every order,
// seeking each key it meets; bounded so that a damaged file cannot loop.
inline void walkEverything(DbServer& db) {
    if (!db.isOpen()) return;
    db.setOrder(0);
    int steps = 0;
    for (bool moved = db.goTop(); moved && !db.eof() && steps < 2000; moved = db.skip(), ++steps)
        for (int i = 1; i <= db.fCount(); ++i) db.fieldGet(util::Value(i));
    for (int order = 1; order <= db.orderCount(); ++order) {
        db.setOrder(order);
        steps = 0;
        for (bool moved = db.goTop(); moved && !db.eof() && steps < 2000; moved = db.skip(), ++steps) {
            std::string key = db.orderKeyBytes();
            db.orderKeyNo();
            if (!key.empty()) db.seekKeyBytes(key);
            db.fieldGet(util::Value(1));
            if (db.eof()) break;
        }
        // Results are not the point here: only that nothing faults or loops.
        static_cast<void>(db.goBottom());
        static_cast<void>(db.skip(-1));
        db.orderKeyCount();
        static_cast<void>(db.orderKeyGoto(2));
        db.seek(util::Value("A"), true);
    }
}

}  // namespace zaro::dbf::fuzz
