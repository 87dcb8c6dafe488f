// The program's start routine: the process-wide values in their order, then
// the calculator window, created and shown.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "toolkit/dialog.h"
#include "calc/calcu.h"

namespace zaro::app {

// The shown calculator: its window and the window's logic. The logic goes
// first when it ends, since the tape grid lives on one of the window's
// controls.
class Calculadora {
public:
    Calculadora(std::unique_ptr<calc::Calcu> calcu, std::unique_ptr<tk::Dialog> window);
    ~Calculadora();
    Calculadora(const Calculadora&) = delete;
    Calculadora& operator=(const Calculadora&) = delete;

    calc::Calcu& calcu() { return *calcu_; }
    // A command line given to the open calculator: its own at start, or a
    // later start's handed over. A target it names (command_target.h) is
    // where the window goes and what the entry line takes.
    void takeCommandLine(const std::vector<std::string>& arguments);
    tk::Dialog& window() { return *window_; }
    bool isOpen() const { return window_->isOpen(); }

private:
    std::unique_ptr<tk::Dialog> window_;
    std::unique_ptr<calc::Calcu> calcu_;
};

// Before start(), in the process's current folder: the default error handler
// (which logs to QXERROR.LOG there and connects the toolkit's handler
// boundaries), the regional settings of the user's locale, and the log of
// fatal signals.
void prepareErrorHandling();

// APP:START on the installed toolkit, in the process's current folder:
//  1-2. tables open exclusively by default, driver "DBFCDX";
//  3-4. the base and shared folders from the working folder (the shared
//       folder is created when missing);
//  5.   the general parameters, which set the currency pair;
//  6.   the layout store on the shared folder's "video";
//  7.   thousands separator ".", decimal separator ",";
//  8.   the calculator window, created and shown.
// What cannot be set up (a folder that cannot be made, a damaged table) is
// said on standard error and the calculator starts all the same.
std::unique_ptr<Calculadora> start();

}  // namespace zaro::app
