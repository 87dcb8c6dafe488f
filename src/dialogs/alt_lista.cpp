#include "dialogs/alt_lista.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "dialogs/message_boxes.h"
#include "layout/window_position.h"
#include "resources/valtlista_template.h"
#include "toolkit/toolkit.h"
#include "util/pick_result.h"
#include "util/text.h"

namespace zaro::dialogs {
namespace {

constexpr tk::COLORREF kRowText = tk::rgb(0, 64, 64);
constexpr tk::COLORREF kRowBackground = tk::rgb(255, 255, 255);
constexpr int kTickWidth = 3;  // characters
constexpr int kAlignLeft = 2;
// Keys that close the dialog with the pick in marking mode.
constexpr int kMarkingControlKeys[] = {87, 115};

util::Symbol tickField() { return util::Symbol("C1"); }

int metric(int index) { return tk::toolkit().systemMetric(index); }

// MulDiv, rounded to the nearest.
int mulDiv(int a, int b, int c) {
    const long long p = static_cast<long long>(a) * b;
    return static_cast<int>((p + (p >= 0 ? c / 2 : -c / 2)) / c);
}

}  // namespace

VAltLista::VAltLista(const tk::Dialog* owner) : owner_(owner) {
    window_ = tk::toolkit().createOwnedDialog(resources::valtListaTemplate(), *this, owner);
    control_ = window_->custom(resources::kValtListaGrid);
    if (!control_) throw std::logic_error("the value list dialog has no grid control");
    grid_ = std::make_unique<grid::JGride>(*control_, *this, util::Symbol("QOB"));
    window_->setCaption("Dialog Caption");
}

VAltLista::~VAltLista() { grid_.reset(); }

VAltLista& VAltLista::setupVideo(table::JTabla& table, std::vector<grid::GridField> columns, bool marking) {
    marking_ = marking;
    table_ = &table;
    grid_->assignFont("Arial", 9, false, false);
    const int t = grid_->tam10X();
    std::vector<grid::ColumnSpec> specs;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        columns[i].width = mulDiv(columns[i].width, t, 10) + 3;
        specs.push_back(grid::ColumnSpec{static_cast<int>(i) + 1, columns[i].width});
    }

    const int frame = 2 * metric(tk::SM_CYDLGFRAME) + metric(tk::SM_CYCAPTION) + 8;
    const int usable = metric(tk::SM_CYFULLSCREEN);
    const auto records = static_cast<int>(std::min<std::int64_t>(table.count(), table::JTabla::kMaxRows));
    int h = kRowHeight * records + frame;
    const bool scrolls = h > usable;
    if (scrolls) h = (usable - frame) / kRowHeight * kRowHeight + frame;

    grid_->setColorTexto(kRowText);
    grid_->setColorFondo(kRowBackground);
    grid_->setColorTextoCa(kRowBackground);
    grid_->setColorFondoCa(kRowText);
    grid_->setup(&table, std::move(columns), specs);
    grid_->setSiEditable(true);
    grid_->setSiScroll(scrolls);
    grid_->setSiTamColumnas(false);
    grid_->setSiMovColumnas(false);
    grid_->setTamCabecera(0);
    grid_->setTamFila(kRowHeight);
    grid_->setSiPreguntaColor(marking);
    if (marking) grid_->setATeclasControl({std::begin(kMarkingControlKeys), std::end(kMarkingControlKeys)});

    const int w = std::min(grid_->anchura() + 2 * metric(tk::SM_CXDLGFRAME) + 6, metric(tk::SM_CXFULLSCREEN));
    const tk::POINT at = tk::toolkit().cursorPos();
    int x = at.x;
    if (at.x + w > metric(tk::SM_CXSCREEN)) x = std::max(at.x - w, metric(tk::SM_CXSCREEN) - metric(tk::SM_CXFULLSCREEN));
    const int y = at.y + h / 2 > usable ? usable - h : at.y - h / 2;
    layout::WindowRect place{x, y, w, h};
    layout::ponPosWindow(*window_, place);

    // The grid fills the dialog's client area.
    const int clientW = w - 2 * metric(tk::SM_CXDLGFRAME);
    const int clientH = h - 2 * metric(tk::SM_CYDLGFRAME) - metric(tk::SM_CYCAPTION);
    control_->setRect(tk::RECT{0, 0, std::max(0, clientW), std::max(0, clientH)});
    grid_->setupSize();
    util::grLimpia();
    return *this;
}

void VAltLista::termina(bool accept) {
    if (grid_->siEditando()) grid_->stopEdit(true);
    if (accept && table_) {
        util::ValueList picked;
        if (marking_) {
            const util::List& rows = table_->data();
            for (std::size_t i = 0; rows && i < rows->size(); ++i) {
                const util::Value& row = (*rows)[i];
                if (row.isList() && row.list() && !row.list()->empty() && row.list()->front().isLogical() &&
                    row.list()->front().logical())
                    picked.emplace_back(static_cast<std::int64_t>(i) + 1);
            }
        } else {
            picked.emplace_back(grid_->getCurRec());
        }
        util::grResultado() = util::Value::makeList(std::move(picked));
    }
    window_->end(accept ? 1 : 0);
}

void VAltLista::flipTick() {
    if (!table_) return;
    table_->commit();
    const std::int64_t current = grid_->getCurRec();
    if (current < 1 || !table_->goTo(current)) return;
    const util::Value tick = table_->fieldGet(util::Value(tickField()));
    table_->fieldPut(util::Value(tickField()), util::Value(!(tick.isLogical() && tick.logical())));
    table_->commit();
    grid_->refrescaCRow();
}

