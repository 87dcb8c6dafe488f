#include "toolkit/error_boundary.h"

#include <cstdio>
#include <utility>

#include "toolkit/error_dialog.h"

namespace zaro::tk {
namespace {

UnexpectedHandler& currentHandler() {
    static UnexpectedHandler handler;
    return handler;
}

ErrorDialog* gErrorDialog = nullptr;

}  // namespace

ErrorDialog* errorDialog() { return gErrorDialog; }
void setErrorDialog(ErrorDialog* dialog) { gErrorDialog = dialog; }

void setUnexpectedHandler(UnexpectedHandler handler) { currentHandler() = std::move(handler); }
bool hasUnexpectedHandler() { return static_cast<bool>(currentHandler()); }

bool handleUnexpected(std::exception_ptr error, Escape where) {
    if (currentHandler()) return currentHandler()(std::move(error), where);
    try {
        if (error) std::rethrow_exception(error);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "unexpected error: %s\n", e.what());
    } catch (...) {
        std::fprintf(stderr, "unexpected error of unknown kind\n");
    }
    return false;
}

}  // namespace zaro::tk
