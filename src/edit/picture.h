// Pictures of the masked edit: an optional function part ("@", function
// letters, one blank) and a template of edit positions and literals. The
// notation, the default pictures of a field, the date template and the
// picture formatter that shows a value under a picture.
#pragma once

#include <string>
#include <string_view>

#include "util/settings.h"
#include "util/value.h"

namespace zaro::edit {

// The function letters an edit records, in the order of its flags.
inline constexpr std::string_view kFunctionLetters = "BCDERXZ(!A";
// Longer templates are refused: the picture is then taken as empty.
constexpr std::size_t kMaxTemplateLength = 255;

// "A", "N", "X", "9", "!", "Y", "L" and "#" are edit positions; any other
// character is a literal the user cannot overwrite.
bool isEditTemplChar(char c);
// The same for a one-character text; false for an empty text.
bool isEditTemplChar(std::string_view s);

struct PictureParts {
    bool hasFunctionPart = false;
    std::string functions;  // the letters after "@", as written
    std::string templ;      // the text after the first blank; all of it without "@"
};
// Splits as an edit assigns its picture: with "@" and no blank, the
// function part is the rest and the template is empty.
PictureParts splitPicture(std::string_view picture);

// The template of a date edit: the process-wide date format in upper case
// with every D, M and Y turned into "9" ("DD/MM/YYYY" gives "99/99/9999").
std::string dateTemplate();

// The picture a field gets when its specification has none: "C" length
// "X"; "D" "@D"; "L" "L"; "N" length "#", or with d decimals length - d - 1
// "#", "." and d "#"; any other type, or no length, an empty picture.
std::string defaultPicture(char type, int length, int decimals);

// Where the number proper begins in a number edit's buffer: its minus sign,
// first digit, or the decimal position when the integer part is empty;
// the buffer's length when nothing significant comes before its last
// position, and just after the buffer when a template without "." holds
// nothing at all (a whole number's digits enter there). 1-based.
int firstNumberPosition(std::string_view buffer, std::string_view templ);

// The value as the edit shows it under `picture` with the separators
// `seps` ("." and "," of a number template). Numbers, dates and texts under
// a template are as long as the template; a number that does not fit shows
// "*" in its digit positions. Logicals show T/F under an "L" template, the
// national yes/no letters under "Y". Nil gives an empty text.
std::string formatWithPicture(const util::Value& value, std::string_view picture, util::NumberSeparators seps);

// The date format a "@E" picture reads and shows dates in: day, month,
// year, with the century when the process-wide format has it.
std::string europeanDateFormat();

}  // namespace zaro::edit
