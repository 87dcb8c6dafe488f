#include "tablas/start.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>
#include <utility>

#include "dbserver/notices.h"
#include "dialogs/message_boxes.h"
#include "errors/def_error.h"
#include "errors/exception_bridge.h"
#include "grid/debug_aids.h"
#include "layout/datos_video.h"
#include "util/ansi.h"
#include "util/text.h"
#include "util/settings.h"

namespace zaro::tablas {
namespace {

namespace fs = std::filesystem;

bool isSharingFailure(const dbf::DbError& e) {
    return e.osCode == dbf::kOsSharingViolation || e.osCode == dbf::kOsLockViolation;
}

// The file a report is about, by its extension.
enum class FileRole { kTable, kIndex, kMemo };

FileRole roleOf(const dbf::DbError& e) {
    std::string ext = util::upper(fs::path(e.fileName).extension().string());
    if (ext == ".CDX") return FileRole::kIndex;
    if (ext == ".FPT" || ext == ".DBT") return FileRole::kMemo;
    return FileRole::kTable;
}

void warn(const std::string& what) {
    std::fprintf(stderr, "tablas: %s\n", what.c_str());
    std::fflush(stderr);
}

}  // namespace

std::string openFailureReason(const dbf::DbError& e) {
    if (isSharingFailure(e)) return "otro programa la tiene abierta en exclusiva";
    const std::string detail = e.description.empty() ? std::string() : " (" + e.description + ")";
    const FileRole role = roleOf(e);
    switch (e.genCode) {
    case dbf::GenCode::kUnsupported:
        if (role == FileRole::kTable) return "es de una versi\xF3n de tabla que este programa no lee" + detail;
        return "usa un formato que este programa no lee" + detail;
    case dbf::GenCode::kCorruption:
        if (role == FileRole::kIndex) return "su \xEDndice est\xE1 da\xF1" "ado" + detail;
        if (role == FileRole::kMemo) return "su fichero de notas est\xE1 da\xF1" "ado" + detail;
        if (e.description.rfind("not a dBASE table", 0) == 0 || e.description.rfind("file shorter", 0) == 0)
            return "no es una tabla dBASE" + detail;
        return "la tabla est\xE1 da\xF1" "ada" + detail;
    default: break;
    }
    if (e.osCode == ENOENT) return "no existe";
    if (e.osCode == EACCES || e.osCode == EPERM || e.osCode == EROFS)
        return "no hay permiso para abrirla" + detail;
    return "no se puede abrir" + detail;
}

std::optional<std::string> unwritableFolder(const fs::path& folder) {
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) return std::string("la carpeta no existe o no es una carpeta");
    if (::access(folder.c_str(), W_OK) != 0) {
        const int e = errno;
        return "no se puede escribir en la carpeta (" + std::string(std::strerror(e)) + ")";
    }
    return std::nullopt;
}

std::string startFailureText(const fs::path& file, std::string_view reason) {
    return "No se puede abrir " + util::utf8ToAnsi(file.string()) + ":\n" + std::string(reason);
}

Browser::Browser(std::unique_ptr<dbf::DbServer> server, std::unique_ptr<TablasWindow> window)
    : server_(std::move(server)), window_(std::move(window)) {}

Browser::~Browser() {
    if (!finished_) (void)finish();
}

int Browser::finish() {
    if (finished_) return kExitOk;
    finished_ = true;
    if (window_) {
        window_->keepLayout();
        if (window_->window().isOpen()) window_->close();
    }
    if (layout::DatosVideo* store = layout::video(); store && !store->grabar())
        warn("the window's layout was not kept: " + store->lastError().description);
    window_.reset();
    if (!server_->close()) {
        warn(server_->lastError().fileName + ": " + server_->lastError().description);
        return kExitFailure;
    }
    return kExitOk;
}

std::unique_ptr<Browser> start(const Options& options, const fs::path& sharedFolder) {
    dbf::setDefaultExclusive(!options.readOnly);
    dbf::setDefaultDriver("DBFCDX");
    util::setSeparators(util::NumberSeparators{'.', ','});
    dbserver::setNoticeSink([](std::string_view text) { (void)dialogs::mensaje(nullptr, text); });
    // XM asks through the message boxes, as every question of the program.
    (void)grid::setXmHooks({[](std::string_view text) { return dialogs::pregunta(nullptr, text); }, {}});

    const fs::path file(options.file);
    auto refuse = [](const fs::path& about, std::string_view reason) {
        (void)dialogs::mensaje(nullptr, startFailureText(about, reason));
        warn(about.string() + ": " + std::string(reason));
        return std::unique_ptr<Browser>();
    };
    // Every check comes before the first write: a start that stops leaves
    // every file as it was.
    if (!options.readOnly) {
        std::error_code ec;
        fs::path folder = fs::absolute(file, ec).parent_path();
        if (fs::exists(file, ec)) {
            if (auto why = unwritableFolder(folder)) return refuse(folder, *why);
        }
    }
    std::error_code ec;
    fs::create_directories(sharedFolder, ec);
    if (auto why = unwritableFolder(sharedFolder)) return refuse(sharedFolder, *why);

    auto server = std::make_unique<dbf::DbServer>(
        file, options.readOnly ? dbf::ShareMode::kShared : dbf::ShareMode::kExclusive, options.readOnly);
    if (!server->isOpen()) {
        const dbf::DbError& e = server->lastError();
        return refuse(e.fileName.empty() ? file : fs::path(e.fileName), openFailureReason(e));
    }

    layout::setVideo(std::make_unique<layout::DatosVideo>(sharedFolder / "video"));
    if (layout::video()->lastError().genCode != dbf::GenCode::kNone) {
        warn("the layout table is not usable: " + layout::video()->lastError().description);
        errors::logError(errors::errorFromDb(layout::video()->lastError(), dbf::defaultDriver()));
    }

    auto window = std::make_unique<TablasWindow>(*server, options.readOnly, layout::video());
    window->window().show();
    return std::make_unique<Browser>(std::move(server), std::move(window));
}

}  // namespace zaro::tablas
