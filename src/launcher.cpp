// calculadora: the program's command. When a calculator is open on this
// working folder's shared folder already, it gets this command line and
// comes to the front, and this process leaves with status 0. Otherwise the
// window program (the module calculadora-ventana.so, main.cpp) is loaded
// into this process and runs with the same arguments. Nothing of the
// windowing library is loaded before that: a second start costs a lock test
// and a socket, not a Qt start-up, and a first start costs one program's
// start, not a second program's exec.
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string_view>

#include "app/folders.h"
#include "app/launch.h"
#include "app/single_instance.h"
#include "toolkit/clipboard.h"

namespace {

// Where the window module is: beside this program (the build tree), else
// in the installed library folder.
std::filesystem::path windowModule(const char* argv0) {
    std::error_code ec;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) self = std::filesystem::absolute(argv0, ec);
    const std::filesystem::path folder = self.parent_path();
    const std::filesystem::path beside = folder / zaro::app::kWindowModule;
    if (std::filesystem::exists(beside, ec)) return beside;
    return (folder / ZARO_WINDOW_MODULE_DIR / zaro::app::kWindowModule).lexically_normal();
}

// Loads the window module and runs it. Lazy binding: only the functions the
// start calls are looked up.
int runWindow(int argc, char** argv, const zaro::app::WindowStart& start) {
    const std::filesystem::path module = windowModule(argv[0]);
    void* handle = ::dlopen(module.c_str(), RTLD_LAZY | RTLD_LOCAL);
    if (!handle) {
        std::fprintf(stderr, "calculadora: cannot load the window program: %s\n", ::dlerror());
        return 1;
    }
    auto* entry = reinterpret_cast<zaro::app::WindowEntry>(::dlsym(handle, zaro::app::kWindowEntry));
    if (!entry) {
        std::fprintf(stderr, "calculadora: %s has no %s\n", module.c_str(), zaro::app::kWindowEntry);
        return 1;
    }
    return entry(argc, argv, &start);  // never unloaded: Qt keeps objects and threads of its own
}

}  // namespace

int main(int argc, char** argv) {
    using zaro::app::SingleInstance;
    // The keeper of the copied value that the window program leaves behind
    // is this command started again; it guards no folder.
    if (argc > 1 && std::string_view(argv[1]) == zaro::tk::kKeeperOption) return runWindow(argc, argv, {});
    zaro::app::setFolders(zaro::app::workingFolderText(), zaro::app::userDataFolder());
    {
        // Only asked here: the window program claims the folder itself.
        const SingleInstance instance{std::filesystem::path(zaro::app::carpetaComun())};
        if (instance.heldElsewhere()) {
            if (instance.handOver(SingleInstance::Arguments(argv, argv + argc))) return 0;
            // The window program says so in a message box, without asking again.
            ::setenv(zaro::app::kNoAnswerVariable, "1", 1);
        }
    }
    return runWindow(argc, argv, {});
}
