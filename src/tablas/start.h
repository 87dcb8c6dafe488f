// What tablas does before and after its window: the process-wide settings
// the calculator also starts with, the checks that stop it with one message
// (a folder it cannot write, a file it cannot open as a table), the layout
// store on the calculator's shared folder, and the closing that keeps the
// window's layout and stores the table.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "dbf/db_server.h"
#include "tablas/tablas_options.h"
#include "tablas/tablas_window.h"

namespace zaro::tablas {

// Why a table could not be opened, in the user's words, from the engine's report.
std::string openFailureReason(const dbf::DbError& error);

// The reason `folder` cannot be written, or nothing when it can.
std::optional<std::string> unwritableFolder(const std::filesystem::path& folder);

// The one message of a start that cannot go on: the file and the reason.
std::string startFailureText(const std::filesystem::path& file, std::string_view reason);

// An open table in its window.
class Browser {
public:
    Browser(std::unique_ptr<dbf::DbServer> server, std::unique_ptr<TablasWindow> window);
    ~Browser();
    Browser(const Browser&) = delete;
    Browser& operator=(const Browser&) = delete;

    TablasWindow& window() { return *window_; }
    dbf::DbServer& server() { return *server_; }

    // Keeps the window's layout in the store, closes the window when it is
    // still open, stores and closes the table. Exit status: kExitOk, or
    // kExitFailure when the table could not be stored (said on stderr); a
    // layout that could not be kept is said on stderr and changes nothing.
    [[nodiscard]] int finish();

private:
    std::unique_ptr<dbf::DbServer> server_;
    std::unique_ptr<TablasWindow> window_;
    bool finished_ = false;
};

// On the installed toolkit: tables exclusive by default (shared when
// read-only) with the driver "DBFCDX", "," as decimal and "." as thousands
// separator, the server's notices through message boxes; then checks the
// folders, opens the table and the layout store ("video" in `sharedFolder`,
// created with its folder when missing) and shows the window.
// A folder that cannot be written, or a file that cannot be opened as a
// table: one message box naming the file and the reason, nothing written,
// and no browser (the caller exits with kExitFailure).
std::unique_ptr<Browser> start(const Options& options, const std::filesystem::path& sharedFolder);

}  // namespace zaro::tablas
