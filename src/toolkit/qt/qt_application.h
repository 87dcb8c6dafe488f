// The program's QApplication: every event handler runs inside notify(), so
// an unexpected exception from any of them is caught there and handed to the
// error handler connected to the toolkit's boundary (which may ask for the
// handler to run again). With none connected it is reported on standard
// error and in a message box, and the program goes on.
#pragma once

#include <QApplication>
#include <exception>
#include <string_view>

namespace zaro::tk::qt {

// A desktop theme change (QEvent::ThemeChange) also brings the desktop's
// font back as the application's (followDesktopFont).
class QtApplication : public QApplication {
public:
    QtApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

// Makes the desktop's general font the application's. Qt stops following
// the desktop's font by itself once the program has set one, as a dialog
// does for a moment while its controls are made (qt_dialog.cpp).
void followDesktopFont();

// Says that an unexpected error happened `where`: one line on standard error
// and, when a QApplication exists, an error box. `error` may be null (an
// exception that is not a std::exception).
void reportUnexpected(std::string_view where, const std::exception* error);

}  // namespace zaro::tk::qt
