// Calcu: the calculator window's logic. It owns the engine's state, the
// memory, the formulas of the function keys, the tape table and the entry
// line, and reaches its controls only through the toolkit.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "toolkit/dialog.h"
#include "calc/amount.h"
#include "calc/osle_calculadora.h"
#include "calc/tape_file.h"
#include "calc/tape_view.h"
#include "grid/grid_owner.h"
#include "table/jtabla.h"
#include "util/symbol.h"

namespace zaro::calc {

class Calcu : public tk::DialogHandler, public EntradaOwner, public grid::GridOwner {
public:
    // Makes the tape grid once the tape table exists (while the window opens).
    // Without one the window's tape grid is an OGridCalculadora.
    using TapeViewFactory = std::function<std::unique_ptr<TapeView>(tk::Dialog&, table::JTabla&)>;

    static constexpr std::int64_t kLeadRows = 9;  // blank rows at the top of every tape
    static constexpr double kZeroTolerance = 1e-8;
    static constexpr int kDisplayWidth = 18;

    // `carpetaComun` is the shared folder that holds "Calcu.dat".
    Calcu(std::filesystem::path carpetaComun, TapeViewFactory makeTapeView);
    ~Calcu() override;

    // tk::DialogHandler.
    void onInit(tk::Dialog& dialog) override;  // INIT and POSTINIT
    void onCommand(int controlId) override;   // BUTTONCLICK
    bool onClose() override;
    std::optional<std::int64_t> onMessage(const tk::Message& message) override;  // DISPATCH
    void onPainted() override { expose(); }                                      // EXPOSE

    // EntradaOwner: what the entry line hands on.
    void operacion(char letter) override;
    void funcion(int key) override;
    void miraDecimales() override;
    void escape() override;

    // The engine.
    void pulsado(util::Symbol button);
    void calcula(char letter);
    void inicializar();
    std::string val2Str(Amount x) const;
    static bool esCero(Amount x) { return !(x > kZeroTolerance || x < -kZeroTolerance); }
    void ponDecimales();
    void ponBien();
    // The tape grid's double click: the calculation goes back to the tape's
    // current row, and the rows after it are removed.
    void gridDobleClick();

    // Memory and currency keys.
    void memoria(util::Symbol key);
    void ponMemoria();
    void convMoneda(bool toFirstCurrency);

    // Function keys.
    util::Value funcionEvalua(int key, const std::string& value) const;
    // The text that the evaluator receives for a key's formula: the other
    // keys, TOTAL and MEMORIA substituted, "," as "." and ";" as ",".
    // Nullopt when the keys refer to each other in a cycle.
    std::optional<std::string> funcionTexto(int key, const std::string& value) const;
    void funcionDisen(int key);
    void funcionEdita();

    // Tape file and clipboard.
    void leeDb();
    bool grabaDb();  // false when the file could not be written
    void borrarHistorico();
    void grabaClipboard();
    std::filesystem::path tapeFilePath() const { return carpetaComun_ / "Calcu.dat"; }

    // The target control of a program that opens the calculator for a field,
    // and where that control is on the screen (screen pixels).
    void setup(tk::Control* target, const tk::RECT& targetOnScreen = {}) {
        controlDestino_ = target;
        destinoEnPantalla_ = targetOnScreen;
    }
    // A target known only by its place on the screen (screen pixels) and,
    // when given, its text: a field of another program, named on a command
    // line. The window goes beside it and the entry line takes the text, at
    // the first paint or, when the window has been painted already, at once.
    // "Grabar" still copies to the clipboard: there is no control to write to.
    void destinoExterno(const tk::RECT& targetOnScreen, std::optional<std::string> text);
    // The window's first paint: beside its target on a screen taller than
    // 760 pixels, and with the target's text in the entry line.
    void expose();
    // Where a window of `window`'s size goes beside `target` on a screen
    // `screenWidth` wide: above the target when it fits there, else below.
    static tk::RECT besideTarget(const tk::RECT& target, const tk::RECT& window, int screenWidth);

    // Questions of the tape grid.
    std::pair<std::int64_t, std::int64_t> gridPreguntaColor(bool currentRow);
    void gridTeclaPulsada(int code);
    void gridTeclaControl(int key);

