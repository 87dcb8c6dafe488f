// A small table of people for the server tests, and the server over it that
// defines two orders.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <vector>

#include "dbserver/jserver.h"
#include "dbserver/notices.h"
#include "support/temp_folder.h"

namespace zaro::dbserver {

// Built once on first use and returned by reference, so the fixture and PeopleWithCity start from
// the same five fields.
inline const dbf::Structure& peopleStructure() {
    static const dbf::Structure s{{"NOMBRE", 'C', 10, 0}, {"EDAD", 'N', 3, 0}, {"ALTA", 'D', 8, 0},
                                  {"ACTIVO", 'L', 1, 0}, {"NOTAS", 'M', 10, 0}};
    return s;
}

// Orders NOMBRE (ascending) and EDAD (descending, adults only).
class People : public JServer {
public:
    explicit People(const std::filesystem::path& file) : JServer(file) {
        // Each definition is name, ascending flag, key expression and FOR condition; the tests
        // read the flag back through orderDescending, where EDAD reports descending.
        setOrderDefinitions({{"NOMBRE", true, "NOMBRE", ""}, {"EDAD", false, "EDAD", "EDAD >= 18"}}, 2);
    }
};

class PeopleTable : public ::testing::Test {
protected:
    // Runs before every test: the table is rebuilt in a fresh folder, so each test sees records 1
    // to 4 as LUIS 40, ANA 30, PEPE 12 and MARTA 55.
    void SetUp() override {
        // Notices from the table helpers land in notices_, where tests inspect the latest or count
        // them.
        setNoticeSink([this](std::string_view text) { notices_.emplace_back(text); });
        ASSERT_FALSE(folder_.path().empty());
        file_ = folder_ / "people.dbf";
        ASSERT_TRUE(dbf::DbServer::createTable(file_, peopleStructure()));
        dbf::DbServer server(file_);
        ASSERT_TRUE(server.isOpen()) << server.lastError().description;
        const struct { const char* name; int age; } rows[] = {{"LUIS", 40}, {"ANA", 30}, {"PEPE", 12}, {"MARTA", 55}};
        for (const auto& row : rows) {
            ASSERT_TRUE(server.append());
            server.fieldPut(util::Value("NOMBRE"), util::Value(row.name));
            server.fieldPut(util::Value("EDAD"), util::Value(row.age));
            // fromYmd's answer is dereferenced directly; every row gets the same date.
            server.fieldPut(util::Value("ALTA"), util::Value(*util::Date::fromYmd(2020, 1, 2)));
            server.fieldPut(util::Value("ACTIVO"), util::Value(true));
            server.fieldPut(util::Value("NOTAS"), util::Value("nota de " + std::string(row.name)));
        }
        // The table is closed so each test can open it again with its own server and share mode.
        ASSERT_TRUE(server.close());
    }
    // The sink captures this, so it is removed before the fixture goes away.
    void TearDown() override { setNoticeSink(nullptr); }

    std::string lastMessage() const { return notices_.empty() ? std::string() : notices_.back(); }

    std::vector<std::string> notices_;  // what the table helpers told the user
    testsupport::TempFolder folder_;
    std::filesystem::path file_;
};

}  // namespace zaro::dbserver
