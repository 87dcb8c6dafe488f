#include "edit/picture.h"

#include "edit/national_texts.h"
#include "util/number_format.h"
#include "util/picture_number.h"
#include "util/text.h"

namespace zaro::edit {
namespace {

bool hasLetter(std::string_view functions, char letter) {
    return util::upper(functions).find(letter) != std::string::npos;
}

// Runs `f` with the process-wide date format set to `format`, then puts the
// old one back.
template <class F>
auto withDateFormat(const std::string& format, F f) {
    const std::string old = util::dateFormat();
    util::setDateFormat(format);
    auto result = f();
    util::setDateFormat(old);
    return result;
}

std::string formatPlainNumber(const util::Value& v, util::NumberSeparators seps) {
    const int decimals = v.isFloat() ? std::max(0, v.decimals()) : 0;
    std::string out(util::trim(util::formatNumber(v.number(), 40, decimals)));
    const char processDecimal = util::separators().decimal;
    for (char& c : out)
        if (c == processDecimal) c = seps.decimal;
    return out;
}

std::string formatText(std::string_view text, const PictureParts& p) {
    const bool upperAll = hasLetter(p.functions, '!');
    if (p.templ.empty()) return upperAll ? util::upper(text) : std::string(text);
    const bool insertLiterals = hasLetter(p.functions, 'R');
    std::string out;
    std::size_t next = 0;
    for (std::size_t i = 0; i < p.templ.size(); ++i) {
        const char t = p.templ[i];
        if (!isEditTemplChar(t)) {
            out += t;
            if (!insertLiterals) ++next;  // the literal stands in for the value's character
            continue;
        }
        char c = next < text.size() ? text[next] : ' ';
        ++next;
        if (t == '!' || upperAll) c = util::upperChar(c);
        out += c;
    }
    return out;
}

// The letter the text-to-logical conversion reads back: T or F where the
// picture has an "L", else the national yes or no letter. It stands at the
// first position, or with "R" at the first "Y" or "L" position.
std::string formatLogical(bool on, const PictureParts& p) {
    const bool english = p.templ.find('L') != std::string::npos || hasLetter(p.functions, 'L');
    const std::string word = english ? std::string(on ? "T" : "F") : nationalString(on ? kNatYesLetter : kNatNoLetter);
    const char letter = word.empty() ? ' ' : word.front();
    if (p.templ.empty()) return std::string(1, letter);
    std::string out = p.templ;
    std::size_t at = hasLetter(p.functions, 'R') ? out.find_first_of("YL") : 0;
    if (at != std::string::npos && !isEditTemplChar(out[at])) {
        // Never over a literal: the first edit position, if any.
        at = std::string::npos;
        for (std::size_t i = 0; i < out.size() && at == std::string::npos; ++i)
            if (isEditTemplChar(out[i])) at = i;
    }
    for (char& c : out)
        if (isEditTemplChar(c)) c = ' ';
    if (at != std::string::npos) out[at] = letter;
    return out;
}

}  // namespace

bool isEditTemplChar(char c) {
    switch (c) {
    case 'A': case 'N': case 'X': case '9': case '!': case 'Y': case 'L': case '#': return true;
    default: return false;
    }
}

bool isEditTemplChar(std::string_view s) { return !s.empty() && isEditTemplChar(s.front()); }

PictureParts splitPicture(std::string_view picture) {
    PictureParts p;
    if (picture.empty() || picture.front() != '@') {
        p.templ = std::string(picture);
        return p;
    }
    p.hasFunctionPart = true;
    const std::size_t blank = picture.find(' ');
    if (blank == std::string_view::npos) {
        p.functions = std::string(picture.substr(1));
    } else {
        p.functions = std::string(picture.substr(1, blank - 1));
        p.templ = std::string(picture.substr(blank + 1));
    }
    return p;
}

std::string dateTemplate() {
    std::string t = util::upper(util::dateFormat());
    for (char& c : t)
        if (c == 'D' || c == 'M' || c == 'Y') c = '9';
    return t;
}

std::string europeanDateFormat() {
    return util::upper(util::dateFormat()).find("YYYY") != std::string::npos ? "DD/MM/YYYY" : "DD/MM/YY";
}

std::string defaultPicture(char type, int length, int decimals) {
    if (length <= 0 && type != 'D' && type != 'L') return {};
    const auto run = [](int n) { return std::string(static_cast<std::size_t>(std::max(0, n)), '#'); };
    switch (type) {
    case 'C': return std::string(static_cast<std::size_t>(length), 'X');
    case 'D': return "@D";
    case 'L': return "L";
    case 'N': return decimals > 0 ? run(length - decimals - 1) + "." + run(decimals) : run(length);
    default: return {};
    }
}

int firstNumberPosition(std::string_view buffer, std::string_view templ) {
    const int n = static_cast<int>(buffer.size());
    for (int i = 1; i <= n - 1; ++i) {
        const auto at = static_cast<std::size_t>(i - 1);
        if (buffer[at] == ' ') continue;
        const char t = at < templ.size() ? templ[at] : '\0';
        if (t == '.') return i;
        if (t == ',' || t == '-' || t == '+') continue;
        if (isEditTemplChar(t)) return i;
    }
    // Nothing significant at all in a template without "." (a whole
    // number): the number begins where its digits enter, just after the
    // template, where its imaginary decimal point stands.
    if (n > 0 && buffer[static_cast<std::size_t>(n - 1)] == ' ' && templ.find('.') == std::string_view::npos)
        return n + 1;
    return n;
}

std::string formatWithPicture(const util::Value& value, std::string_view picture, util::NumberSeparators seps) {
    const PictureParts p = splitPicture(picture);
    if (value.isNumber()) {
        if (p.templ.empty()) return formatPlainNumber(value, seps);
        return util::formatPictureNumber(value.number(), p.templ, seps);
    }
    if (value.isDate()) {
        if (hasLetter(p.functions, 'E')) return withDateFormat(europeanDateFormat(), [&] { return value.date().toText(); });
        return value.date().toText();
    }
    if (value.isLogical()) return formatLogical(value.logical(), p);
    if (value.isText()) return formatText(value.text(), p);
    return {};
}

}  // namespace zaro::edit
