// The window side of Calcu: building it, buttons, letters, closing, the
// target control and the tape grid's questions.
#include "calc/calcu.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <string_view>

#include "toolkit/toolkit.h"
#include "calc/number_helpers.h"
#include "calc/ogrid_calculadora.h"
#include "layout/datos_video.h"
#include "resources/calcu_ids.h"
#include "resources/calcu_template.h"
#include "util/text.h"

namespace zaro::calc {
namespace {

namespace id = resources::calcu;

constexpr std::string_view kDigitButtons[] = {"CERO", "UNO",   "DOS",  "TRES", "CUATRO",
                                             "CINCO", "SEIS", "SIETE", "OCHO", "NUEVE"};
constexpr std::string_view kGridOperationChars = "+-/=%xX*iIcCaAhHmMgGsSrR";

tk::FontHandle makeFont(const tk::FontSpec& spec) {
    auto font = std::make_shared<tk::Font>();
    font->logFont.height = -tk::pointsToPixels(spec.pointSize, tk::toolkit().logPixelsY());
    font->logFont.weight = spec.bold ? tk::FW_BOLD : tk::FW_NORMAL;
    font->logFont.italic = spec.italic ? 255 : 0;
    font->logFont.faceName = spec.face;
    return font;
}

}  // namespace

Calcu::Calcu(std::filesystem::path carpetaComun, TapeViewFactory makeTapeView)
    : carpetaComun_(std::move(carpetaComun)),
      makeTapeView_(std::move(makeTapeView)),
      cinta_(std::make_unique<table::JTabla>(tapeStructure(), std::make_shared<util::ValueList>())) {}

Calcu::~Calcu() = default;

void Calcu::onInit(tk::Dialog& dialog) {
    dialog_ = &dialog;
    // The keypad and display fonts; controls without a face keep the dialog's.
    for (const tk::ControlTemplate& t : resources::calcuTemplate().controls) {
        if (t.font.face.empty()) continue;
        if (tk::Control* c = dialog.control(t.id)) c->setFont(makeFont(t.font));
    }
    tk::EditControl* entry = dialog.edit(id::kEntrada);
    if (!entry) throw std::logic_error("the CALCU dialog has no entry line");
    entrada_ = std::make_unique<OsleCalculadora>(*entry, *this);
    dialog.setCaption("Calculadora ZARO");
    dialog.setBackgroundColor(resources::kCalcuBackground);
    dialog.addIcon("ICOCALCPEQUE");  // the small icon; the template gives the large ICOCALC

    leeDb();
    if (makeTapeView_) {
        historico_ = makeTapeView_(dialog, *cinta_);
    } else if (tk::CustomControl* control = dialog.custom(id::kHistorico)) {
        auto grid = std::make_unique<OGridCalculadora>(*control, *this);
        grid->configura(*cinta_);
        historico_ = std::move(grid);
    }
    ponDecimales();
    ponMemoria();
    controlDestino_ = nullptr;
    setControlText(id::kPesetas, nombreMoneda0());
    setControlText(id::kEuros, nombreMoneda2());
    funcion(0);
    nombraControles();
}

void Calcu::onCommand(int controlId) {
    for (const tk::ControlTemplate& t : resources::calcuTemplate().controls) {
        if (t.id == controlId) {
            pulsado(util::Symbol(t.symbol));
            return;
        }
    }
}

bool Calcu::onClose() {
    if (cinta_) cinta_->close();
    return true;
}

std::optional<std::int64_t> Calcu::onMessage(const tk::Message& message) {
    if (message.msg == tk::WM_CHAR && message.wParam == static_cast<std::uint64_t>(tk::VK_ESCAPE)) {
        cerrar();
        return 0;
    }
    return std::nullopt;
}

void Calcu::cerrar() {
    if (cinta_) cinta_->close();
    if (dialog_ && dialog_->isOpen()) dialog_->end(tk::IDCANCEL);
}

void Calcu::escape() { cerrar(); }

std::string Calcu::entryText() const { return entrada_ ? entrada_->edit().text() : std::string(); }

void Calcu::setEntryText(const std::string& text) {
    if (entrada_) entrada_->edit().setText(text);
}

void Calcu::setControlText(int controlId, const std::string& text) {
    if (!dialog_) return;
    if (tk::Control* c = dialog_->control(controlId)) c->setText(text);
}

void Calcu::pulsado(util::Symbol button) {
    const std::string& name = button.name();
    for (int digit = 0; digit < 10; ++digit) {
        if (name == kDigitButtons[digit]) {
            entrada_->inserta(static_cast<char>('0' + digit));
            entrada_->hardReset();
            return;
        }
    }
    if (name == "GRABAR") return operacion('g');
    if (name == "SALIR") return operacion('s');
    if (name.size() == 2 && name[0] == 'F' && name[1] >= '2' && name[1] <= '6') return funcion(name[1] - '0');
    if (name == "FDEF") return funcionEdita();

    if (name == "PUNTO") entrada_->inserta('.');
    else if (name == "SIGNO") entrada_->cambiaSigno();
    else if (name == "BORRARACTUAL") entrada_->borra();
    else if (name == "SUMAR") operacion('+');
    else if (name == "RESTAR") operacion('-');
    else if (name == "MULTIPLICAR") operacion('x');
    else if (name == "DIVIDIR") operacion('/');
    else if (name == "IGUAL") operacion('=');
    else if (name == "PORCENTAJE") operacion('%');
    else if (name == "INCREMENTO") calcula('I');
    else if (name == "DECIMALES") miraDecimales();
    else if (name == "MMAS" || name == "MMENOS" || name == "MR" || name == "MC") memoria(button);
    else if (name == "PESETAS") convMoneda(true);
    else if (name == "EUROS") convMoneda(false);
    else if (name == "INICIALIZAR") inicializar();
    else if (name == "BORRARHISTORICO") borrarHistorico();
    entrada_->hardReset();
}

void Calcu::operacion(char letter) {
    switch (util::upperChar(letter)) {
    case '+': case '-': case '/': case '=': case '%': calcula(letter); break;
    case 'X': case '*': calcula('x'); break;
    case 'I': calcula('I'); break;
    case 'C': entrada_->borra(); break;
    case 'A': inicializar(); break;
    case 'H': borrarHistorico(); break;
    case 'R': memoria(util::Symbol("MR")); break;
    case 'M':
        valorMemoria_ = 0.0;
        memoria(util::Symbol("MMAS"));
        break;
    case 'G':
        grabaClipboard();
        grabaOAvisa();
        cerrar();
        break;
    case 'S':
        grabaOAvisa();
        cerrar();
        break;
    default: break;
    }
}

// The window shows no messages of its own; a save that fails leaves the
// previous file whole and is said on standard error.
void Calcu::grabaOAvisa() {
    if (!grabaDb()) std::fprintf(stderr, "calculadora: the tape could not be saved in %s\n", tapeFilePath().c_str());
}

tk::RECT Calcu::besideTarget(const tk::RECT& target, const tk::RECT& window, int screenWidth) {
    const int width = window.width(), height = window.height();
    int x = target.left;
    if (x + width > screenWidth) x = screenWidth - width;
    int y = target.top >= height ? target.top - height : target.top + target.height();
    x = std::max(x, 0);
    y = std::max(y, 0);
    return tk::RECT{x, y, x + width, y + height};
}

void Calcu::colocaJunto(const tk::RECT& target) {
    // Screen facts through VIDEO; before the store exists, the toolkit's.
    const layout::DatosVideo* video = layout::video();
    const int screenWidth = video ? video->metrics().maxX : tk::toolkit().systemMetric(tk::SM_CXSCREEN);
    const int screenHeight = video ? video->metrics().maxY : tk::toolkit().systemMetric(tk::SM_CYSCREEN);
    if (dialog_ && screenHeight > 760) dialog_->moveWindow(besideTarget(target, dialog_->windowRect(), screenWidth));
}

void Calcu::destinoExterno(const tk::RECT& targetOnScreen, std::optional<std::string> text) {
    destinoExterno_ = targetOnScreen;
    textoDestinoExterno_ = std::move(text);
    if (!siPrimeraVez_) tomaDestinoExterno();
}

void Calcu::tomaDestinoExterno() {
    if (!destinoExterno_) return;
    colocaJunto(*destinoExterno_);
    if (textoDestinoExterno_) setEntryText(*textoDestinoExterno_);
    destinoExterno_.reset();
    textoDestinoExterno_.reset();
}

void Calcu::expose() {
    if (!siPrimeraVez_) return;
    if (controlDestino_) {
        // Without a rectangle from the caller, the target's own place on the screen.
        colocaJunto(destinoEnPantalla_.width() > 0 || destinoEnPantalla_.height() > 0 ? destinoEnPantalla_
                                                                                        : controlDestino_->screenRect());
        setEntryText(controlDestino_->text());
    } else {
        tomaDestinoExterno();
    }
    siPrimeraVez_ = false;
}

std::pair<std::int64_t, std::int64_t> Calcu::gridPreguntaColor(bool currentRow) {
    if (!currentRow && util::isEmptyText(rowText("OPERACION")) && !util::isEmptyText(rowText("IMPORTE")))
        return {tk::rgb(28, 12, 12), tk::rgb(226, 230, 226)};
    return {-1, -1};
}

void Calcu::gridTeclaPulsada(int code) {
    const char c = static_cast<char>(code);
    if (code >= '0' && code <= '9')
        entrada_->inserta(c);
    else if (code > 0 && code < 256 && kGridOperationChars.find(c) != std::string_view::npos)
        operacion(c);
    entrada_->hardReset();
}

bool Calcu::gridTeclaPulsada(util::Symbol, int character) {
    gridTeclaPulsada(character);
    return true;
}

bool Calcu::gridTeclaControl(util::Symbol, int key) {
    gridTeclaControl(key);
    return true;
}

bool Calcu::gridDobleClick(util::Symbol) {
    gridDobleClick();
    return true;
}

grid::RowColors Calcu::gridPreguntaColor(util::Symbol, bool currentRow) {
    const auto [text, background] = gridPreguntaColor(currentRow);
    return grid::RowColors{text, background};
}

void Calcu::gridTeclaControl(int key) {
    if (key == tk::VK_ESCAPE) cerrar();
    else if (key == tk::VK_RETURN) operacion('=');
    else if (key >= tk::VK_F2 && key <= tk::VK_F6) funcion(2 + (key - tk::VK_F2));  // F2..F6
}

}  // namespace zaro::calc
