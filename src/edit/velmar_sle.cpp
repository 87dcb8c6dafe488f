// VelmarSle: picture, type, template queries and value conversion. The key
// handling is in velmar_sle_keys.cpp.
#include "edit/velmar_sle.h"

#include <algorithm>
#include <cmath>

#include "edit/national_texts.h"
#include "edit/picture.h"
#include "edit/text_to_value.h"
#include "toolkit/toolkit.h"
#include "util/number_format.h"
#include "util/settings.h"
#include "util/text.h"

namespace zaro::edit {
namespace {

bool isKnownType(char t) { return t == 'C' || t == 'N' || t == 'D' || t == 'L'; }

bool isLetter(char c) {
    const auto u = static_cast<unsigned char>(c);
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (u >= 0xC0 && u != 0xD7 && u != 0xF7) || u == 0x8A ||
           u == 0x8C || u == 0x8E || u == 0x9A || u == 0x9C || u == 0x9E || u == 0x9F;
}
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool contains(const std::string& s, char c) { return c != '\0' && s.find(c) != std::string::npos; }

// The empty value of a field of type t (nil for other types).
util::Value emptyOfType(const FieldSpec& fs) {
    switch (fs.type) {
    case 'L': return false;
    case 'N': return fs.decimals > 0 ? util::Value(0.0, fs.decimals) : util::Value(0);
    case 'D': return util::Date();
    case 'C': return std::string();
    default: return {};
    }
}

// A number read from text with "." (or ",") as its decimal point; the
// decimals it shows are those written, at least `minDecimals`.
util::Value numberFromText(std::string_view s, int minDecimals) {
    const std::string_view t = util::trim(s);
    const double x = util::textToNumber(t);
    int decimals = 0;
    const std::size_t point = t.find_first_of(".,");
    if (point != std::string_view::npos)
        for (std::size_t i = point + 1; i < t.size() && isDigit(t[i]); ++i) ++decimals;
    decimals = std::max(decimals, minDecimals);
    if (decimals > 0 || !(std::fabs(x) < 9.0e18)) return util::Value(x, decimals);
    return util::Value(static_cast<std::int64_t>(x));
}

}  // namespace

VelmarSle::VelmarSle(tk::EditControl& edit, VelmarSleOwner* owner)
    : edit_(edit), owner_(owner), decSep_(util::separators().decimal), thouSep_(util::separators().thousands) {
    edit_.setMessageFilter([this](const tk::Message& m) { return dispatch(m); });
    // While the template edits, the window shows the buffer and nothing
    // else: a change that reaches the window by another road (a key or a
    // gesture of the window's own) is refused.
    edit_.setTextCheck([this](std::string_view text) -> std::optional<std::string> {
        if (hasTemplateEditing() && text != buffer_) return std::nullopt;
        return std::string(text);
    });
    update();
}

VelmarSle::~VelmarSle() {
    edit_.setTextCheck(nullptr);
    edit_.setMessageFilter(nullptr);
}

bool VelmarSle::funcFlag(char letter) const {
    const std::size_t i = kFunctionLetters.find(letter);
    return i != std::string_view::npos && funcFlags_[i];
}

const std::string& VelmarSle::setPicture(std::string_view picture) {
    picture_ = std::string(picture);
    const PictureParts p = splitPicture(picture);
    for (char c : p.functions) {
        const std::size_t i = kFunctionLetters.find(util::upperChar(c));
        if (i == std::string_view::npos) continue;
        funcFlags_[i] = true;
        if (kFunctionLetters[i] == 'E') {
            decSep_ = ',';
            thouSep_ = '.';
        }
    }
    templ_ = p.templ;
    if (type_ == 'D') {
        picture_ = "@D";
        templ_ = dateTemplate();
    }
    if (type_ == 'N') noDecimalPoint_ = templ_.find('.') == std::string::npos;
    if (templ_.size() > kMaxTemplateLength) {
        picture_.clear();
        templ_.clear();
        invalidAction();
    }
    // The buffer always has one character per template position.
    if (!templ_.empty() && buffer_.size() != templ_.size()) {
        buffer_ = emptyValue();
        edit_.setText(buffer_);
    }
    return picture_;
}

void VelmarSle::setType(char type) {
    const char t = util::upperChar(type);
    if (!isKnownType(t)) {
        invalidAction();
        return;
    }
    type_ = t;
}

void VelmarSle::setFieldSpec(const std::optional<FieldSpec>& spec) {
    fieldSpec_ = spec;
    if (spec) {
        const char t = util::upperChar(spec->type);
        if (!isKnownType(t)) {
            invalidAction();
        } else {
            const std::string def = defaultPicture(t, spec->length, spec->decimals);
            const std::string p = spec->picture.empty() ? def : spec->picture;
            if (!p.empty()) {
                templ_ = def;
                type_ = t;
                setPicture(p);
            }
            FieldSpec typed = *spec;
            typed.type = t;
            setValue(emptyOfType(typed));
        }
    }
    modified_ = false;
}

int VelmarSle::decimalPos() const {
    if (type_ == 'D') return 0;
    if (type_ == 'N' && noDecimalPoint_) return iTemplLen() + 1;
    const std::size_t at = templ_.find('.');
    return at == std::string::npos ? 0 : static_cast<int>(at) + 1;
}

char VelmarSle::bufAt(int n) const {
    return n >= 1 && n <= static_cast<int>(buffer_.size()) ? buffer_[static_cast<std::size_t>(n - 1)] : '\0';
}

char VelmarSle::tplAt(int n) const {
    return n >= 1 && n <= iTemplLen() ? templ_[static_cast<std::size_t>(n - 1)] : '\0';
}

void VelmarSle::setBufAt(int n, char c) {
    if (n >= 1 && n <= static_cast<int>(buffer_.size())) buffer_[static_cast<std::size_t>(n - 1)] = c;
}

bool VelmarSle::isEditPos(int n) const { return isEditTemplChar(tplAt(n)); }

bool VelmarSle::isValidChar(char c, int n, bool ignoreBlank) const {
    return matchesTemplChar(c, tplAt(n), ignoreBlank);
}

bool VelmarSle::matchesTemplChar(char c, char t, bool ignoreBlank) const {
    if (!isEditTemplChar(t)) return false;
    if (c == ' ' && ignoreBlank) return true;
    const char u = util::upperChar(c);
    switch (t) {
    case 'A': return isLetter(c);
    case 'N': return isLetter(c) || isDigit(c);
    case '9': return isDigit(c) || (type_ == 'N' && (c == ' ' || c == '+' || c == '-'));
    case '#': return isDigit(c) || c == ' ' || c == '+' || c == '-';
    case 'Y': return contains(nationalString(kNatYesNoLetters), u);
    case 'L': {
        const std::string trueLetter = nationalString(kNatTrueLetter), falseLetter = nationalString(kNatFalseLetter);
        // T, F, Y and N too: the letters a logical template reads (and
        // shows) whatever the language, so that true can be typed.
        return contains(nationalString(kNatYesNoLetters), u) || (trueLetter.size() == 1 && u == trueLetter[0]) ||
               (falseLetter.size() == 1 && u == falseLetter[0]) || contains("TFYN", u);
    }
    default: return true;  // "X" and "!": any character
    }
}

int VelmarSle::nextEditPos(int n) const {
    for (int i = std::max(n, 1); i <= iTemplLen(); ++i)
        if (isEditPos(i)) return i;
    return n;
}

int VelmarSle::prevEditPos(int n) const {
    for (int i = std::min(n, iTemplLen()); i >= 1; --i)
        if (isEditPos(i)) return i;
    return 0;
}

std::string VelmarSle::emptyValue() const {
    std::string out = templ_;
    for (char& c : out) {
        if (isEditTemplChar(c))
            c = ' ';
        else if (type_ == 'N' && c == '.')
            c = decSep_;
        else if (type_ == 'N' && c == ',')
            c = thouSep_;
    }
    return out;
}

std::string VelmarSle::formatted(const util::Value& v) const {
    if (v.isNil()) return emptyValue();
    std::string out = formatWithPicture(v, picture_, util::NumberSeparators{thouSep_, decSep_});
    if (!templ_.empty() && out.size() != templ_.size()) {
        // Only a value of another kind than the template's gets here.
        out.resize(templ_.size(), ' ');
    }
    return out;
}

std::string VelmarSle::valueAsText(const util::Value& v) const {
    if (v.isText()) return v.text();
    if (v.isNumber()) return std::string(util::trim(util::formatNumber(v.number(), 40, v.isFloat() ? v.decimals() : 0)));
    if (v.isDate()) return v.date().toText();
    if (v.isLogical()) return v.logical() ? ".T." : ".F.";
    return {};
}

void VelmarSle::setUsualValue(const util::Value& v) {
    util::Value shown = v;
    if (!v.isNil()) {
        const char letter = v.typeLetter();
        if (isKnownType(letter)) type_ = letter;
        if (type_ == 'C' && iTemplLen() > static_cast<int>(v.text().size())) {
            std::string padded = v.text();
            padded.resize(templ_.size(), ' ');
            shown = padded;
        }
    }
    buffer_ = formatted(shown);
    edit_.setText(buffer_);
}

void VelmarSle::setValue(const util::Value& v) {
    setUsualValue(v);
    value_ = v;
    modified_ = false;
}

std::string VelmarSle::textValue() const {
    if (conBrowser_) return edit_.text();
    return valueAsText(textToValue(buffer_, picture_, std::string(1, type_)));
}

const std::string& VelmarSle::setTextValue(std::string_view s) {
    const std::string old = valueAsText(value_);
    std::string text(s);
    if (type_ == 'N' && conBrowser_) {
        text.erase(std::remove(text.begin(), text.end(), '.'), text.end());
        std::replace(text.begin(), text.end(), ',', '.');
    }
    edit_.setText(text);
    if (fieldSpec_) {
        const std::string spec = std::string(1, type_) + (fieldSpec_->nullable ? "0" : "");
        value_ = type_ == 'N' ? numberFromText(edit_.text(), 0) : textToValue(edit_.text(), picture_, spec);
    } else {
        value_ = edit_.text();
    }
    if (valueAsText(value_) != old) valueChanged_ = true;
    const bool nullable = fieldSpec_ && fieldSpec_->nullable;
    if (type_ == 'N') {
        // A number text here has "." as its decimal point (grid form), so it
        // is read as such, nullable or not; the template walk would take the
        // "." for a thousands mark.
        const int decimals = fieldSpec_ ? fieldSpec_->decimals : 0;
        value_ = nullable && util::trim(text).empty() ? util::Value() : numberFromText(text, decimals);
    } else {
        value_ = textToValue(text, picture_, std::string(1, type_) + (nullable ? "0" : ""));
    }
    setUsualValue(value_);
    lastTextValue_ = std::string(s);
    return lastTextValue_;
}

void VelmarSle::update() {
    if (picture_.empty()) {
        // A plain edit: the value is the text.
        value_ = edit_.text();
        modified_ = false;
        return;
    }
    if (!modified_) return;
    std::string text = edit_.text();
    const std::string old = valueAsText(value_);
    if (type_ == 'N' && noDecimalPoint_) text += decSep_;
    const std::string spec = std::string(1, type_) + (fieldSpec_ && fieldSpec_->nullable ? "0" : "");
    value_ = textToValue(text, picture_, spec);
    std::string shown = formatted(value_);
    if (shown != text) {
        if (type_ == 'N') {
            const int k = std::max(0, iTemplLen() - decimalPos());
            shown = value_.isNil() ? std::string() : std::string(util::trim(util::formatNumber(value_.number(), 40, k)));
        }
        setTextValue(shown);
    }
    modified_ = false;
    if (valueAsText(value_) != old) valueChanged_ = true;
}

void VelmarSle::invalidAction() { tk::toolkit().beep(); }

int VelmarSle::curPos() const { return edit_.selection().first + 1; }

void VelmarSle::setCurPos(int n) {
    const int offset = std::max(n, 1) - 1;
    edit_.setSelection(offset, offset);
}

}  // namespace zaro::edit
