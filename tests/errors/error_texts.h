// A sample error and its message and log entry written out in full, shared by
// the tests of the texts, the handler and the log file.
#pragma once

#include <string>

#include "errors/error.h"
#include "errors/error_text.h"

namespace zaro::errors::testing {

inline Error sampleError() {
    Error e;
    e.subSystem = "DBFCDX";
    e.subCode = 1010;
    e.genCode = 21;
    e.osCode = 2;
    e.severity = 2;
    e.canDefault = true;
    e.canRetry = true;
    e.operation = "OPEN";
    e.description = "No such file";
    e.fileName = "/datos/comun/una/carpeta/muy/larga/Pargen.dbf";
    e.tries = 1;
    e.funcSym = util::Symbol("DBUSEAREA");
    e.subCodeText = "open failed";
    e.callFuncSym = util::Symbol("leer");
    return e;
}

inline CallStack sampleStack() { return {{"zaro::params::RParGen::leer", 42}, {"zaro::app::start", 77}}; }

inline LogContext sampleContext() { return {"RT 1.0", "15/12/2026 06:30:05", "/opt/zaro/Bin/calculadora"}; }

inline const std::string kSampleMessage =
    "Error Code:  21 [ OPEN ERROR ]\r\n"
    "Subsystem: DBFCDX\r\n"
    "Error Subcode: 1010 (open failed)\r\n"
    "Operation: OPEN\r\n"
    "Function: DBUSEAREA\r\n"
    "Filename: /datos/comun/una/carpeta/muy/larga/Parge\r\n"
    "Description: No such file\r\n"
    "CallStack: \r\n"
    "zaro::params::RParGen::leer (Line: 42)\r\n"
    "zaro::app::start (Line: 77)\r\n";

inline const std::string kSampleObjectLines =
    "Error Object created:\r\n"
    "--------------------\r\n"
    "SubSystem       :DBFCDX\r\n"
    "SubCode         :1010\r\n"
    "GenCode         :Open error\r\n"
    "OsCode          :2\r\n"
    "ArgType         :NIL\r\n"
    "FuncPtr         :00000000\r\n"
    "ArgNum          :0\r\n"
    "FuncSym         :DBUSEAREA\r\n"
    "Severity        :2\r\n"
    "CanDefault      :.T.\r\n"
    "CanRetry        :.T.\r\n"
    "CanSubstitute   :.F.\r\n"
    "Operation       :OPEN\r\n"
    "Description     :No such file\r\n"
    "FileName        :/datos/comun/una/carpeta/muy/larga/Pargen.dbf\r\n"
    "Tries           :1\r\n"
    "FileHandle      :0\r\n"
    "SubCodeText     :open failed\r\n"
    "Arg             :\r\n"
    "ArgTypeReq      :NIL\r\n"
    "MaxSize         :0\r\n"
    "SubstituteType  :NIL\r\n"
    "CallFuncSym     :LEER\r\n"
    "--------------------\r\n";

inline const std::string kSampleEntry =
    "***********************ERROR********************************\r\n"
    "RT 1.0\r\n"
    "15/12/2026 06:30:05\r\n"
    "Application: /opt/zaro/Bin/calculadora\r\n"
    " \r\n"
    "Error message:\r\n"
    "--------------\r\n" +
    kSampleMessage + kSampleObjectLines;

inline const std::string kSampleDumpEntry =
    "***********************ERROR********************************\r\n"
    "RT 1.0\r\n"
    "15/12/2026 06:30:05\r\n"
    " \r\n" +
    kSampleObjectLines;

}  // namespace zaro::errors::testing
