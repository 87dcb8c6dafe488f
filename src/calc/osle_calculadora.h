// OsleCalculadora: the calculator's entry line. Filters the keyboard of a
// single-line edit: digits and the decimal sign go into the text, operation
// letters and Enter, Esc and F2..F6 go to the owner, the rest is ignored.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "toolkit/control.h"

namespace zaro::calc {

// What the entry line hands to the calculator window.
class EntradaOwner {
public:
    virtual ~EntradaOwner() = default;
    virtual void operacion(char letter) = 0;
    virtual void funcion(int key) = 0;
    virtual void miraDecimales() = 0;
    virtual void escape() = 0;  // Esc: the window closes without saving
};

class OsleCalculadora {
public:
    // Installs the keyboard filter and the first-paint hook on `edit`.
    OsleCalculadora(tk::EditControl& edit, EntradaOwner& owner);

    tk::EditControl& edit() { return edit_; }

    void inserta(char c);   // a digit, or "." / "," as the decimal comma
    void borra();           // empties the text
    void borraCaracter();   // the selection, or the character left of the caret
    void cambiaSigno();     // adds or removes the minus sign
    void reset();           // focus, caret at the remembered position
    void hardReset();       // focus, caret at the end
    // Focus, the whole text selected (the first paint keeps it so): typing
    // replaces what the line offers.
    void seleccionaTodo();
    void expose();          // after painting: the first paint takes the focus
    std::optional<std::int64_t> dispatch(const tk::Message& message);

    int rememberedCaret() const { return caret_; }  // 1-based

    // What the line takes of a text that arrives without a key (pasted,
    // dropped): an amount as it could have been typed, a leading "-",
    // digits and one decimal sign, "." stored as ","; nullopt refuses it.
    static std::optional<std::string> amountText(std::string_view text);

private:
    void placeCaret(int offset);

    tk::EditControl& edit_;
    EntradaOwner& owner_;
    int caret_ = 1;
    bool siPrimeraVez_ = true;
};

}  // namespace zaro::calc
