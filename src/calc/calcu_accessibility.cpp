// What screen readers say of the calculator: a Spanish name for every
// control, the tape read as a table, and each new tape row spoken.
#include <string_view>

#include "calc/calcu.h"
#include "calc/number_helpers.h"
#include "resources/calcu_ids.h"
#include "resources/calcu_template.h"
#include "toolkit/shell.h"

namespace zaro::calc {
namespace {

// Pairs a control's template symbol with the name a screen reader speaks for it. Both are views of
// string literals, so every entry lives as long as the program.
struct ControlName {
    std::string_view symbol, name;  // Windows-1252
};

// nombraControles matches each symbol against every control of the dialog template. A symbol
// missing from the template names nothing, and a symbol shared by several controls names all of
// them.
constexpr ControlName kNames[] = {
    {"CERO", "Cero"}, {"UNO", "Uno"}, {"DOS", "Dos"}, {"TRES", "Tres"}, {"CUATRO", "Cuatro"},
    {"CINCO", "Cinco"}, {"SEIS", "Seis"}, {"SIETE", "Siete"}, {"OCHO", "Ocho"}, {"NUEVE", "Nueve"},
    {"PUNTO", "Coma decimal"}, {"SIGNO", "Cambiar el signo"}, {"BORRARACTUAL", "Borrar el importe"},
    {"SUMAR", "M\xE1s"}, {"RESTAR", "Menos"}, {"MULTIPLICAR", "Por"}, {"DIVIDIR", "Entre"}, {"IGUAL", "Igual"},
    {"PORCENTAJE", "Por ciento"}, {"INCREMENTO", "Incremento"}, {"DECIMALES", "Decimales"},
    {"MMAS", "Memoria m\xE1s"}, {"MMENOS", "Memoria menos"}, {"MR", "Recuperar la memoria"},
    {"MC", "Borrar la memoria"}, {"INICIALIZAR", "Borrar todo"}, {"BORRARHISTORICO", "Borrar la cinta"},
    {"GRABAR", "Grabar: copiar el valor, guardar y salir"}, {"SALIR", "Guardar y salir"},
    {"F2", "Funci\xF3n F2"}, {"F3", "Funci\xF3n F3"}, {"F4", "Funci\xF3n F4"}, {"F5", "Funci\xF3n F5"},
    {"F6", "Funci\xF3n F6"}, {"FDEF", "Definir las funciones"}, {"HISTORICO", "Cinta"}, {"ENTRADA", "Importe"},
    {"RESULTADO", "Resultado"}, {"OPERACION", "Operaci\xF3n pendiente"}, {"MEMORIA", "Memoria"},
    {"EF2", "F\xF3rmula de F2"}, {"EF3", "F\xF3rmula de F3"}, {"EF4", "F\xF3rmula de F4"},
    {"EF5", "F\xF3rmula de F5"}, {"EF6", "F\xF3rmula de F6"},
};

// The operation letters as they are read out.
std::string_view letterWord(std::string_view letter) {
    // Any letter not listed comes back unchanged, as a view of the caller's string: "-" reads
    // "menos", but an unknown "?" is spoken as "?". The caller must keep `letter` alive while it
    // uses the result.
    if (letter == "+") return "m\xE1s";
    if (letter == "-") return "menos";
    if (letter == "x") return "por";
    if (letter == "/") return "entre";
    if (letter == "=") return "igual";
    if (letter == "%") return "por ciento";
    if (letter == "I") return "incremento";
    return letter;
}

// The tape as the grid shows it: the rows after the lead rows, in the
// columns Importe, Op. and Total.
class TapeTable : public tk::AccessibleTable {
public:
    // Keeps a reference to the tape table, not a copy, so that table must outlive every holder of
    // this object, including the shell.
    explicit TapeTable(table::JTabla& cinta) : cinta_(cinta) {}
    // The lead rows are hidden from the reader. The count is clamped at 0, so a table with fewer
    // records than kLeadRows reports no rows instead of a negative count.
    int rowCount() override { return static_cast<int>(std::max<std::int64_t>(0, cinta_.recCount() - Calcu::kLeadRows)); }
    int columnCount() override { return 3; }
    std::string columnName(int column) override {
        static constexpr std::string_view kColumns[] = {"Importe", "Operaci\xF3n", "Total"};
        // A column outside 0..2 gets an empty name instead of reading past the array.
        return column >= 0 && column < 3 ? std::string(kColumns[column]) : std::string();
    }
    std::string cellText(int row, int column) override {
        // Column order differs from field order: column 0 (Importe) reads field 1, column 1
        // (Operación) reads field 0, and column 2 (Total) reads field 2.
        static constexpr std::size_t kFieldOfColumn[] = {1, 0, 2};  // IMPORTE, OPERACION, TOTAL
        if (row < 0 || row >= rowCount() || column < 0 || column >= 3) return {};
        // The table is committed before its raw row data is read, as tapeRow also does.
        cinta_.commit();
        // The data list is 0-based and records are 1-based, so grid row r is record r + kLeadRows
        // + 1, found at data index r + kLeadRows.
        const util::List& fields = (*cinta_.data())[static_cast<std::size_t>(row + Calcu::kLeadRows)].list();
        const std::size_t field = kFieldOfColumn[column];
        // A row whose field list is missing or too short gives an empty cell.
        if (!fields || field >= fields->size()) return {};
        std::string text = (*fields)[field].text();
        while (!text.empty() && text.back() == ' ') text.pop_back();
        return text;
    }
    int currentRow() override {
        // Record kLeadRows + 1 is grid row 0. A record pointer on a lead row or past the last row
        // gives -1, meaning no current row.
        const std::int64_t row = cinta_.recNo() - Calcu::kLeadRows - 1;
        return row >= 0 && row < rowCount() ? static_cast<int>(row) : -1;
    }

private:
    table::JTabla& cinta_;
};

}  // namespace

void Calcu::nombraControles() {
    if (!dialog_) return;
    tk::Shell& shell = tk::shell();
    for (const ControlName& entry : kNames) {
        for (const tk::ControlTemplate& t : resources::calcuTemplate().controls) {
            if (t.symbol != entry.symbol) continue;
            if (tk::Control* c = dialog_->control(t.id)) shell.setAccessibleName(*c, entry.name);
        }
    }
    // The currency buttons are named at call time from nombreMoneda0 and nombreMoneda2, so they
    // are not in kNames.
    if (tk::Control* c = dialog_->control(resources::calcu::kPesetas))
        shell.setAccessibleName(*c, "Convertir a " + nombreMoneda0());
    if (tk::Control* c = dialog_->control(resources::calcu::kEuros))
        shell.setAccessibleName(*c, "Convertir a " + nombreMoneda2());
    // Dereferences cinta_, so the tape table must exist before controls are named.
    if (tk::CustomControl* tape = dialog_->custom(resources::calcu::kHistorico))
        shell.setAccessibleTable(*tape, std::make_shared<TapeTable>(*cinta_));
}

// An empty op gives "resultado " plus the amount. "-" with amount "5" and total "12" gives "menos
// 5, total 12". A "%" row says ", son " instead of ", total ". An empty total adds no tail.
std::string Calcu::textoAnuncio(const std::string& op, const std::string& amount, const std::string& total) {
    if (op.empty()) return "resultado " + amount;
    std::string text(letterWord(op));
    text += ' ';
    text += amount;
    if (!total.empty()) text += (op == "%" ? ", son " : ", total ") + total;
    return text;
}

// Stays silent while a correction replays the tape (replaying_) and when no dialog is open. The
// text is announced through the result line control.
void Calcu::anuncia(const std::string& text) {
    if (replaying_ || !dialog_) return;
    if (tk::Control* line = dialog_->control(resources::calcu::kResultado)) tk::shell().announce(*line, text);
}

}  // namespace zaro::calc
