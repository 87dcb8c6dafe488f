// The engine: immediate execution from left to right, the tape rows each
// operation writes, the display texts and the decimals setting.
#include <array>
#include <cmath>
#include <string>

#include "calc/calcu.h"
#include "resources/calcu_ids.h"
#include "util/number_format.h"
#include "util/settings.h"
#include "util/text.h"

namespace zaro::calc {
namespace {

namespace id = resources::calcu;

constexpr std::array<int, 6> kADecimales = {-1, 0, 1, 2, 3, 4};
// When a full tape refuses a row, this many of its oldest rows make room.
constexpr std::int64_t kRowsDroppedWhenFull = 1024;

const util::Symbol& fOperacion() {
    static const util::Symbol s("OPERACION");
    return s;
}
const util::Symbol& fImporte() {
    static const util::Symbol s("IMPORTE");
    return s;
}
const util::Symbol& fTotal() {
    static const util::Symbol s("TOTAL");
    return s;
}

// x right-aligned in `width` characters with `decimals` decimals and ",";
// a field of "*" when it does not fit.
std::string field(Amount x, int width, int decimals) { return formatAmount(x, width, decimals); }

bool endsWith(const std::string& s, std::string_view tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

std::string Calcu::val2Str(Amount x) const {
    // Numbers with more integer digits than any field here holds (18
    // characters, or 28 with 12 decimals) are empty without formatting them.
    if (!(std::fabs(x) < (numDecimales_ >= 0 ? 1e18 : 1e16))) return std::string();
    std::string text;
    if (numDecimales_ >= 0) {
        text = std::string(util::trimLeft(field(x, kDisplayWidth, numDecimales_)));
        if (text.size() > kDisplayWidth) text.resize(kDisplayWidth);
        return text.find('*') == std::string::npos ? text : std::string();
    }
    text = std::string(util::trimLeft(field(x, 28, 12)));
    if (text.find('*') != std::string::npos) return std::string();
    if (text.find(',') != std::string::npos) {
        if (endsWith(text, "00000001")) text.resize(text.size() - 8);
        while (!text.empty() && text.back() == '0') text.pop_back();
        if (!text.empty() && text.back() == ',') text.pop_back();
    }
    if (text.size() > kDisplayWidth) {
        if (text.find(',') == std::string::npos) return std::string();
        text.resize(kDisplayWidth);
        if (text.find(',') == std::string::npos) return std::string();
    }
    return text;
}

std::string Calcu::rowText(const char* name) { return cinta_->fieldGet(util::Value(util::Symbol(name))).text(); }

void Calcu::appendTapeRow() {
    if (cinta_->append()) return;
    // A full tape drops its oldest rows (never the lead rows): only the newest
    // rows are ever saved, and a row written over an old one would be lost.
    cinta_->removeRows(kLeadRows + 1, kRowsDroppedWhenFull);
    cinta_->append();
}

void Calcu::writeOperationRow(const std::string& op, const std::string& amount, const std::string& total) {
    appendTapeRow();
    cinta_->fieldPut(fImporte(), amount);
    cinta_->fieldPut(fTotal(), total);
    cinta_->fieldPut(fOperacion(), op);
    anuncia(textoAnuncio(op, amount, total));
}

void Calcu::writeResultRow() {
    appendTapeRow();
    cinta_->fieldPut(fImporte(), textoTotal_);
    cinta_->fieldPut(fTotal(), std::string());
    operacionPendiente_.clear();
    textoImporte_ = textoTotal_;
    textoTotal_.clear();
    valorImporte_ = amountFromText(textoImporte_);
    anuncia(textoAnuncio(std::string(), textoImporte_, std::string()));
}

void Calcu::finish() {
    if (replaying_) return;
    setEntryText("");
    entrada_->reset();
    ponBien();
}

void Calcu::calcula(char letter) { calculaCon(entryText(), letter); }

void Calcu::calculaCon(const std::string& typed, char letter) {
    cinta_->goBottom();
    const std::string amountText = val2Str(amountFromText(typed));
    const Amount amount = amountFromText(amountText);
    const std::string L(1, letter);
    const bool closing = letter == '=' || letter == '%' || letter == 'I';
    const bool zeroEntry = esCero(amount);
    const bool noAmount = textoImporte_.empty();

    if (operacionPendiente_.empty()) {
        if ((noAmount && zeroEntry) || closing) return ponBien();  // A1
        operacionPendiente_ = L;
        if (zeroEntry) {  // A2: go on from the last amount
            valorTotal_ = valorImporte_;
            textoTotal_ = textoImporte_;
            writeOperationRow(L, textoImporte_, textoTotal_);
        } else {  // A3: a new calculation
            textoImporte_ = amountText;
            valorImporte_ = amount;
            valorTotal_ = amount;
            textoTotal_ = amountText;
            writeOperationRow(L, amountText, amountText);
        }
        return finish();
    }

    if (zeroEntry) {
        if (letter == '=') {
            if (noAmount) return ponBien();  // B1
            cinta_->fieldPut(fOperacion(), L);  // B2: the last row becomes "="
            operacionPendiente_ = L;
            writeResultRow();
            return finish();
        }
        cinta_->fieldPut(fOperacion(), L);  // B3: change of operator
        operacionPendiente_ = L;
        return ponBien();
    }

    // B4: apply the pending operation. Divisions are by the amount (not zero
    // here) or by a total that passed the same zero test.
    Amount c = valorTotal_;
    const Amount n = amount;
    std::string percentText;
    const std::string& p = operacionPendiente_;
    if (p == "+") {
        if (letter == '%') {
            const Amount part = c * n / 100;
            percentText = val2Str(part);
            c = c + part;
        } else if (letter == 'I') {
            if (!esCero(c)) c = (n - c) * 100 / c;
        } else {
            c = c + n;
        }
    } else if (p == "-") {
        if (letter == '%') {
            const Amount part = c * n / 100;
            percentText = val2Str(part);
            c = c - part;
        } else if (letter == 'I') {
            c = (n - c) * 100 / n;
        } else {
            c = c - n;
        }
    } else if (p == "x") {
        if (letter == '%') {
            const Amount part = c * n / 100;
            percentText = val2Str(part);
            c = part;
        } else if (letter == 'I') {
            if (!esCero(c)) c = (n - c) / c;
        } else {
            c = c * n;
        }
    } else if (p == "/") {
        c = letter == 'I' ? (n - c) / n : c / n;
    }
    // Any other pending letter ("%", "I", or "=" from a cut back) keeps the total.
    textoTotal_ = val2Str(c);
    operacionPendiente_ = L;
    valorTotal_ = c;
    valorImporte_ = n;
    textoImporte_ = amountText;
    writeOperationRow(L, amountText, percentText.empty() ? textoTotal_ : percentText);
    if (closing) writeResultRow();
    finish();
}

void Calcu::ponBien() {
    if (replaying_) return;
    setControlText(id::kResultado, textoTotal_.empty() ? textoImporte_ : textoTotal_);
    setControlText(id::kOperacion, operacionPendiente_);
    if (historico_) historico_->ponBien();
}

void Calcu::miraDecimales() {
    std::size_t next = 0;
    for (std::size_t i = 0; i + 1 < kADecimales.size(); ++i)
        if (kADecimales[i] == numDecimales_) next = i + 1;
    numDecimales_ = kADecimales[next];
    ponDecimales();
}

void Calcu::ponDecimales() {
    std::string label = "?";
    if (numDecimales_ >= 0) {
        label = std::to_string(numDecimales_);
        if (!textoImporte_.empty()) textoImporte_ = std::string(util::trimLeft(field(valorImporte_, 16, numDecimales_)));
        if (!textoTotal_.empty()) {
            textoTotal_ = std::string(util::trimLeft(field(valorTotal_, 16, numDecimales_)));
            setControlText(id::kResultado, textoTotal_);
        }
    }
    setControlText(id::kDecimales, "D:" + label);
}

void Calcu::inicializar() {
    if (textoImporte_.empty()) entrada_->borra();
    textoImporte_.clear();
    valorImporte_ = 0;
    operacionPendiente_.clear();
    valorTotal_ = 0;
    textoTotal_.clear();
    appendTapeRow();
    if (historico_) historico_->refresh(grid::RefreshKind::kAll);
    setControlText(id::kResultado, "");
    setControlText(id::kOperacion, "");
    entrada_->edit().setFocus();
}

void Calcu::gridDobleClick() {
    const std::int64_t row = cinta_->recNo();
    if (row <= 8 || cinta_->eof() || row > cinta_->recCount()) return;
    cinta_->borraDesde(row + 1);
    cinta_->goBottom();
    textoTotal_ = rowText("TOTAL");
    textoImporte_ = rowText("IMPORTE");
    operacionPendiente_ = rowText("OPERACION");
    valorImporte_ = amountFromText(textoImporte_);
    valorTotal_ = amountFromText(textoTotal_);
    setControlText(id::kResultado, textoTotal_);
    setControlText(id::kOperacion, operacionPendiente_);
    ponBien();
}

}  // namespace zaro::calc
