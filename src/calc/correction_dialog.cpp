#include "calc/correction_dialog.h"

#include "toolkit/toolkit.h"

namespace zaro::calc {

const tk::DialogTemplate& CorrectionDialog::dialogTemplate() {
    using tk::ControlKind;
    static const tk::DialogTemplate tmpl = [] {
        tk::DialogTemplate t;
        t.name = "CORREGIR";
        t.caption = "Corregir importe";
        t.width = 160;
        t.height = 52;
        t.controls = {
            {1000, ControlKind::StaticText, "ETIQUETA", "Importe:", 6, 9, 34, 10},
            {kImporte, ControlKind::Edit, "IMPORTE", "", 42, 6, 112, 14,
             tk::WS_VISIBLE | tk::WS_TABSTOP | tk::WS_BORDER | tk::ES_AUTOHSCROLL},
            {tk::IDOK, ControlKind::PushButton, "ACEPTAR", "Aceptar", 50, 30, 50, 15, tk::WS_VISIBLE | tk::WS_TABSTOP},
            {tk::IDCANCEL, ControlKind::PushButton, "CANCELAR", "Cancelar", 104, 30, 50, 15,
             tk::WS_VISIBLE | tk::WS_TABSTOP},
        };
        return t;
    }();
    return tmpl;
}

std::optional<std::string> CorrectionDialog::ask(const tk::Dialog* owner, const std::string& amount) {
    CorrectionDialog handler(amount);
    const std::unique_ptr<tk::Dialog> dialog = tk::toolkit().createOwnedDialog(dialogTemplate(), handler, owner);
    dialog->runModal();
    return handler.answer();
}

void CorrectionDialog::onInit(tk::Dialog& dialog) {
    dialog_ = &dialog;
    dialog.setCaption("Corregir importe");
    if (tk::EditControl* edit = dialog.edit(kImporte)) {
        entry_ = std::make_unique<OsleCalculadora>(*edit, *this);
        edit->setText(amount_);
        entry_->seleccionaTodo();
    }
}

void CorrectionDialog::onCommand(int controlId) {
    if (controlId == tk::IDOK) accept();
    else if (controlId == tk::IDCANCEL) escape();
}

void CorrectionDialog::operacion(char letter) {
    if (letter == '=') accept();
}

void CorrectionDialog::escape() {
    answer_.reset();
    if (dialog_ && dialog_->isOpen()) dialog_->end(tk::IDCANCEL);
}

void CorrectionDialog::accept() {
    answer_ = entry_ ? entry_->edit().text() : amount_;
    if (dialog_ && dialog_->isOpen()) dialog_->end(tk::IDOK);
}

}  // namespace zaro::calc
