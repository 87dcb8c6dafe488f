// calculadora: the program's command. When a calculator is open on this
// working folder's shared folder already, it gets this command line and
// comes to the front, and this process leaves with status 0. Otherwise the
// command becomes the window program (calculadora-ventana, main.cpp) with
// the same arguments. Nothing of the windowing library is loaded before
// that: a second start costs a lock test and a socket, not a Qt start-up.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string_view>

#include "app/folders.h"
#include "app/launch.h"
#include "app/single_instance.h"
#include "toolkit/clipboard.h"

namespace {

// Where the window program is: beside this command (the build tree), else
// in the installed programs' library folder.
std::filesystem::path windowProgram(const char* argv0) {
    std::error_code ec;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) self = std::filesystem::absolute(argv0, ec);
    const std::filesystem::path folder = self.parent_path();
    const std::filesystem::path beside = folder / zaro::app::kWindowProgram;
    if (std::filesystem::exists(beside, ec)) return beside;
    return (folder / ZARO_WINDOW_PROGRAM_DIR / zaro::app::kWindowProgram).lexically_normal();
}

// Becomes the window program; returns only when it cannot be started.
int runWindow(char** argv) {
    const std::filesystem::path program = windowProgram(argv[0]);
    ::execv(program.c_str(), argv);
    std::fprintf(stderr, "calculadora: cannot start the window program %s: %s\n", program.c_str(),
                 std::strerror(errno));
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    using zaro::app::SingleInstance;
    // The keeper of the copied value that the window program leaves behind
    // guards no folder.
    if (argc > 1 && std::string_view(argv[1]) == zaro::tk::kKeeperOption) return runWindow(argv);
    zaro::app::setFolders(zaro::app::workingFolderText(), zaro::app::userDataFolder());
    {
        // Only asked here: the window program claims the folder itself.
        const SingleInstance instance{std::filesystem::path(zaro::app::carpetaComun()),
                                      zaro::app::privateRuntimeFolder()};
        if (instance.heldElsewhere()) {
            if (instance.handOver(SingleInstance::Arguments(argv, argv + argc))) return 0;
            // The window program says so in a message box, without asking again.
            ::setenv(zaro::app::kNoAnswerVariable, "1", 1);
        }
    }
    return runWindow(argv);
}
