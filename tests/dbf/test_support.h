// Helpers for the engine's tests: a temporary folder and small tables.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "dbf/db_server.h"
#include "support/temp_folder.h"

namespace zaro::dbf::testing {

// A call whose failure should fail the test, where a statement cannot stand
// (a for loop's parts): reports the expression and its place.
inline void expectOk(bool ok, const char* expression, const char* file, int line) {
    if (!ok) ADD_FAILURE_AT(file, line) << expression << " failed";
}
#define ZARO_OK(expression) ::zaro::dbf::testing::expectOk((expression), #expression, __FILE__, __LINE__)

using TempDir = testsupport::TempFolder;

inline std::vector<char> readBytes(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void writeBytes(const std::filesystem::path& p, const std::vector<char>& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// CODIGO N 8, NOMBRE C 20, FECHA D, ACTIVO L, IMPORTE N 12 2, NOTAS M.
inline Structure sampleStructure() {
    return {{"CODIGO", 'N', 8, 0}, {"NOMBRE", 'C', 20, 0}, {"FECHA", 'D', 8, 0},
            {"ACTIVO", 'L', 1, 0}, {"IMPORTE", 'N', 12, 2}, {"NOTAS", 'M', 10, 0}};
}

}  // namespace zaro::dbf::testing
