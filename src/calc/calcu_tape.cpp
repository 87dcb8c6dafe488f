// The tape table, its file "Calcu.dat" and the clipboard.
#include <system_error>

#include "toolkit/toolkit.h"
#include "calc/calcu.h"
#include "calc/tape_file.h"
#include "util/number_format.h"
#include "util/text.h"

namespace zaro::calc {

// Field order is what tapeRow reads by index: 0 OPERACION, 1 IMPORTE, 2 TOTAL.
util::List Calcu::tapeStructure() {
    using util::Value;
    return std::make_shared<util::ValueList>(util::ValueList{
        Value::makeList({"OPERACION", "C", 5, 0}),
        Value::makeList({"IMPORTE", "C", 20, 0}),
        Value::makeList({"TOTAL", "C", 20, 0}),
    });
}

// The engine state is rebuilt from one row, and both amounts are parsed back from its texts.
void Calcu::restoreFrom(const TapeRow& last) {
    operacionPendiente_ = last.operacion;
    textoImporte_ = last.importe;
    textoTotal_ = last.total;
    valorImporte_ = amountFromText(last.importe);
    valorTotal_ = amountFromText(last.total);
}

void Calcu::leeDb() {
    cinta_->zap();  // the tape grid keeps its table: the rows start over
    // Blank lead rows are added first, so saved rows start at record kLeadRows + 1.
    for (std::int64_t i = 0; i < kLeadRows; ++i) cinta_->append();

    // Defaults are set before the file is read, so a missing or unreadable file leaves a fresh
    // calculator.
    numDecimales_ = -1;
    valorMemoria_ = 0.0;
    aFormulas_ = {};
    restoreFrom(TapeRow{});

    const std::optional<std::string> bytes = readTapeFileText(tapeFilePath());
    if (!bytes) return;
    // Rows are capped at the table's maximum minus the lead rows, so all of them fit.
    const auto content = parseTapeFile(*bytes, static_cast<std::size_t>(table::JTabla::kMaxRows - kLeadRows));
    if (!content) return;
    // A setting no key can give (a damaged file) would hide every number.
    numDecimales_ = content->numDecimales >= -1 && content->numDecimales <= 4 ? content->numDecimales : -1;
    valorMemoria_ = content->valorMemoria;
    // File formulas 0..4 belong to keys F2..F6, stored at indexes 2..6.
    for (std::size_t i = 0; i < 5; ++i) aFormulas_[i + 2] = content->formulas[i];
    const util::Value operacion(util::Symbol("OPERACION")), importe(util::Symbol("IMPORTE")),
        total(util::Symbol("TOTAL"));
    for (const TapeRow& row : content->rows) {
        cinta_->append();
        cinta_->fieldPut(operacion, row.operacion);
        cinta_->fieldPut(importe, row.importe);
        cinta_->fieldPut(total, row.total);
    }
    cinta_->commit();
    // The last saved row brings back the pending operation and totals, so the calculation goes on.
    if (!content->rows.empty()) restoreFrom(content->rows.back());
}

bool Calcu::grabaDb() {
    TapeFileContent content;
    content.numDecimales = numDecimales_;
    content.valorMemoria = valorMemoria_;
    for (std::size_t i = 0; i < 5; ++i) content.formulas[i] = aFormulas_[i + 2];

    const std::int64_t last = cinta_->recCount();
    // Only the newest kTapeFileMaxRows rows are saved: from last - kTapeFileMaxRows + 1 to last.
    // Otherwise every row after the lead rows is saved.
    const std::int64_t first =
        last > kLeadRows + static_cast<std::int64_t>(kTapeFileMaxRows) ? last - static_cast<std::int64_t>(kTapeFileMaxRows) + 1 : kLeadRows + 1;
    const util::Value operacion(util::Symbol("OPERACION")), importe(util::Symbol("IMPORTE")),
        total(util::Symbol("TOTAL"));
    for (std::int64_t r = first; r <= last; ++r) {
        cinta_->goTo(r);
        content.rows.push_back(TapeRow{cinta_->fieldGet(operacion).text(), cinta_->fieldGet(importe).text(),
                                       cinta_->fieldGet(total).text()});
    }
    std::error_code ec;
    // A failure to create the folder is ignored here; the file write alone decides the result.
    std::filesystem::create_directories(carpetaComun_, ec);
    return writeFileAtomically(tapeFilePath(), formatTapeFile(content));
}

void Calcu::borrarHistorico() {
    cinta_->zap();
    for (std::int64_t i = 0; i < kLeadRows; ++i) cinta_->append();
    cinta_->goBottom();
    // inicializar appends a blank row after the lead rows and resets the engine state.
    inicializar();
}

void Calcu::grabaClipboard() {
    // Nothing is copied when all three texts are blank. When controlDestino_ is set, it receives
    // the value instead of the clipboard.
    std::string value = entryText();
    if (util::isEmptyText(value)) value = textoTotal_;
    if (util::isEmptyText(value)) value = textoImporte_;
    if (util::isEmptyText(value)) return;
    if (controlDestino_)
        controlDestino_->setText(value);
    else
        tk::toolkit().clipboard().setText(value);
}

}  // namespace zaro::calc