bool VAltLista::gridDobleClick(util::Symbol) {
    if (marking_)
        flipTick();
    else
        termina(true);
    return true;
}

bool VAltLista::gridTeclaControl(util::Symbol, int key) {
    if (key == tk::VK_ESCAPE)
        termina(false);
    else if (key == tk::VK_RETURN && marking_)
        flipTick();
    else
        termina(true);
    return true;
}

bool VAltLista::gridTeclaPulsada(util::Symbol, int character) {
    if (!table_ || table_->count() == 0) return true;
    const char c = util::upperChar(static_cast<char>(character));
    const util::Value searched(util::Symbol(marking_ ? "C2" : "C1"));
    const std::int64_t start = std::max<std::int64_t>(1, grid_->getCurRec());
    const std::int64_t n = table_->count();
    for (std::int64_t step = 1; step < n; ++step) {
        const std::int64_t rec = (start - 1 + step) % n + 1;
        table_->goTo(rec);
        const util::Value v = table_->fieldGet(searched);
        if (v.isText() && !v.text().empty() && v.text()[0] == c) {
            grid_->refresh(grid::RefreshKind::kFollowSource);
            return true;
        }
    }
    table_->goTo(start);
    return true;
}

bool VAltLista::gridPonValor(util::Symbol, std::int64_t record, util::Symbol field, const util::Value& value) {
    if (!table_) return false;
    const std::int64_t was = table_->recNo();
    table_->goTo(record);
    table_->fieldPut(util::Value(field), value);
    table_->commit();
    table_->goTo(was);
    return true;
}

bool VAltLista::gridBotonDerecho(util::Symbol) {
    if (pregunta(window_.get(), kTerminamosEligiendo)) termina(true);
    return true;
}

grid::RowColors VAltLista::gridPreguntaColor(util::Symbol, bool currentRow) {
    grid::RowColors colors;
    if (!currentRow && table_) {
        const util::Value tick = table_->fieldGet(util::Value(tickField()));
        if (tick.isLogical() && tick.logical()) colors.background = kTickedBackground;
    }
    return colors;
}

AltLista::AltLista(const tk::Dialog* owner, const util::ValueList& rows, const util::Value& layout,
                   std::string_view title, bool marking)
    : marking_(marking) {
    struct Column {
        int width;
        int align;
    };
    std::vector<Column> layoutColumns;
    const bool single = !layout.isList();
    if (single) {
        if (!layout.isNumber()) throw std::invalid_argument("ALTLISTA: the column layout is neither a width nor a list");
        layoutColumns.push_back({static_cast<int>(layout.integer()), kAlignLeft});
    } else {
        for (const util::Value& pair : layout.list() ? *layout.list() : util::ValueList{}) {
            if (!pair.isList() || !pair.list() || pair.list()->size() < 2 || !(*pair.list())[0].isNumber() ||
                !(*pair.list())[1].isNumber())
                throw std::invalid_argument("ALTLISTA: every column of the layout is a pair {width, alignment}");
            layoutColumns.push_back({static_cast<int>((*pair.list())[0].integer()),
                                     static_cast<int>((*pair.list())[1].integer())});
        }
        if (layoutColumns.empty()) throw std::invalid_argument("ALTLISTA: the column layout has no column");
    }

    util::ValueList structure;
    std::vector<grid::GridField> fields;
    const int first = marking ? 2 : 1;
    if (marking) {
        structure.push_back(util::Value::makeList({"C1", "L", 1, 0}));
        grid::GridField tick = grid::makeField("C1", 2, kTickWidth, "", grid::kAlignCheckBox);
        tick.editKind = 3;
        fields.push_back(tick);
    }
    for (std::size_t j = 0; j < layoutColumns.size(); ++j) {
        const std::string name = "C" + std::to_string(first + static_cast<int>(j));
        structure.push_back(util::Value::makeList({name, "C", std::max(1, layoutColumns[j].width), 0}));
        fields.push_back(grid::makeField(name, 2, layoutColumns[j].width, "", layoutColumns[j].align));
    }

    util::ValueList tableRows;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        util::ValueList row;
        if (marking) row.emplace_back(false);
        if (single) {
            row.push_back(rows[i]);
        } else {
            const util::Value& r = rows[i];
            if (!r.isList() || !r.list() || r.list()->size() < layoutColumns.size())
                throw std::invalid_argument("ALTLISTA: row " + std::to_string(i + 1) +
                                            " has fewer values than the column layout");
            row.insert(row.end(), r.list()->begin(), r.list()->begin() + static_cast<std::ptrdiff_t>(layoutColumns.size()));
        }
        tableRows.push_back(util::Value::makeList(std::move(row)));
    }
    table_ = std::make_unique<table::JTabla>(std::make_shared<util::ValueList>(std::move(structure)),
                                             std::make_shared<util::ValueList>(std::move(tableRows)));
    dialog_ = std::make_unique<VAltLista>(owner);
    dialog_->setupVideo(*table_, std::move(fields), marking);
    dialog_->window().setCaption(title);
}

util::Value AltLista::run() {
    dialog_->window().runModal();
    if (util::grConDatos()) {
        const util::Value& result = util::grResultado();
        if (marking_) return util::Value::makeList(*result.list());
        return result.list()->front();
    }
    return marking_ ? util::Value::makeList() : util::Value(0);
}

util::Value altLista(const tk::Dialog* owner, const util::ValueList& rows, const util::Value& layout,
                     std::string_view title, bool marking) {
    AltLista call(owner, rows, layout, title, marking);
    return call.run();
}

}  // namespace zaro::dialogs
