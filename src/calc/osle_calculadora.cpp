#include "calc/osle_calculadora.h"

#include <algorithm>
#include <string>
#include <string_view>

namespace zaro::calc {
namespace {
constexpr std::string_view kOperationChars = "=+-*xX/%iIcCaAhHmMgGsSrR";
constexpr std::string_view kEntryChars = "0123456789.,";
constexpr std::string_view kDecimalsChars = "dD";

bool in(std::string_view set, char c) { return set.find(c) != std::string_view::npos; }
}  // namespace

OsleCalculadora::OsleCalculadora(tk::EditControl& edit, EntradaOwner& owner) : edit_(edit), owner_(owner) {
    edit_.setMessageFilter([this](const tk::Message& m) { return dispatch(m); });
    edit_.setPaintedHook([this] { expose(); });
    edit_.setTextCheck(&OsleCalculadora::amountText);
}

std::optional<std::string> OsleCalculadora::amountText(std::string_view text) {
    std::string amount;
    bool decimalSign = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '.' || c == ',') {
            if (decimalSign) return std::nullopt;
            decimalSign = true;
            c = ',';
        } else if (!(c >= '0' && c <= '9') && !(c == '-' && i == 0)) {
            return std::nullopt;
        }
        amount += c;
    }
    return amount;
}

void OsleCalculadora::placeCaret(int offset) {
    const int length = static_cast<int>(edit_.text().size());
    offset = std::clamp(offset, 0, length);
    edit_.setSelection(offset, offset);
}

void OsleCalculadora::inserta(char c) {
    std::string text = edit_.text();
    if (c == '.' || c == ',') {
        if (text.find(',') != std::string::npos) return;
        c = ',';
    }
    auto [s, e] = edit_.selection();
    const int length = static_cast<int>(text.size());
    e = std::clamp(e, 0, length);
    s = std::clamp(std::min(s, e), 0, length);
    text = text.substr(0, static_cast<std::size_t>(s)) + c + text.substr(static_cast<std::size_t>(e));
    edit_.setText(text);
    placeCaret(s + 1);
    caret_ = s + 2;
}

void OsleCalculadora::borra() {
    edit_.setText("");
    caret_ = 1;
    edit_.setFocus();
}

void OsleCalculadora::borraCaracter() {
    std::string text = edit_.text();
    if (text.empty()) return;
    auto [s, e] = edit_.selection();
    if (e < s) return;
    const int length = static_cast<int>(text.size());
    s = std::clamp(s, 0, length);
    e = std::clamp(e, 0, length);
    int caret = s;
    if (s < e) {
        text.erase(static_cast<std::size_t>(s), static_cast<std::size_t>(e - s));
    } else if (s > 0) {
        text.erase(static_cast<std::size_t>(s - 1), 1);
        caret = s - 1;
    }
    edit_.setText(text);
    placeCaret(caret);
    caret_ = caret + 1;
}

void OsleCalculadora::cambiaSigno() {
    std::string text = edit_.text();
    if (text.find('-') != std::string::npos)
        std::erase(text, '-');
    else
        text.insert(text.begin(), '-');
    edit_.setText(text);
    edit_.setFocus();
    placeCaret(caret_ - 1);
}

void OsleCalculadora::reset() {
    edit_.setFocus();
    placeCaret(caret_ - 1);
}

void OsleCalculadora::hardReset() {
    edit_.setFocus();
    const int length = static_cast<int>(edit_.text().size());
    placeCaret(length);
    caret_ = length + 1;
}

void OsleCalculadora::seleccionaTodo() {
    siPrimeraVez_ = false;
    edit_.setFocus();
    const int length = static_cast<int>(edit_.text().size());
    edit_.setSelection(0, length);
    caret_ = length + 1;
}

void OsleCalculadora::expose() {
    if (!siPrimeraVez_) return;
    siPrimeraVez_ = false;
    edit_.setFocus();
    placeCaret(static_cast<int>(edit_.text().size()));
}

std::optional<std::int64_t> OsleCalculadora::dispatch(const tk::Message& m) {
    const auto key = static_cast<int>(m.wParam);
    switch (m.msg) {
    case tk::WM_GETDLGCODE:
        if (key == tk::VK_ESCAPE) {
            owner_.escape();
            return std::nullopt;
        }
        if (key == tk::VK_RETURN) {
            owner_.operacion('=');
            return tk::DLGC_WANTALLKEYS;  // the edit keeps Enter: it is "=", not the dialog's
        }
        return std::nullopt;
    case tk::WM_KEYDOWN:
        if (key == tk::VK_DELETE || key == tk::VK_BACK) {
            borraCaracter();
            return 0;
        }
        if (key >= tk::VK_F2 && key <= tk::VK_F6) owner_.funcion(key - 111);
        return std::nullopt;
    case tk::WM_CHAR: {
        if (m.wParam > 0xFF) return 0;
        const char c = static_cast<char>(m.wParam);
        if (c != 0 && in(kOperationChars, c))
            owner_.operacion(c);
        else if (c != 0 && in(kEntryChars, c))
            inserta(c);
        else if (c != 0 && in(kDecimalsChars, c))
            owner_.miraDecimales();
        return 0;
    }
    default: return std::nullopt;
    }
}

}  // namespace zaro::calc
