#include "tablas/tablas_window.h"

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

#include "dialogs/alt_lista.h"
#include "dialogs/message_boxes.h"
#include "layout/window_position.h"
#include "grid/cell_text.h"
#include "toolkit/toolkit.h"

namespace zaro::tablas {
namespace {

// Stores what the table holds pending; a failure is said, never dropped.
void storeOrSay(dbf::DbServer& server, const tk::Dialog* window) {
    if (!server.flush()) dialogs::mensaje(window, "No se ha podido guardar: " + server.lastError().description);
}

constexpr int kCellPadding = 8;  // pixels beside a column's text
constexpr int kDateWidth = 10;   // DD/MM/YYYY

tk::DialogTemplate makeTemplate() {
    tk::DialogTemplate d;
    d.name = "TABLAS";
    d.caption = "Tablas ZARO";
    d.width = 400;
    d.height = 250;
    d.controls.push_back(
        tk::ControlTemplate{kTablasGrid, tk::ControlKind::Custom, "REJILLA", "", 0, 0, 400, 250,
                            tk::WS_VISIBLE | tk::WS_TABSTOP});
    return d;
}

int metric(int index) { return tk::toolkit().systemMetric(index); }

std::string firstLine(const util::Value& v) {
    if (!v.isText()) return {};
    const std::string& s = v.text();
    return s.substr(0, s.find_first_of("\r\n"));
}

}  // namespace

std::vector<std::string> sequenceParts(std::string_view alias) {
    std::vector<std::string> parts;
    for (std::size_t i = 0; i < alias.size(); i += 3) parts.emplace_back(alias.substr(i, 3));
    return parts;
}

const tk::DialogTemplate& tablasTemplate() {
    static const tk::DialogTemplate t = makeTemplate();
    return t;
}

TablasWindow::TablasWindow(dbf::DbServer& server, bool readOnly, layout::DatosVideo* store)
    : server_(server), readOnly_(readOnly), store_(store) {
    window_ = tk::toolkit().createDialog(tablasTemplate(), *this);
    control_ = window_->custom(kTablasGrid);
    if (!control_) throw std::logic_error("the table window has no grid control");
    grid_ = std::make_unique<grid::JGride>(*control_, *this, util::Symbol("TABLA"));
    fields_ = fieldsOf();
    std::vector<int> all;
    for (std::size_t i = 0; i < fields_.size(); ++i) all.push_back(static_cast<int>(i) + 1);
    // The first record in record order, whatever order the opening chose.
    server_.setOrder(0);
    if (!server_.goTop()) throw std::runtime_error(server_.alias() + ": " + server_.lastError().description);
    grid_->setup(&server_, fields_, {});
    int rows = kDefaultRows;
    std::vector<grid::ColumnSpec> recorded;
    if (store_) {
        for (const std::string& part : sequenceParts(server_.alias())) store_->pushSecuencia(part);
        recorded = recordedColumns();
        rows = store_->numRegs(kDefaultRows);
    }
    if (recorded.empty())
        showColumns(all);
    else
        grid_->ponerColumnas(recorded);
    grid_->setSiEditable(!readOnly_);
    grid_->setSiPreguntaColor(true);
    grid_->setATeclasControl({tk::VK_INSERT, tk::VK_DELETE, tk::VK_F3, tk::VK_F4});
    grid_->setColumnaActiva(1);
    fitWindow(rows, true);
    window_->setCaption(title());
    // The keyboard is the grid's from the first paint on, on the first
    // record's first field, and again each time the window is activated.
    control_->setFocus();
}

TablasWindow::~TablasWindow() {
    if (store_) {
        for (std::size_t i = 0; i < sequenceParts(server_.alias()).size(); ++i) store_->popSecuencia();
    }
    grid_.reset();
}

std::vector<grid::ColumnSpec> TablasWindow::recordedColumns() const {
    std::vector<grid::ColumnSpec> columns;
    const int t = grid_->tam10X();
    for (const auto& [name, width] : store_->listaCampos()) {
        // "whole.remainder" of (pixels x 10) / tam10X.
        const std::size_t dot = width.find('.');
        const int whole = std::atoi(width.substr(0, dot).c_str());
        const int remainder = dot == std::string::npos ? 0 : std::atoi(width.substr(dot + 1).c_str());
        const int pixels = (whole * t + remainder) / 10;
        for (std::size_t i = 0; i < fields_.size(); ++i) {
            if (fields_[i].name.name() == name && pixels > 0) {
                columns.push_back({static_cast<int>(i) + 1, pixels});
                break;
            }
        }
    }
    return columns;
}

void TablasWindow::fitWindow(int rows, bool firstPlacement) {
    const tk::RECT outer = control_->rect();
    const tk::RECT inner = control_->clientRect();
    const int borderW = std::max(0, outer.width() - inner.width());
    const int borderH = std::max(0, outer.height() - inner.height());
    // The frame is what the window has around the client area its template
    // gave it; a toolkit that does not know it yet assumes the system's.
    const tk::RECT whole = window_->windowRect();
    const tk::DialogUnits units = window_->dialogUnits();
    int frameW = whole.width() - units.toPixelsX(tablasTemplate().width);
    int frameH = whole.height() - units.toPixelsY(tablasTemplate().height);
    if (frameW < 0 || frameH < 0 || whole.width() == 0) {
        frameW = 2 * metric(tk::SM_CXDLGFRAME);
        frameH = 2 * metric(tk::SM_CYDLGFRAME) + metric(tk::SM_CYCAPTION);
    }
    const int usableH = metric(tk::SM_CYFULLSCREEN);
    auto heightFor = [&](int n) { return grid_->alturaCab() + n * grid_->alturaReg() + borderH + frameH; };
    rows = std::max(1, rows);
    while (rows > 1 && heightFor(rows) > usableH) --rows;
    const int h = heightFor(rows);
    const int w = std::clamp(grid_->anchura() + borderW + frameW, kMinWindowWidth,
                             std::max(kMinWindowWidth, metric(tk::SM_CXFULLSCREEN)));
    if (firstPlacement && store_) {
        store_->colocaWindow(*window_, w, h);
    } else {
        layout::WindowRect place = layout::miraPosWindow(*window_);
        if (firstPlacement) {
            place.left = (metric(tk::SM_CXFULLSCREEN) - w) / 2;
            place.top = (usableH - h) / 2;
        }
        place.width = w;
        place.height = h;
        layout::ponPosWindow(*window_, place);
    }
    control_->setRect(tk::RECT{0, 0, std::max(0, w - frameW), std::max(0, h - frameH)});
    grid_->setupSize();
}

void TablasWindow::keepLayout() {
    if (store_) store_->agregaGrid(*window_, *grid_);
}

std::vector<grid::GridField> TablasWindow::fieldsOf() const {
    std::vector<grid::GridField> out;
    const int t = grid_->tam10X();
    for (const dbf::FieldDescriptor& f : server_.dbStruct()) {
        // A date shows its two separators beyond the field's 8 characters; a
        // caption is bold, so it gets one character more than its name.
        const int shown = f.type == 'D' ? kDateWidth : f.length;
        const int chars = std::max(shown, static_cast<int>(f.name.size()) + 1);
        const int width = (chars * t + 5) / 10 + kCellPadding;
        grid::GridField g;
        switch (f.type) {
        case 'N':
        case 'F':
            g = grid::makeField(f.name, grid::kKindNumber, width, f.name, grid::kAlignRight);
            g.editKind = 1;
            g.editParam = util::Value::makeList({"N", f.length, f.decimals});
            break;
        case 'D':
            g = grid::makeField(f.name, grid::kKindDateOrEmpty, width, f.name, 0);
            g.editKind = 1;
            g.editParam = util::Value::makeList({"D", 8, 0});
            break;
        case 'L':
            g = grid::makeField(f.name, 0, width, f.name, grid::kAlignCheckBox);
            g.editKind = 3;
            break;
        case 'C':
            g = grid::makeField(f.name, grid::kKindText, width, f.name, 0);
            g.editKind = 1;
            g.editParam = util::Value::makeList({"C", f.length, 0});
            break;
        default:  // memo and other kinds: the first line, not edited in place
            g = grid::makeField(f.name, grid::kKindOwner, width, f.name, 0);
            break;
        }
        out.push_back(std::move(g));
    }
    return out;
}

void TablasWindow::showColumns(const std::vector<int>& fields) {
    std::vector<grid::ColumnSpec> columns;
    for (int f : fields) columns.push_back({f, fields_[static_cast<std::size_t>(f - 1)].width});
    grid_->ponerColumnas(columns);
}

std::string TablasWindow::title() const {
    std::string t = server_.alias();
    if (const int order = server_.indexOrd(); order > 0) t += " [" + server_.orderName(order) + "]";
    return t + kTitleSuffix;
}

void TablasWindow::appendRecord() {
    if (readOnly_) return;
    if (grid_->siEditando()) grid_->stopEdit(true);
    if (!server_.append()) {
        dialogs::mensaje(window_.get(), "No se puede a\xF1" "adir un registro: " + server_.lastError().description);
        return;
    }
    storeOrSay(server_, window_.get());
    grid_->setColumnaActiva(1);
    grid_->refresh(grid::RefreshKind::kAll);
}

void TablasWindow::toggleDeleted() {
    if (readOnly_ || grid_->getCurRec() < 1) return;
    if (!server_.goTo(grid_->getCurRec())) {
        dialogs::mensaje(window_.get(), server_.lastError().description);
        return;
    }
    const bool ok = server_.deleted() ? server_.recall() : server_.deleteRecord();
    if (!ok) dialogs::mensaje(window_.get(), server_.lastError().description);
    storeOrSay(server_, window_.get());
    grid_->refrescaCRow();
    control_->invalidate(nullptr);
}

void TablasWindow::chooseOrder() {
    util::ValueList rows{util::Value("Orden natural")};
    for (int i = 1; i <= server_.orderCount(); ++i)
        rows.emplace_back(server_.orderName(i) + ": " + server_.orderKey(i));
    int width = 10;
    for (const util::Value& r : rows) width = std::max(width, static_cast<int>(r.text().size()));
    const std::int64_t current = grid_->getCurRec();
    const util::Value pick = dialogs::altLista(window_.get(), rows, util::Value(width), "Orden", false);
    if (pick.integer() < 1) return;
    server_.setOrder(static_cast<int>(pick.integer() - 1));
    if (current > 0 && !server_.goTo(current)) dialogs::mensaje(window_.get(), server_.lastError().description);
    grid_->refresh(grid::RefreshKind::kAll);
    window_->setCaption(title());
}

void TablasWindow::chooseColumns() {
    util::ValueList rows;
    int width = 10;
    for (const grid::GridField& f : fields_) {
        rows.emplace_back(f.name.name());
        width = std::max(width, static_cast<int>(f.name.name().size()));
    }
    const util::Value picked = dialogs::altLista(window_.get(), rows, util::Value(width), "Columnas", true);
    if (!picked.isList() || !picked.list() || picked.list()->empty()) return;
    std::vector<int> shown;
    for (const util::Value& v : *picked.list()) shown.push_back(static_cast<int>(v.integer()));
    showColumns(shown);
    grid_->setColumnaActiva(1);
    fitWindow(grid_->rowCount(), false);
    control_->invalidate(nullptr);
}

void TablasWindow::close() {
    if (closed_) return;
    if (grid_->siEditando()) grid_->stopEdit(true);
    closed_ = true;
    storeOrSay(server_, window_.get());
    window_->end(0);
}

bool TablasWindow::onClose() {
    if (grid_->siEditando()) grid_->stopEdit(true);
    storeOrSay(server_, window_.get());
    closed_ = true;
    return true;
}

bool TablasWindow::gridTeclaControl(util::Symbol, int key) {
    switch (key) {
    case tk::VK_ESCAPE: close(); break;
    case tk::VK_INSERT: appendRecord(); break;
    case tk::VK_DELETE: toggleDeleted(); break;
    case tk::VK_F3: chooseColumns(); break;
    case tk::VK_F4: chooseOrder(); break;
    case tk::VK_RETURN: grid_->veteSiguiente(); break;
    default: return false;
    }
    return true;
}

bool TablasWindow::gridPonValor(util::Symbol, std::int64_t record, util::Symbol field, const util::Value& value) {
    if (readOnly_) return false;
    if (!server_.goTo(record)) return false;
    const util::Value stored = server_.fieldPut(util::Value(field), value);
    if (stored.isNil()) {
        const std::string why = server_.lastError().description;
        dialogs::mensaje(window_.get(), "El campo " + field.name() + " no admite ese valor: " + why);
        return false;
    }
    if (!server_.flush()) {
        dialogs::mensaje(window_.get(), "No se ha podido guardar: " + server_.lastError().description);
        return false;
    }
    return true;
}

grid::RowColors TablasWindow::gridPreguntaColor(util::Symbol, bool currentRow) {
    grid::RowColors colors;
    if (server_.deleted()) colors.background = kDeletedBackground;
    return colors;
}

void TablasWindow::onPainted() {
    if (onFirstPaint_) window_->postMessage(tk::Message{kMsgFirstPaint, 0, 0});
}

std::optional<std::int64_t> TablasWindow::onMessage(const tk::Message& message) {
    if (message.msg != kMsgFirstPaint) return std::nullopt;
    if (onFirstPaint_) {
        auto done = std::move(onFirstPaint_);
        onFirstPaint_ = nullptr;
        done();
    }
    return 1;
}

util::Value TablasWindow::columna(util::Symbol field) { return util::Value(firstLine(server_.fieldGet(util::Value(field)))); }

}  // namespace zaro::tablas
