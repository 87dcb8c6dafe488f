// JGride: in-place editing of one cell at a time. The grid never writes to
// its source: every new value goes to the owner's gridPonValor, and the row
// is read again afterwards.
#include <stdexcept>
#include <string>
#include <vector>

#include "edit/field_spec.h"
#include "grid/jgride.h"
#include "toolkit/toolkit.h"

namespace zaro::grid {
namespace {

// Edit kinds of a field description.
constexpr int kEditNone = 0;
constexpr int kEditText = 1;
constexpr int kEditList = 2;
constexpr int kEditToggle = 3;
constexpr int kEditOwnerMethod = 4;
constexpr int kEditIfOwnerAllows = 5;

[[noreturn]] void setupError(util::Symbol grid, util::Symbol field, const std::string& what) {
    throw std::invalid_argument("grid " + grid.name() + ", field " + field.name() + ": " + what);
}

// The field specification a text editor takes: {type letter, length,
// decimals[, picture]}.
edit::FieldSpec toFieldSpec(util::Symbol grid, const GridField& d) {
    const util::Value& p = d.editParam;
    if (!p.isList() || !p.list() || p.list()->size() < 3 || !(*p.list())[0].isText() ||
        (*p.list())[0].text().empty() || !(*p.list())[1].isNumber() || !(*p.list())[2].isNumber())
        setupError(grid, d.name, "a text edit needs the field specification {type, length, decimals[, picture]}");
    const util::ValueList& items = *p.list();
    edit::FieldSpec spec;
    spec.type = items[0].text()[0];
    spec.length = static_cast<int>(items[1].integer());
    spec.decimals = static_cast<int>(items[2].integer());
    if (items.size() > 3 && items[3].isText()) spec.picture = items[3].text();
    return spec;
}

// The choices of a list edit: each {display text, stored value}.
const util::ValueList& choicesOf(util::Symbol grid, const GridField& d) {
    const util::Value& p = d.editParam;
    if (!p.isList() || !p.list()) setupError(grid, d.name, "a list edit needs a list of choices");
    for (const util::Value& c : *p.list()) {
        if (!c.isList() || !c.list() || c.list()->size() < 2 || !(*c.list())[0].isText())
            setupError(grid, d.name, "every choice of a list edit is {display text, stored value}");
    }
    return *p.list();
}

// Hands a typed character to a new editor as its next message. The
// character itself travels, not its key: re-translating the key later
// would read the Shift state of that later moment, and a quickly typed
// capital could arrive in lower case, and characters no key of a US
// layout types (ñ, ç) would be lost.
void sendKey(tk::Control& window, int c) {
    window.postMessage(tk::Message{tk::WM_CHAR, static_cast<std::uint64_t>(c), 1});
}

}  // namespace

bool JGride::siColEditable() const {
    if (!siEditable_ || filasLeidas_ <= 0 || filaActual_ == 0) return false;
    const GridField* d = fieldOf(columnaActiva_);
    return d && d->editKind != kEditNone && d->editKind != kEditIfOwnerAllows;
}

bool JGride::startEdit() {
    // The key that started this edit is used here and by no later one: an
    // edit the mouse or Enter opens starts from the cell's value.
    struct ForgetKey {
        int& key;
        ~ForgetKey() { key = 0; }
    } forget{ultimaTecla_};
    if (!siEditable_) {
        if (ultimaTecla_ > 31 && ultimaTecla_ <= 256) owner_.gridTeclaPulsada(nombreGrid_, ultimaTecla_);
        return false;
    }
    if (filasLeidas_ == 0 || filaActual_ == 0 || columnaActiva_ < 1 || columnaActiva_ > numCols()) return false;
    if (siEditando_) stopEdit(true);
    siEditando_ = true;

    const GridField* d = fieldOf(columnaActiva_);
    const std::int64_t record = recVista(filaActual_);
    // An empty kind (no sixth item, or an empty one) is a cell that may not
    // be edited, as is kind 5 unless the owner says otherwise.
    const int kind = d ? d->editKind : kEditNone;
    bool notEditable = kind == kEditNone || kind == kEditIfOwnerAllows;
    if (d && kind != kEditNone) {
        if (auto allowed = owner_.gridSiEditamos(nombreGrid_, record, d->name)) notEditable = !*allowed;
    }
    if (notEditable) {
        if (ultimaTecla_ == tk::VK_RETURN) {
            if (!owner_.gridTeclaControl(nombreGrid_, tk::VK_RETURN)) veteSiguiente();
        } else if (ultimaTecla_ > 31) {
            owner_.gridTeclaPulsadaCelda(nombreGrid_, ultimaTecla_, record, d ? d->name : util::Symbol());
        }
        siEditando_ = false;
        return false;
    }

    tk::RECT r;
    getCellRect(filaActual_, columnaActiva_, r);
    recEdicion_ = record;
    filaEdicion_ = filaActual_;
    util::Value v;
    bool write = false;
    switch (kind) {
    case kEditOwnerMethod: {
        if (!d->editParam.isSymbol()) setupError(nombreGrid_, d->name, "an owner edit needs a method name");
        const util::Value args[] = {util::Value(nombreGrid_), util::Value(ultimaTecla_)};
        auto answer = owner_.invoke(d->editParam.symbol(), args);
        if (!answer) setupError(nombreGrid_, d->name, "the owner has no method " + d->editParam.symbol().name());
        if (!answer->isNil()) {
            v = std::move(*answer);
            write = true;
        }
        break;
    }
    case kEditToggle: {
        const util::Value& shown = cellRef(filaActual_, columnaActiva_);
        if (!shown.isLogical()) setupError(nombreGrid_, d->name, "a toggle edit needs a logical value");
        v = util::Value(!shown.logical());
        write = true;
        break;
    }
    case kEditList: {
        const util::ValueList& choices = choicesOf(nombreGrid_, *d);
        tipoEditor_ = 2;
        colEdicion_ = columnaActiva_;
        siSaltaFoco_ = true;
        listEditor_ = std::make_unique<edit::MdPropCb>(control_, r.left - 1, r.top - 1, r.right - r.left + 1,
                                                       std::max(r.bottom - r.top, controlHeight() - r.top));
        std::vector<std::string> texts;
        for (const util::Value& c : choices) texts.push_back((*c.list())[0].text());
        listEditor_->fillUsing(texts);
        const util::Value& shown = cellRef(filaActual_, columnaActiva_);
        int current = 0;
        if (shown.isText()) {
            for (std::size_t i = 0; i < texts.size(); ++i) {
                if (texts[i] == shown.text()) {
                    current = static_cast<int>(i) + 1;
                    break;
                }
            }
        }
        listEditor_->comboBox().setCurrentIndex(current - 1);
        control_.invalidate(&r);
        control_.updateNow();
        listEditor_->comboBox().show(true);
        listEditor_->comboBox().setFocus();
        break;
    }
    case kEditText: {
        const edit::FieldSpec spec = toFieldSpec(nombreGrid_, *d);
        tipoEditor_ = 1;
        colEdicion_ = columnaActiva_;
        siSaltaFoco_ = true;
        textEditor_ = std::make_unique<edit::MdPropSle>(control_, r.left + 1, r.top + 1, r.right - r.left - 2,
                                                        r.bottom - r.top - 2);
        textEditor_->setFieldSpec(spec);
        // The raw field of the edited record, not the cell's formatted text.
        if (servidor_ && servidor_->recNo() != recEdicion_) servidor_->goTo(recEdicion_);
        textEditor_->setValue(servidor_ ? servidor_->fieldGet(util::Value(d->name)) : util::Value());
        control_.invalidate(&r);
        control_.updateNow();
        tk::EditControl& window = textEditor_->edit();
        window.show(true);
        window.setFocus();
        if (ultimaTecla_ > 31) {
            tk::toolkit().processPendingMessages();
            window.sendMessage(tk::Message{tk::EM_SETSEL, 0, -1});
            sendKey(window, ultimaTecla_);
        }
        break;
    }
    default:
        // A kind 5 the owner allowed: nothing to open; the next stopEdit
        // finds no editor and closes the edit.
        break;
    }
    if (write) {
        siEditando_ = false;
        setColVal(recEdicion_, d->name, v);
        refrescaEdicion();
        takeFocus();
    }
    return true;
}

void JGride::stopEdit(bool keep) {
    if (!siEditando_ || (!textEditor_ && !listEditor_)) {
        siEditando_ = false;
        return;
    }
    if (siParando_) return;
    siParando_ = true;
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{siParando_};

    const GridField* d = fieldOf(colEdicion_);
    if (keep && d) {
        std::optional<util::Value> v;
        if (listEditor_) {
            const int n = listEditor_->currentItemNo();
            const util::ValueList& choices = choicesOf(nombreGrid_, *d);
            if (n >= 1 && n <= static_cast<int>(choices.size()))
                v = (*choices[static_cast<std::size_t>(n - 1)].list())[1];
            listEditor_->setLock();
        } else {
            textEditor_->update();
            v = textEditor_->value();
            textEditor_->setLock();
        }
        if (v) setColVal(recEdicion_, d->name, *v);
    }
    textEditor_.reset();
    listEditor_.reset();
    siEditando_ = false;
    takeFocus();
    filaActual_ = filaEdicion_;
    refrescaEdicion();
}

void JGride::refrescaEdicion() {
    // The owner may have left its source anywhere (the value list goes back
    // to the record it stood on): the row is read at the edited record.
    if (servidor_ && servidor_->recNo() != recEdicion_) servidor_->goTo(recEdicion_);
    refrescaCRow();
}

void JGride::setColVal(std::int64_t record, util::Symbol field, const util::Value& value) {
    owner_.gridPonValor(nombreGrid_, record, field, value);
    filaActual_ = filaEdicion_;
}

}  // namespace zaro::grid
