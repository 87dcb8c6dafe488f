// JGride: construction, columns, configuration and fonts.
#include "grid/jgride.h"

#include "grid/grid_defaults.h"
#include "grid/load_win_font.h"
#include "toolkit/toolkit.h"
#include "grid/cell_text.h"
#include "grid/vt_dark_color.h"

namespace zaro::grid {
namespace {
constexpr const char* kMeasureText = "pWHX123IiL";
}  // namespace

JGride::JGride(tk::CustomControl& control, GridOwner& owner, util::Symbol name)
    : control_(control), owner_(owner), nombreGrid_(name) {
    control_.setHandler(this);
    const QobConfDefecto& d = defectosGrid();
    assignFont(d.tipoLetra, d.tamLetra, d.siNegrita, d.siCursiva);
    colorTexto_ = d.colorTexto;
    colorFondo_ = d.colorFondo;
    colorTextoCa_ = d.colorTextoCa;
    colorFondoCa_ = d.colorFondoCa;
    colorLineas_ = vtDarkColor(colorFondo_, kLineDarkening);
    colorMarca_ = tk::rgb(102, 51, 0);
    colorTextoH_ = d.colorTextoH;
    colorFondoH_ = d.colorFondoH;
    colorRecuadroH_ = d.colorRecuadroH;
    control_.showScrollBar(true);
    bufferReset();
    tamFila_ = std::max(1, d.alturaLinea);
    tamCabecera_ = tamFila_;
    escondeColHasta(0);
}

std::unique_ptr<JGride> JGride::create(tk::Dialog& window, int id, const tk::RECT& rect, GridOwner& owner,
                                       util::Symbol name) {
    tk::CustomControl* control = window.createCustomControl(id, rect);
    if (!control) return nullptr;
    return std::make_unique<JGride>(*control, owner, name);
}

JGride::~JGride() {
    if (dragCanvas_) dragCanvas_.reset();
    if (siCaptura_) control_.releaseMouse();
    control_.setHandler(nullptr);
}

void JGride::setup(util::DataSource* source, std::vector<GridField> fields, const std::vector<ColumnSpec>& columns) {
    picNumero_ = kPicNumero;
    aDefCampos_ = std::move(fields);
    ponerColumnas(columns);
    servidor_ = source;
}

JGride& JGride::siEditableAutomatico() {
    siEditable_ = false;
    for (const GridField& f : aDefCampos_) {
        if (f.editKind != 0) {
            siEditable_ = true;
            return *this;
        }
    }
    siMarcoCol_ = false;
    return *this;
}

tk::FontHandle JGride::assignFont(std::string_view face, int points, bool bold, bool italic) {
    const int h = tk::pointsToPixels(points, tk::toolkit().logPixelsY());
    font_ = loadWinFont(face, -h, bold, italic, false);
    return font_;
}

JGride& JGride::assignFixedFont() {
    assignFont("Courier", 8, false, false);
    return *this;
}

JGride& JGride::setupSize() {
    altoControl_ = controlHeight();
    rowCount_ = std::max(0, (altoControl_ - tamCabecera_) / tamFila_);
    filasVista_ = rowCount_;
    siPintar_ = true;
    refresh(RefreshKind::kFollowSource);
    return *this;
}

void JGride::setColorFondo(tk::COLORREF c) {
    colorFondo_ = c;
    colorLineas_ = vtDarkColor(c, kLineDarkeningOnNewBackground);
}

void JGride::setHeaderColors(tk::COLORREF text, tk::COLORREF background, tk::COLORREF frame) {
    colorTextoH_ = text;
    colorFondoH_ = background;
    colorRecuadroH_ = frame;
}

const GridField* JGride::fieldOf(int column) const {
    if (column < 1 || column > numCols()) return nullptr;
    const int f = aCols_[column - 1].field;
    if (f < 1 || f > static_cast<int>(aDefCampos_.size())) return nullptr;
    return &aDefCampos_[f - 1];
}

void JGride::addColumn(std::string caption, int field, int width, int align, std::optional<tk::COLORREF> textColor,
                       std::optional<tk::COLORREF> backColor) {
    aCols_.push_back(GridColumn{field, std::move(caption), width, 0, 0, align, textColor, backColor});
}

void JGride::nuevaColumna(int field) {
    if (field < 1 || field > static_cast<int>(aDefCampos_.size())) return;
    siPintar_ = false;
    const GridField& d = aDefCampos_[field - 1];
    addColumn(d.caption, field, d.width, d.align, d.textColor, d.backColor);
    resetColumnas();
    siPintar_ = true;
    owner_.pantallaRehacerAncho();
}

void JGride::ponerColumnas(const std::vector<ColumnSpec>& columns) {
    siPintar_ = false;
    aCols_.clear();
    for (const ColumnSpec& c : columns) {
        const int field = static_cast<std::int16_t>(c.field);
        if (field < 1 || field > static_cast<int>(aDefCampos_.size())) continue;  // no such field: no column
        const GridField& d = aDefCampos_[field - 1];
        addColumn(d.caption, field, c.width, d.align, d.textColor, d.backColor);
    }
    escondeColHasta(0);
    resetColumnas();
    siPintar_ = true;
}

JGride& JGride::resetColumnas() {
    int x = 0;
    for (GridColumn& c : aCols_) {
        c.left = x;
        x += c.width;
        c.right = x;
    }
    anchoTotal_ = x;
    bufferReset();
    return *this;
}

void JGride::borraColumna(int field) {
    const auto it = std::find_if(aCols_.begin(), aCols_.end(), [field](const GridColumn& c) { return c.field == field; });
    if (it == aCols_.end()) return;
    siPintar_ = false;
    aCols_.erase(it);
    resetColumnas();
    siPintar_ = true;
    owner_.pantallaRehacerAncho();
}

bool JGride::mueveAColumna(int target) {
    const int n = numCols();
    if (colRaton_ < 1 || colRaton_ > n || target < 1 || target > n + 1) return false;
    if (target == colRaton_) return false;
    if (target > n && colRaton_ == n) return false;
    if (colRaton_ < target) --target;
    const GridColumn moved = aCols_[colRaton_ - 1];
    aCols_.erase(aCols_.begin() + (colRaton_ - 1));
    aCols_.insert(aCols_.begin() + (target - 1), moved);
    resetColumnas();
    return true;
}

void JGride::escondeColHasta(int n) {
    const int cols = numCols();
    if (cols == 0) {
        // Nothing to scroll: a pan here would only leave a stale offset for
        // the columns added later, and a marker promising hidden columns.
        colOcultas_ = desplazaX_ = extraX_ = 0;
        return;
    }
    if (n < cols) {
        if (n < 1) n = 0;
        if (extraX_ >= 1) {
            extraX_ -= 100;
            desplazaX_ -= 100;
        } else {
            colOcultas_ = n;
            desplazaX_ = anchoHasta(n);
        }
    } else if (n == cols) {
        const int v = controlWidth() - vScrollWidth() - 10;
        if (desplazaX_ > v) {
            desplazaX_ = anchoHasta(colOcultas_);
            extraX_ = 0;
        } else {
            desplazaX_ += 100;
            extraX_ += 100;
        }
    }
}

std::vector<std::pair<util::Symbol, int>> JGride::aColumnas() const {
    std::vector<std::pair<util::Symbol, int>> out;
    for (int c = 1; c <= numCols(); ++c) {
        const GridField* d = fieldOf(c);
        out.emplace_back(d ? d->name : util::Symbol(), aCols_[c - 1].width);
    }
    return out;
}

std::vector<int> JGride::aColumnasN() const {
    std::vector<int> out;
    for (const GridColumn& c : aCols_) out.push_back(c.field);
    return out;
}

int JGride::anchoDesde(int n) const {
    int sum = 0;
    for (int c = std::max(1, n); c <= numCols(); ++c) sum += aCols_[c - 1].width;
    return sum;
}

int JGride::anchoHasta(int n) const {
    int sum = 0;
    for (int c = 1; c <= std::min(n, numCols()); ++c) sum += aCols_[c - 1].width;
    return sum;
}

int JGride::anchura() const { return anchoDesde(1) + 2 + (siScroll_ ? vScrollWidth() : 0); }

layout::GridLayout JGride::gridLayout() const {
    layout::GridLayout g;
    for (const auto& [field, width] : aColumnas()) g.columns.emplace_back(field.name(), width);
    g.rowCount = rowCount();
    g.tam10x = tam10X();
    return g;
}

int JGride::tam10X() const {
    auto canvas = control_.getCanvas();
    canvas->selectFont(font_);
    return canvas->textExtent(kMeasureText).cx;
}

int JGride::tamTxt(std::string_view text) const {
    auto canvas = control_.getCanvas();
    canvas->selectFont(font_);
    const int textWidth = canvas->textExtent(text).cx;
    const int unit = canvas->textExtent(kMeasureText).cx;
    return unit > 0 ? textWidth * 10 / unit : 0;
}

// The screen facts come from the layout store (VIDEO); a grid made before
// the store exists asks the toolkit.
int JGride::vScrollWidth() const {
    if (const layout::DatosVideo* video = layout::video()) return video->metrics().vScrollX;
    return tk::toolkit().systemMetric(tk::SM_CXVSCROLL);
}

}  // namespace zaro::grid
