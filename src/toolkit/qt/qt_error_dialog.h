// The error dialog on Qt: a modal message box with the error's title and
// message and a button per choice: "Continuar" (go on with the default, when
// allowed), "Reintentar" (when offered) and "Terminar".
#pragma once

#include "toolkit/error_dialog.h"

namespace zaro::tk::qt {

class QtErrorDialog : public ErrorDialog {
public:
    int show(const ErrorDialogRequest& request) override;
    // Qt sounds one beep of the desktop; it cannot choose the pitch.
    void tone(int hertz, int milliseconds) override;
};

}  // namespace zaro::tk::qt
