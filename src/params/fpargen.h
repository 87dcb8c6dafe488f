// FParGen: the server over the suite's general-parameters table "Pargen" in
// the shared folder, with a property per field that the system addresses.
// Assigning a property writes the field of the current record only when the
// server is writable and the value really changes; the engine stores the
// record when the server moves or closes.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "dbserver/jserver.h"

namespace zaro::params {

class FParGen : public dbserver::JServer {
public:
    // Opens "Pargen.dbf" (any case) in `sharedFolder`.
    explicit FParGen(const std::filesystem::path& sharedFolder, bool readOnly = false);

    static std::filesystem::path tableFile(const std::filesystem::path& sharedFolder);

    std::string pass() { return text("PASS"); }
    void setPass(std::string_view value) { putText("PASS", value); }
    bool siglo() { return logical("SIGLO"); }
    void setSiglo(bool value) { putLogical("SIGLO", value); }
    std::string destinoCs() { return text("DESTINOCS"); }
    void setDestinoCs(std::string_view value) { putText("DESTINOCS", value); }
    double fondoRed() { return number("FONDORED"); }
    void setFondoRed(double value) { putNumber("FONDORED", value); }
    double fondoGreen() { return number("FONDOGREEN"); }
    void setFondoGreen(double value) { putNumber("FONDOGREEN", value); }
    double fondoBlue() { return number("FONDOBLUE"); }
    void setFondoBlue(double value) { putNumber("FONDOBLUE", value); }
    std::string impExpor() { return text("IMPEXPOR"); }
    void setImpExpor(std::string_view value) { putText("IMPEXPOR", value); }
    // The suite's loose settings: KEY=value lines (see RParGen::comandosLeer).
    std::string otros() { return text("OTROS"); }
    void setOtros(std::string_view value) { putText("OTROS", value, true); }

private:
    std::string text(const char* field);
    bool logical(const char* field);
    double number(const char* field);
    // Written unless both values are empty or they are equal but for
    // trailing blanks; an empty value is written as one blank when asked.
    void putText(const char* field, std::string_view value, bool blankForEmpty = false);
    void putLogical(const char* field, bool value);
    void putNumber(const char* field, double value);
    bool writable() const { return isOpen() && !siSoloLectura(); }
};

}  // namespace zaro::params
