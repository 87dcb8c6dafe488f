// The function keys F2..F6: formulas that the user writes, evaluated into
// the entry line, and the mode in which they are edited.
#include <optional>
#include <string>
#include <string_view>

#include "calc/calcu.h"
#include "calc/number_helpers.h"
#include "calc/tape_file.h"
#include "resources/calcu_ids.h"
#include "util/text.h"

namespace zaro::calc {
namespace {

namespace id = resources::calcu;

// Formulas that refer to each other grow with every substitution; past this
// size the text is no formula anyone wrote, and it fails.
constexpr std::size_t kMaxFormulaText = 1 << 16;

// Builds a new string and resumes searching after each match, so text inserted from `with` is
// never searched again in the same call. Replacing "F3" with "(F3+1)" therefore ends after one
// sweep.
void replaceAll(std::string& text, std::string_view what, std::string_view with) {
    std::string out;
    std::size_t start = 0;
    for (std::size_t at; (at = text.find(what, start)) != std::string::npos; start = at + what.size()) {
        out.append(text, start, at - start);
        out += with;
    }
    out.append(text, start, std::string::npos);
    text = std::move(out);
}

}  // namespace

// Key 0 refreshes the enabled state of all five buttons, and keys outside 2..6 are ignored. In
// editing mode a key only moves focus to its formula's edit box.
void Calcu::funcion(int key) {
    if (key == 0) {
        for (int k = 2; k <= 6; ++k) funcionDisen(k);
        return;
    }
    if (key < 2 || key > 6) return;
    if (siEditandoFormulas_) {
        if (tk::Control* edit = dialog_ ? dialog_->control(id::formulaEdit(key)) : nullptr) edit->setFocus();
        return;
    }
    const std::string& formula = aFormulas_[static_cast<std::size_t>(key)];
    if (util::isEmptyText(formula)) return;
    // The value comes from the typed entry, then the running total, then the last amount. It falls
    // back to "0" only when the formula uses TOTAL.
    std::string value = entryText();
    if (util::isEmptyText(value)) value = textoTotal_;
    if (util::isEmptyText(value)) value = textoImporte_;
    if (util::isEmptyText(value) && formula.find("TOTAL") != std::string::npos) value.assign(1, '0');
    for (char& c : value)
        if (c == ',') c = '.';

    const util::Value result = funcionEvalua(key, value);
    const util::List& items = result.list();
    // A result counts as numeric only when it is a list tagged "N" followed by a number. Anything
    // else, including a zero result, clears the entry line.
    const bool numeric = items && items->size() >= 2 && (*items)[0] == util::Value("N") && (*items)[1].isNumber();
    if (!numeric || esCero((*items)[1].number()))
        setEntryText("");
    else
        setEntryText(val2Str(toAmount((*items)[1].number())));
    entrada_->hardReset();
}

// Other keys' names are replaced by their formulas in parentheses, pass by pass, and a formula's
// own name is never replaced. With F2 = "F3*2", F3 = "TOTAL+1" and value "10", the text becomes
// "(TOTAL+1)*2" and then "(10+1)*2".
std::optional<std::string> Calcu::funcionTexto(int key, const std::string& value) const {
    if (key < 2 || key > 6) return std::nullopt;
    std::string text = aFormulas_[static_cast<std::size_t>(key)];
    bool replaced = true;
    for (int pass = 1; pass <= 5 && replaced; ++pass) {
        replaced = false;
        for (int j = 2; j <= 6; ++j) {
            if (j == key) continue;
            const char name[] = {'F', static_cast<char>('0' + j), '\0'};
            if (text.find(name) == std::string::npos) continue;
            std::string inParentheses(1, '(');
            inParentheses += aFormulas_[static_cast<std::size_t>(j)];
            inParentheses += ')';
            replaceAll(text, name, inParentheses);
            replaced = true;
            if (text.size() > kMaxFormulaText) return std::nullopt;
        }
    }
    if (replaced) return std::nullopt;  // the sixth pass: the formulas refer to each other in a cycle
    if (text.find("TOTAL") != std::string::npos) replaceAll(text, "TOTAL", value);
    if (text.find("MEMORIA") != std::string::npos) replaceAll(text, "MEMORIA", memoryText(valorMemoria_));
    if (text.size() > kMaxFormulaText) return std::nullopt;
    // Order matters here: commas turn into dots first, then ";" turns into ",". Users thus write
    // "," as the decimal sign and ";" between arguments. Reversing the two loops would turn those
    // argument commas into dots.
    for (char& c : text)
        if (c == ',') c = '.';
    for (char& c : text)
        if (c == ';') c = ',';
    return text;
}

// A formula that cannot be expanded yields a list tagged "U", which funcion treats as non-numeric
// and answers by clearing the entry line.
util::Value Calcu::funcionEvalua(int key, const std::string& value) const {
    const std::optional<std::string> text = funcionTexto(key, value);
    if (!text) return util::Value::makeList({util::Value("U"), util::Value(0)});
    return evaluaCadena(*text);
}

// A button is enabled only while its formula has non-blank text.
void Calcu::funcionDisen(int key) {
    if (!dialog_) return;
    if (tk::Control* button = dialog_->control(id::functionButton(key)))
        button->enable(!util::isEmptyText(aFormulas_[static_cast<std::size_t>(key)]));
}

void Calcu::funcionEdita() {
    if (!dialog_) return;
    // Entering the mode hides the keypad and enables every function button so it can focus its
    // edit box. Leaving it reverses that.
    siEditandoFormulas_ = !siEditandoFormulas_;
    if (siEditandoFormulas_) {
        for (int i = id::kFirstKeypadControl; i <= id::kLastKeypadControl; ++i)
            if (tk::Control* c = dialog_->control(i)) c->show(false);
        for (int k = 6; k >= 2; --k)
            if (tk::Control* c = dialog_->control(id::functionButton(k))) c->enable(true);
        setControlText(id::kFDef, "Fin");
        for (int k = 2; k <= 6; ++k) {
            if (tk::Control* c = dialog_->control(id::formulaEdit(k))) {
                c->show(true);
                c->setText(aFormulas_[static_cast<std::size_t>(k)]);
            }
        }
        if (tk::Control* c = dialog_->control(id::formulaEdit(2))) c->setFocus();
        return;
    }
    for (int i = id::kFirstKeypadControl; i <= id::kLastKeypadControl; ++i)
        if (tk::Control* c = dialog_->control(i)) c->show(true);
    setControlText(id::kFDef, "DeF");
    for (int k = 2; k <= 6; ++k) {
        if (tk::Control* c = dialog_->control(id::formulaEdit(k))) {
            c->show(false);
            // The trimmed text of each edit box is stored back first, so funcion(0) then disables
            // the keys whose formulas are now empty.
            aFormulas_[static_cast<std::size_t>(k)] = std::string(util::trim(c->text()));
        }
    }
    funcion(0);
    entrada_->hardReset();
}

}  // namespace zaro::calc
