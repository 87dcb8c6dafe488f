#include "dbserver/server_functions.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "dbserver/jserver.h"
#include "dbserver/notices.h"
#include "dbf/open_servers.h"
#include "util/text.h"

namespace zaro::dbserver {
namespace {

std::string yesNo(bool b) { return b ? "SI" : "NO"; }

bool endsInDbf(std::string_view name) {
    return name.size() >= 3 && util::upper(name.substr(name.size() - 3)) == "DBF";
}

// A file base + extension beside the table, in lower or upper case (tables
// made on Windows keep upper-case names).
bool sideFileExists(const std::string& base, std::string_view lowerExtension) {
    std::error_code ec;
    return std::filesystem::exists(base + std::string(lowerExtension), ec) ||
           std::filesystem::exists(base + util::upper(lowerExtension), ec);
}

void showOpenError(std::string_view name, std::string_view reason) {
    notify("Error abriendo : " + std::string(name) + "\r\n" + std::string(reason));
}

}  // namespace

dbf::DbServer& muestraEstado(dbf::DbServer& server) {
    notify("Estado de " + server.alias() + "\r" +                       //
                                  "Recno : " + std::to_string(server.recNo()) + "\r" +     //
                                  "Deleted : " + yesNo(server.deleted()) + "\r" +          //
                                  "EOF : " + yesNo(server.eof()) + "\r" +                  //
                                  "BOF : " + yesNo(server.bof()) + "\r" +                  //
                                  "Orden : " + std::to_string(server.indexOrd()));
    return server;
}

dbf::DbServer& creaIndiceCdx(dbf::DbServer& server, std::string_view orderName, std::string_view key) {
    // The server is the answer; a failure stays in its lastError() for the caller.
    static_cast<void>(server.createOrder(orderName, server.fileSpec(".cdx"), key));
    return server;
}

bool estaEnUnRegistro(const util::DataSource& source) {
    return !source.eof() && !source.bof() && !source.deleted();
}

std::string driverFor(unsigned char versionByte, const std::string& base) {
    if (versionByte == 245 || sideFileExists(base, "cdx") || sideFileExists(base, "fpt")) return "DBFCDX";
    if (versionByte == 139 || sideFileExists(base, "mdx")) return "DBFMDX";
    if (sideFileExists(base, "dbt")) return "DBFNTX";
    return "DBFCDX";
}

std::unique_ptr<dbf::DbServer> abreDbf(std::string_view fileName, dbf::DbError* error) {
    const std::string name(util::trim(fileName));
    // The engine adds ".dbf" to a name without an extension, so "TABLADBF"
    // would open another file than the one read here: only ".dbf" names pass.
    if (!endsInDbf(name) || util::upper(std::filesystem::path(name).extension().string()) != ".DBF")
        return nullptr;

    std::FILE* file = std::fopen(name.c_str(), "rb");
    if (!file) {
        showOpenError(name, std::strerror(errno));
        return nullptr;
    }
    const int first = std::fgetc(file);
    const bool readFailed = first == EOF && std::ferror(file);
    const int readErrno = errno;
    std::fclose(file);
    if (readFailed) {
        showOpenError(name, std::strerror(readErrno));
        return nullptr;
    }
    const unsigned char versionByte = first == EOF ? 0 : static_cast<unsigned char>(first);
    const std::string base = name.substr(0, name.size() - 3);

    auto server = std::make_unique<dbf::DbServer>(std::filesystem::path(name), dbf::ShareMode::kDefault, false,
                                                  driverFor(versionByte, base));
    if (!server->isOpen()) {
        if (error) *error = server->lastError();
        // A refusal the error handler answered quietly is for the caller to
        // test (the network-error flag) and try again, not for the user.
        if (!dbf::netErr()) showOpenError(name, server->lastError().description);
        return nullptr;
    }
    return server;
}

std::string dbf2Cdx(std::string_view fileName) {
    std::string name(fileName);
    if (endsInDbf(name)) name.resize(name.size() - 3);
    return name + "cdx";
}

util::ValueList aDbf2Array(dbf::DbServer& server) {
    util::ValueList record{util::Value(server.recNo())};
    for (int i = 1; i <= server.fCount(); ++i) record.push_back(server.fieldGet(util::Value(i)));
    return record;
}

void array2Dbf(dbf::DbServer& server, const util::ValueList& record) {
    const std::size_t fields = std::min(record.size() > 0 ? record.size() - 1 : 0,
                                        static_cast<std::size_t>(std::max(server.fCount(), 0)));
    for (std::size_t i = 1; i <= fields; ++i) server.fieldPut(util::Value(static_cast<int>(i)), record[i]);
}

PositionMark marcaPosicion(const dbf::DbServer& server) {
    return PositionMark{server.indexOrd(), server.recNo(), server.filter(), server.orderScope(0),
                        server.orderScope(1)};
}

bool recuperaPosicion(dbf::DbServer& server, const PositionMark& mark) {
    bool changed = false;
    if (server.indexOrd() != mark.order) {
        // A JServer chooses its order through its own setOrder.
        if (auto* jserver = dynamic_cast<JServer*>(&server))
            jserver->setOrder(util::Value(mark.order));
        else
            server.setOrder(mark.order);
        changed = true;
    }
    if (!(server.orderScope(0) == mark.topScope)) {
        server.setOrderScope(0, mark.topScope);
        changed = true;
    }
    if (!(server.orderScope(1) == mark.bottomScope)) {
        server.setOrderScope(1, mark.bottomScope);
        changed = true;
    }
    if (server.filter() != mark.filter) {
        if (mark.filter.empty())
            server.clearFilter();
        else
            server.setFilter(mark.filter);
        changed = true;
    }
    if (server.recNo() != mark.recNo) {
        server.goTo(mark.recNo);
        changed = true;
    }
    return changed;
}

}  // namespace zaro::dbserver
