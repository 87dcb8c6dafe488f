// What every table-file server answers beyond the engine (its state in a
// message, an index tag in its own ".cdx", whether it stands on a record), and
// the functions that open a table with the driver its files call for, name its
// index file, copy a record to a list and back, and mark and restore a
// server's position.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "dbf/db_server.h"
#include "util/value.h"

namespace zaro::dbserver {

// Shows the server's alias, record, deleted, end and beginning flags and order.
dbf::DbServer& muestraEstado(dbf::DbServer& server);
// Builds (or replaces) the tag `orderName` with `key` in the table's ".cdx";
// a failure is in the server's lastError().
dbf::DbServer& creaIndiceCdx(dbf::DbServer& server, std::string_view orderName, std::string_view key);
// Neither at end-of-file, at beginning-of-file nor on a deleted record.
bool estaEnUnRegistro(const util::DataSource& source);

// The driver the files of a table call for, from the table's version byte and
// the index and memo files beside it (`base` is the name up to its last dot,
// the dot included).
std::string driverFor(unsigned char versionByte, const std::string& base);

// Opens a ".dbf" table with the driver its files call for. No server for a
// name that does not end in ".dbf"; a file that cannot be read or a table the
// engine refuses shows "Error abriendo : " with the reason and gives no server
// (the engine's error in *error when given).
std::unique_ptr<dbf::DbServer> abreDbf(std::string_view fileName, dbf::DbError* error = nullptr);

// The name of the compound index file: a final "DBF" (any case) becomes "cdx";
// any other name gets "cdx" appended.
std::string dbf2Cdx(std::string_view fileName);

// {record number, field 1, ..., field n} of the current record.
util::ValueList aDbf2Array(dbf::DbServer& server);
// Puts values 2.. of the list into fields 1.. of the current record (as many
// as the table has); the record number at the head is not used to move.
void array2Dbf(dbf::DbServer& server, const util::ValueList& record);

// Where a server stands: order, record, filter and the order's scopes.
struct PositionMark {
    int order = 0;
    std::int64_t recNo = 0;
    std::string filter;
    util::Value topScope;
    util::Value bottomScope;
};
PositionMark marcaPosicion(const dbf::DbServer& server);
// Puts the server back where the mark says; true when anything had to change.
bool recuperaPosicion(dbf::DbServer& server, const PositionMark& mark);

}  // namespace zaro::dbserver
