// The national texts for yes, no, true and false, numbered as the run-time's
// national string table numbers them (8193 to 8202), and the masked edit's
// cached copy of them (setLiteral).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zaro::edit {

constexpr int kNatTrueLetter = 8193;   // one-letter word for true
constexpr int kNatFalseLetter = 8194;  // one-letter word for false
constexpr int kNatTrueWord = 8195;     // word for true
constexpr int kNatFalseWord = 8196;    // word for false
constexpr int kNatYesLetter = 8197;    // one-letter word for yes
constexpr int kNatNoLetter = 8198;     // one-letter word for no
constexpr int kNatYesWord = 8199;      // word for yes
constexpr int kNatNoWord = 8200;       // word for no
constexpr int kNatUnused = 8201;       // no text of ours
constexpr int kNatYesNoLetters = 8202; // the letters that answer yes or no
constexpr int kNatFirst = kNatTrueLetter;
constexpr int kNatLast = kNatYesNoLetters;

// The national text `number` (Windows-1252, upper case); empty outside
// 8193..8202.
std::string nationalString(int number);
// Replaces the national text `number` (a different language); ignored
// outside 8193..8202. Counts as a change of the national module.
void setNationalString(int number, std::string_view text);
// Back to the Spanish texts.
void resetNationalStrings();

// The cached entry for `number` (8193..8202; empty text otherwise). The
// entries 8193..8200 are (re)read from the national texts on first use and
// whenever those have changed since. A `newText`, or `force`, replaces the
// entry after its old text has been read; the old text is the answer.
std::string setLiteral(int number, std::optional<std::string_view> newText = std::nullopt, bool force = false);

}  // namespace zaro::edit
