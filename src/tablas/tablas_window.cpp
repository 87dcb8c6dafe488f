#include "tablas/tablas_window.h"

#include <algorithm>
#include <stdexcept>

#include "dialogs/alt_lista.h"
#include "dialogs/message_boxes.h"
#include "grid/cell_text.h"
#include "toolkit/toolkit.h"

namespace zaro::tablas {
namespace {

// Stores what the table holds pending; a failure is said, never dropped.
void storeOrSay(dbf::DbServer& server, const tk::Dialog* window) {
    if (!server.flush()) dialogs::mensaje(window, "No se ha podido guardar: " + server.lastError().description);
}

constexpr int kCellPadding = 8;  // pixels beside a column's text

tk::DialogTemplate makeTemplate() {
    tk::DialogTemplate d;
    d.name = "TABLAS";
    d.caption = "Tablas ZARO";
    d.width = 400;
    d.height = 250;
    d.controls.push_back(
        tk::ControlTemplate{kTablasGrid, tk::ControlKind::Custom, "REJILLA", "", 0, 0, 400, 250, tk::WS_VISIBLE});
    return d;
}

std::string firstLine(const util::Value& v) {
    if (!v.isText()) return {};
    const std::string& s = v.text();
    return s.substr(0, s.find_first_of("\r\n"));
}

}  // namespace

const tk::DialogTemplate& tablasTemplate() {
    static const tk::DialogTemplate t = makeTemplate();
    return t;
}

TablasWindow::TablasWindow(dbf::DbServer& server, bool readOnly) : server_(server), readOnly_(readOnly) {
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
    showColumns(all);
    grid_->setSiEditable(!readOnly_);
    grid_->setSiPreguntaColor(true);
    grid_->setATeclasControl({tk::VK_INSERT, tk::VK_DELETE, tk::VK_F3, tk::VK_F4});
    grid_->setColumnaActiva(1);
    grid_->setupSize();
    window_->setCaption(title());
}

TablasWindow::~TablasWindow() { grid_.reset(); }

std::vector<grid::GridField> TablasWindow::fieldsOf() const {
    std::vector<grid::GridField> out;
    const int t = grid_->tam10X();
    for (const dbf::FieldDescriptor& f : server_.dbStruct()) {
        const int chars = std::max(f.length, static_cast<int>(f.name.size()));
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

util::Value TablasWindow::columna(util::Symbol field) { return util::Value(firstLine(server_.fieldGet(util::Value(field)))); }

}  // namespace zaro::tablas
