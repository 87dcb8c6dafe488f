// The tape's right-button menu: the tape copied, saved as text or CSV,
// printed, and the amount of a past row corrected.
#include <chrono>
#include <ctime>

#include "calc/calcu.h"
#include "calc/correction_dialog.h"
#include "calc/tape_export.h"
#include "toolkit/shell.h"
#include "toolkit/toolkit.h"
#include "util/ansi.h"
#include "util/text.h"

namespace zaro::calc {
namespace {

enum MenuChoice : std::size_t { kCopiar, kGuardar, kImprimir, kCorregir };

constexpr const char* kCaption = "Calculadora ZARO";

// "15/12/2026 06:30", local time.
std::string nowText() {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm local{};
    localtime_r(&now, &local);
    char buf[32];
    std::strftime(buf, sizeof buf, "%d/%m/%Y %H:%M", &local);
    return buf;
}

}  // namespace

std::vector<TapeRow> Calcu::filasCinta() {
    cinta_->commit();
    const util::List& data = cinta_->data();
    std::vector<TapeRow> rows;
    if (!data) return rows;
    const auto lead = static_cast<std::size_t>(kLeadRows);
    rows.reserve(data->size() > lead ? data->size() - lead : 0);
    for (std::size_t i = lead; i < data->size(); ++i) {
        const util::List& fields = (*data)[i].list();
        if (!fields || fields->size() < 3) {
            rows.emplace_back();
            continue;
        }
        rows.push_back(TapeRow{(*fields)[0].text(), (*fields)[1].text(), (*fields)[2].text()});
    }
    return rows;
}

bool Calcu::gridBotonDerecho(util::Symbol) {
    const std::int64_t row = cinta_->recNo();
    const std::vector<tk::MenuItem> items = {
        {"Copiar cinta", true},
        {"Guardar cinta\x85", true},
        {"Imprimir cinta\x85", true},
        {"Corregir importe\x85", isOperationRow(row)},
    };
    const std::optional<std::size_t> choice = tk::shell().popupMenu(dialog_, items);
    if (choice == kCopiar) copiarCinta();
    else if (choice == kGuardar) guardarCinta();
    else if (choice == kImprimir) imprimirCinta();
    else if (choice == kCorregir) corregirImporte(row);
    if (entrada_) entrada_->hardReset();
    return true;
}

void Calcu::copiarCinta() {
    const std::vector<TapeRow> rows = filasCinta();
    tk::toolkit().clipboard().setText(tapeText(rows));
}

void Calcu::guardarCinta() {
    const std::vector<tk::FileType> types = {
        {"Texto (*.txt)", "txt"},
        {"Hoja de c\xE1lculo CSV (*.csv)", "csv"},
    };
    const std::optional<tk::SaveChoice> choice = tk::shell().saveFileName(dialog_, "Guardar cinta", types);
    if (!choice) return;
    const std::vector<TapeRow> rows = filasCinta();
    const std::string bytes = choice->type == 1 ? tapeCsv(rows) : util::ansiToUtf8(tapeText(rows));
    std::error_code ec;
    const bool isFolder = std::filesystem::is_directory(choice->path, ec);
    if (isFolder || !writeFileAtomically(choice->path, bytes)) {
        avisa("No se pudo guardar la cinta en " + util::utf8ToAnsi(choice->path.string()) +
              (isFolder ? ": es una carpeta." : "."));
    }
}

void Calcu::imprimirCinta() {
    tk::PrintDocument document;
    document.title = "Calculadora ZARO  " + nowText();
    const std::vector<TapeRow> rows = filasCinta();
    const std::string text = tapeText(rows);
    std::size_t start = 0;
    for (const TapeRow& row : rows) {
        const std::size_t end = text.find('\n', start);
        const bool result = util::isEmptyText(row.operacion) && !util::isEmptyText(row.importe);
        document.lines.push_back(tk::PrintLine{text.substr(start, end - start), result});
        start = end + 1;
    }
    switch (tk::shell().print(dialog_, document)) {
    case tk::PrintOutcome::Printed:
    case tk::PrintOutcome::Cancelled: break;
    case tk::PrintOutcome::NoPrinter: avisa("No hay ninguna impresora instalada."); break;
    case tk::PrintOutcome::Failed: avisa("No se pudo imprimir la cinta."); break;
    }
}

void Calcu::corregirImporte(std::int64_t row) {
    if (!isOperationRow(row)) return;
    const std::optional<std::string> typed =
        CorrectionDialog::ask(dialog_, std::string(util::trimLeft(tapeRow(row).importe)));
    if (!typed) return;
    const Correccion result = corrigeImporte(row, *typed);
    if (result != Correccion::Hecha) avisa(std::string(mensajeCorreccion(result)));
}

void Calcu::avisa(const std::string& text) {
    tk::toolkit().messageBox(dialog_, kCaption, text, tk::MB_OK | tk::MB_ICONEXCLAMATION);
}

}  // namespace zaro::calc
