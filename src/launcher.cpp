// calculadora: the program's command. When a calculator is open on this
// working folder's shared folder already, it gets this command line and
// comes to the front, and this process leaves with status 0. Otherwise the
// window program beside this file (calculadora-ventana) takes this process's
// place with the same arguments. Nothing of the windowing library is loaded
// here: a second start costs a lock test and a socket, not a Qt start-up.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "app/folders.h"
#include "app/launch.h"
#include "app/single_instance.h"

namespace {

// The window program: beside this program's own file.
std::filesystem::path windowProgram(const char* argv0) {
    std::error_code ec;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) self = std::filesystem::absolute(argv0, ec);
    return self.parent_path() / zaro::app::kWindowProgram;
}

}  // namespace

int main(int argc, char** argv) {
    using zaro::app::SingleInstance;
    zaro::app::setFolders(zaro::app::workingFolderText(), zaro::app::userDataFolder());
    // Only asked here: the window program claims the folder itself.
    const SingleInstance instance{std::filesystem::path(zaro::app::carpetaComun())};
    if (instance.heldElsewhere()) {
        if (instance.handOver(SingleInstance::Arguments(argv, argv + argc))) return 0;
        // The window program says so in a message box, without asking again.
        ::setenv(zaro::app::kNoAnswerVariable, "1", 1);
    }
    const std::filesystem::path program = windowProgram(argv[0]);
    ::execv(program.c_str(), argv);
    std::fprintf(stderr, "calculadora: cannot start %s: %s\n", program.c_str(), std::strerror(errno));
    return 1;
}
