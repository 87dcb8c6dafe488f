// FParGen: the server over the suite's general-parameters table "Pargen" in
// the shared folder, with a property per field that the system addresses.
// Assigning a property writes the field of the current record only when the
// server is writable and the value really changes; the engine stores the
// record when the server moves or closes. A setter answers true when the
// field holds the value (written, or equal already); false on a read-only or
// closed server, and when the engine refused it (see lastError()).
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
    [[nodiscard]] bool setPass(std::string_view value) { return putText("PASS", value); }
    bool siglo() { return logical("SIGLO"); }
    [[nodiscard]] bool setSiglo(bool value) { return putLogical("SIGLO", value); }
    std::string destinoCs() { return text("DESTINOCS"); }
    [[nodiscard]] bool setDestinoCs(std::string_view value) { return putText("DESTINOCS", value); }
    double fondoRed() { return number("FONDORED"); }
    [[nodiscard]] bool setFondoRed(double value) { return putNumber("FONDORED", value); }
    double fondoGreen() { return number("FONDOGREEN"); }
    [[nodiscard]] bool setFondoGreen(double value) { return putNumber("FONDOGREEN", value); }
    double fondoBlue() { return number("FONDOBLUE"); }
    [[nodiscard]] bool setFondoBlue(double value) { return putNumber("FONDOBLUE", value); }
    std::string impExpor() { return text("IMPEXPOR"); }
    [[nodiscard]] bool setImpExpor(std::string_view value) { return putText("IMPEXPOR", value); }
    // The suite's loose settings: KEY=value lines (see RParGen::comandosLeer).
    std::string otros() { return text("OTROS"); }
    [[nodiscard]] bool setOtros(std::string_view value) { return putText("OTROS", value, true); }

private:
    std::string text(const char* field);
    bool logical(const char* field);
    double number(const char* field);
    // Written unless both values are empty or they are equal but for
    // trailing blanks; an empty value is written as one blank when asked.
    bool putText(const char* field, std::string_view value, bool blankForEmpty = false);
    bool putLogical(const char* field, bool value);
    bool putNumber(const char* field, double value);
    bool put(const char* field, const util::Value& value);
    bool writable() const { return isOpen() && !siSoloLectura(); }
};

}  // namespace zaro::params
