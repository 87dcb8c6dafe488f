// Correcting the amount of a past operation row: its calculation is worked
// again by the engine from its first row, the rows of later calculations
// stay as they are.
#include <cctype>

#include "calc/calcu.h"
#include "util/text.h"

namespace zaro::calc {
namespace {

bool isBlankRow(const TapeRow& r) {
    return util::isEmptyText(r.operacion) && util::isEmptyText(r.importe) && util::isEmptyText(r.total);
}

// What the tape grid paints as a result row.
bool isResultRow(const TapeRow& r) { return util::isEmptyText(r.operacion) && !util::isEmptyText(r.importe); }

// Blanks, an optional sign, digits with at most one decimal sign, blanks.
bool readsAsNumber(std::string_view text) {
    std::string_view t = util::trimLeft(text);
    while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
    if (!t.empty() && (t.front() == '-' || t.front() == '+')) t.remove_prefix(1);
    bool digit = false, decimal = false;
    for (const char c : t) {
        if (std::isdigit(static_cast<unsigned char>(c))) digit = true;
        else if ((c == ',' || c == '.') && !decimal) decimal = true;
        else return false;
    }
    return digit;
}

char letterOf(const TapeRow& r) {
    const std::string_view t = util::trimLeft(r.operacion);
    return t.empty() ? ' ' : t.front();
}

bool isOperator(char c) { return c == '+' || c == '-' || c == 'x' || c == '/'; }

}  // namespace

// Read from the table's rows themselves: a correction looks at every row of
// its calculation and of the ones after it, and moving the record pointer
// for each would cost a buffer load per row.
TapeRow Calcu::tapeRow(std::int64_t row) {
    cinta_->commit();
    const util::List& data = cinta_->data();
    if (!data || row < 1 || static_cast<std::size_t>(row) > data->size()) return {};
    const util::List& fields = (*data)[static_cast<std::size_t>(row - 1)].list();
    if (!fields || fields->size() < 3) return {};
    return TapeRow{(*fields)[0].text(), (*fields)[1].text(), (*fields)[2].text()};
}

bool Calcu::isOperationRow(std::int64_t row) {
    return row > kLeadRows && row <= cinta_->recCount() && !util::isEmptyText(tapeRow(row).operacion);
}

std::string_view Calcu::mensajeCorreccion(Correccion result) {
    switch (result) {
    case Correccion::Hecha: return {};
    case Correccion::NoEsOperacion: return "Solo se puede corregir el importe de una fila de operaci\xF3n.";
    case Correccion::Ilegible: return "El importe escrito no es un n\xFAmero.";
    case Correccion::Cero: return "El importe no puede ser cero: una operaci\xF3n con cero no deja fila en la cinta.";
    case Correccion::NoCabe: return "El importe no cabe en el visor de la calculadora.";
    }
    return {};
}

Calcu::Correccion Calcu::corrigeImporte(std::int64_t row, const std::string& typed) {
    if (!isOperationRow(row)) return Correccion::NoEsOperacion;
    if (!readsAsNumber(typed)) return Correccion::Ilegible;
    const std::string amountText = val2Str(amountFromText(typed));
    if (amountText.empty()) return Correccion::NoCabe;
    if (esCero(amountFromText(amountText))) return Correccion::Cero;

    // The calculation: from the row after the previous result or blank row to
    // its own result row, or to the end of the tape while it is open.
    const std::int64_t last = cinta_->recCount();
    std::int64_t first = row;
    while (first - 1 > kLeadRows) {
        const TapeRow before = tapeRow(first - 1);
        if (isResultRow(before) || isBlankRow(before)) break;
        --first;
    }
    std::int64_t end = row;
    while (end < last) {
        const TapeRow after = tapeRow(end + 1);
        if (isBlankRow(after)) break;
        ++end;
        if (isResultRow(after)) break;
    }
    std::vector<TapeRow> calculation, later;
    for (std::int64_t r = first; r <= end; ++r) calculation.push_back(tapeRow(r));
    for (std::int64_t r = end + 1; r <= last; ++r) later.push_back(tapeRow(r));
    calculation[static_cast<std::size_t>(row - first)].importe = amountText;

    const std::string savedPending = operacionPendiente_, savedImporte = textoImporte_, savedTotal = textoTotal_;
    const Amount savedValorImporte = valorImporte_, savedValorTotal = valorTotal_;

    // Worked again from the Ready state, as the keys would have been typed.
    // A row's letter is the pending operation of the next row; a "%" or "I"
    // not followed by its result row was an operator change after the
    // amount, and "=" on a first row closed it with nothing typed.
    replaying_ = true;
    cinta_->borraDesde(first);
    operacionPendiente_.clear();
    textoTotal_.clear();
    valorTotal_ = 0;
    textoImporte_.clear();
    valorImporte_ = 0;
    for (std::size_t k = 0; k < calculation.size(); ++k) {
        const TapeRow& r = calculation[k];
        if (isResultRow(r)) continue;  // the engine writes it again
        const char letter = letterOf(r);
        const bool nextIsResult = k + 1 < calculation.size() && isResultRow(calculation[k + 1]);
        const bool changedAfter = k == 0 ? !isOperator(letter) : (letter == '%' || letter == 'I') && !nextIsResult;
        calculaCon(r.importe, changedAfter ? '+' : letter);
        if (changedAfter) calculaCon(std::string(), letter);
    }
    if (!later.empty()) {
        const util::Value operacion(util::Symbol("OPERACION")), importe(util::Symbol("IMPORTE")),
            total(util::Symbol("TOTAL"));
        for (const TapeRow& r : later) {
            appendTapeRow();
            cinta_->fieldPut(operacion, r.operacion);
            cinta_->fieldPut(importe, r.importe);
            cinta_->fieldPut(total, r.total);
        }
        operacionPendiente_ = savedPending;
        textoImporte_ = savedImporte;
        textoTotal_ = savedTotal;
        valorImporte_ = savedValorImporte;
        valorTotal_ = savedValorTotal;
    }
    replaying_ = false;
    cinta_->commit();
    cinta_->goBottom();
    ponBien();
    return Correccion::Hecha;
}

}  // namespace zaro::calc
