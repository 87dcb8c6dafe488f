// The small dialog that asks the corrected amount of a tape row. Its entry
// takes the calculator's number form as the entry line does: digits, one
// decimal comma, the sign; Enter accepts, Esc leaves.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "calc/osle_calculadora.h"
#include "toolkit/dialog.h"

namespace zaro::calc {

class CorrectionDialog : public tk::DialogHandler, public EntradaOwner {
public:
    static constexpr int kImporte = 101;
    static const tk::DialogTemplate& dialogTemplate();

    // Runs the dialog on the process's toolkit, owned by `owner` (centred
    // over it), with `amount` in its entry, selected so that typing replaces
    // it; the text typed, or nullopt when it was left with Esc or "Cancelar".
    static std::optional<std::string> ask(const tk::Dialog* owner, const std::string& amount);

    explicit CorrectionDialog(std::string amount) : amount_(std::move(amount)) {}

    // tk::DialogHandler.
    void onInit(tk::Dialog& dialog) override;
    void onCommand(int controlId) override;
    void onDefaultAction() override { accept(); }

    // EntradaOwner: Enter ("=") accepts, Esc leaves, other keys do nothing.
    void operacion(char letter) override;
    void funcion(int) override {}
    void miraDecimales() override {}
    void escape() override;

    const std::optional<std::string>& answer() const { return answer_; }

private:
    void accept();

    std::string amount_;
    tk::Dialog* dialog_ = nullptr;
    std::unique_ptr<OsleCalculadora> entry_;
    std::optional<std::string> answer_;
};

}  // namespace zaro::calc
