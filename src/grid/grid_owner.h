// What a grid asks of the window that owns it. Every call names the grid
// first, so that one owner can serve several grids.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "toolkit/types.h"
#include "util/symbol.h"
#include "util/value.h"

namespace zaro::grid {

// Colours an owner gives a row; a negative item keeps the grid's own colour.
struct RowColors {
    std::int64_t text = -1;
    std::int64_t background = -1;
};

// Callbacks the owner may lack answer "not present" by default (false or an
// empty optional) and the grid then does nothing. The others are the
// owner's duty once it turns the feature on; their defaults do nothing.
class GridOwner {
public:
    virtual ~GridOwner() = default;

    // If present. A character 32..255 arrived and the grid is not editable.
    virtual bool gridTeclaPulsada(util::Symbol grid, int character) { return false; }
    // A character typed on a cell that may not be edited, with the row's
    // record and the cell's field; by default the plain call above.
    virtual bool gridTeclaPulsadaCelda(util::Symbol grid, int character, std::int64_t record, util::Symbol field) {
        return gridTeclaPulsada(grid, character);
    }
    // If present for Esc and Enter; sent for every key of the grid's control-key list.
    virtual bool gridTeclaControl(util::Symbol grid, int key) { return false; }
    // If present. Left double-click on a row whose current cell is not edited.
    virtual bool gridDobleClick(util::Symbol grid) { return false; }
    // If present. Right button on a row; the source stands on the row's record.
    virtual bool gridBotonDerecho(util::Symbol grid) { return false; }
    // Asked for each painted row while the grid asks colours; the source
    // stands on the row's record.
    virtual RowColors gridPreguntaColor(util::Symbol grid, bool currentRow) { return {}; }
    // If present (any answer). Left double-click on a header cell; the grid
    // rebuilds its page after it, whatever the answer.
    virtual std::optional<bool> gridCambiaOrden(util::Symbol grid, util::Symbol field) { return std::nullopt; }
    // If present. Before a cell is edited: false forbids the edit.
    virtual std::optional<bool> gridSiEditamos(util::Symbol grid, std::int64_t record, util::Symbol field) {
        return std::nullopt;
    }
    // An edit produced a value; the owner stores it.
    virtual bool gridPonValor(util::Symbol grid, std::int64_t record, util::Symbol field, const util::Value& value) {
        return false;
    }
    // The content of a cell of a column whose value the owner computes.
    virtual util::Value columna(util::Symbol field) { return util::Value(); }
    // If present. The column widths or order changed.
    virtual bool pantallaRehacerAncho() { return false; }
    // A method named by data (a field description naming an owner method);
    // empty when the owner has no such method.
    virtual std::optional<util::Value> invoke(util::Symbol method, std::span<const util::Value> args) {
        return std::nullopt;
    }
};

}  // namespace zaro::grid
