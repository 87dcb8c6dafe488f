#include "app/start.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include "app/command_target.h"
#include "app/folders.h"
#include "toolkit/toolkit.h"
#include "dbf/db_server.h"
#include "dbserver/notices.h"
#include "dialogs/message_boxes.h"
#include "errors/def_error.h"
#include "errors/exception_bridge.h"
#include "errors/fatal_signals.h"
#include "layout/datos_video.h"
#include "params/rpargen.h"
#include "resources/calcu_template.h"

namespace zaro::app {
namespace {

void warn(const std::string& what) {
    std::fprintf(stderr, "calculadora: %s\n", what.c_str());
    std::fflush(stderr);
}

std::string describe(const dbf::DbError& error) {
    std::string text = error.fileName.empty() ? std::string("a table") : error.fileName;
    text += ": ";
    text += error.description.empty() ? std::string("cannot be read") : error.description;
    return text;
}

bool failed(const dbf::DbError& error) { return error.genCode != dbf::GenCode::kNone; }

// A table the start goes on without: said on standard error and left in
// the error log.
void goOnWithout(const std::string& what, const dbf::DbError& error) {
    warn(what + describe(error));
    errors::logError(errors::errorFromDb(error, dbf::defaultDriver()));
}

void makeSharedFolder(const std::filesystem::path& folder) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) warn("cannot create the shared folder " + folder.string() + ": " + ec.message());
}

}  // namespace

Calculadora::Calculadora(std::unique_ptr<calc::Calcu> calcu, std::unique_ptr<tk::Dialog> window)
    : window_(std::move(window)), calcu_(std::move(calcu)) {}

void Calculadora::takeCommandLine(const std::vector<std::string>& arguments) {
    if (const std::optional<CommandTarget> target = targetFrom(arguments))
        calcu_->destinoExterno(target->rect, target->text);
}

Calculadora::~Calculadora() {
    if (window_ && window_->isOpen()) window_->end(tk::IDCANCEL);
    calcu_.reset();
    window_.reset();
}

void prepareErrorHandling() {
    const std::filesystem::path working(workingFolderText());
    errors::installDefError(errors::DefErrorSettings{working, true, false, {}});
    if (!errors::installFatalSignalHandlers(working)) warn("crashes will not be logged: a signal handler was refused");
}

std::unique_ptr<Calculadora> start() {
    dbf::setDefaultExclusive(true);
    dbf::setDefaultDriver("DBFCDX");
    dbserver::setNoticeSink([](std::string_view text) { (void)dialogs::mensaje(nullptr, text); });

    setFolders(workingFolderText(), userDataFolder());
    const std::filesystem::path shared(carpetaComun());
    makeSharedFolder(shared);

    params::RParGen parameters;
    parameters.leer(shared);
    // A missing "Pargen" is the usual case: the defaults stand.
    if (failed(parameters.lastError()) && parameters.lastError().osCode != ENOENT)
        goOnWithout("general parameters not read, defaults used: ", parameters.lastError());

    layout::setVideo(std::make_unique<layout::DatosVideo>(shared / "video"));
    if (failed(layout::video()->lastError())) goOnWithout("layout table not usable: ", layout::video()->lastError());

    setNumberSeparators();

    auto calcu = std::make_unique<calc::Calcu>(shared, nullptr);
    auto window = tk::toolkit().createDialog(resources::calcuTemplate(), *calcu);
    auto program = std::make_unique<Calculadora>(std::move(calcu), std::move(window));
    program->window().show();
    return program;
}

}  // namespace zaro::app