    // grid::GridOwner: the tape grid's callbacks.
    bool gridTeclaPulsada(util::Symbol grid, int character) override;
    bool gridTeclaControl(util::Symbol grid, int key) override;
    bool gridDobleClick(util::Symbol grid) override;
    grid::RowColors gridPreguntaColor(util::Symbol grid, bool currentRow) override;

    // The tape's right button: a menu to copy, save, print the tape and to
    // correct the amount of the row under the mouse.
    bool gridBotonDerecho(util::Symbol grid) override;
    // The rows after the lead rows, oldest first.
    std::vector<TapeRow> filasCinta();
    void copiarCinta();
    void guardarCinta();
    void imprimirCinta();
    // Asks the new amount of an operation row, then corrects it.
    void corregirImporte(std::int64_t row);

    enum class Correccion { Hecha, NoEsOperacion, Ilegible, Cero, NoCabe };
    // Gives operation row `row` the amount `typed` (the entry line's form)
    // and works its calculation again from its first row: that
    // calculation's rows, its result row, the running total and the result
    // line are rewritten; later calculations' rows stay as they are. An
    // amount that does not read, is zero, or does not fit the display is
    // refused and nothing changes.
    [[nodiscard]] Correccion corrigeImporte(std::int64_t row, const std::string& typed);
    static std::string_view mensajeCorreccion(Correccion result);

    // Screen readers: names for the controls and the tape as a table, set
    // while the window opens; the text a new tape row is read out as
    // ("más 12, total 15", "resultado 15").
    void nombraControles();
    static std::string textoAnuncio(const std::string& op, const std::string& amount, const std::string& total);

    // State, for the window's other parts and for tests.
    table::JTabla& cinta() { return *cinta_; }
    OsleCalculadora& entrada() { return *entrada_; }
    const std::string& operacionPendiente() const { return operacionPendiente_; }
    const std::string& textoImporte() const { return textoImporte_; }
    const std::string& textoTotal() const { return textoTotal_; }
    Amount valorImporte() const { return valorImporte_; }
    Amount valorTotal() const { return valorTotal_; }
    int numDecimales() const { return numDecimales_; }
    void setNumDecimales(int decimals) { numDecimales_ = decimals; }
    double valorMemoria() const { return valorMemoria_; }
    const std::string& formula(int key) const { return aFormulas_.at(static_cast<std::size_t>(key)); }
    void setFormula(int key, std::string text) { aFormulas_.at(static_cast<std::size_t>(key)) = std::move(text); }
    bool siEditandoFormulas() const { return siEditandoFormulas_; }

    // OPERACION (5 characters), IMPORTE (20) and TOTAL (20), all text.
    static util::List tapeStructure();

private:
    std::string entryText() const;
    void setEntryText(const std::string& text);
    void setControlText(int id, const std::string& text);
    std::string rowText(const char* field);
    void appendTapeRow();
    void writeOperationRow(const std::string& op, const std::string& amount, const std::string& total);
    void writeResultRow();
    void finish();
    void calculaCon(const std::string& typed, char letter);
    bool isOperationRow(std::int64_t row);
    TapeRow tapeRow(std::int64_t row);
    void avisa(const std::string& text);
    void anuncia(const std::string& text);
    void cerrar();
    void restoreFrom(const TapeRow& lastRow);
    void grabaOAvisa();
    void colocaJunto(const tk::RECT& target);
    void tomaDestinoExterno();

    std::filesystem::path carpetaComun_;
    TapeViewFactory makeTapeView_;
    tk::Dialog* dialog_ = nullptr;
    std::unique_ptr<OsleCalculadora> entrada_;
    std::unique_ptr<TapeView> historico_;
    std::unique_ptr<table::JTabla> cinta_;

    std::string operacionPendiente_;
    std::string textoImporte_;
    Amount valorImporte_ = 0;
    std::string textoTotal_;
    Amount valorTotal_ = 0;
    int numDecimales_ = -1;
    double valorMemoria_ = 0.0;
    std::array<std::string, 7> aFormulas_;  // entries 2..6: F2..F6
    bool siEditandoFormulas_ = false;
    bool siPrimeraVez_ = true;
    bool replaying_ = false;  // a correction works a calculation again: no repainting
    tk::Control* controlDestino_ = nullptr;
    tk::RECT destinoEnPantalla_;
    std::optional<tk::RECT> destinoExterno_;
    std::optional<std::string> textoDestinoExterno_;
};

}  // namespace zaro::calc
