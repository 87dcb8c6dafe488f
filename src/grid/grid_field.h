// How an owner describes the fields a grid can show, and the grid's columns.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "toolkit/types.h"
#include "util/symbol.h"
#include "util/value.h"

namespace zaro::grid {

// Alignments of a field and a column.
constexpr int kAlignCenter = 1;
constexpr int kAlignRight = 3;
constexpr int kAlignCheckBox = 4;  // any other value: left

// One field the grid can show.
struct GridField {
    util::Symbol name;         // the field in the data source
    int kind = 2;              // display kind: how the value becomes cell text
    int width = 0;             // default column width in pixels
    std::string caption;       // header caption
    int align = 0;
    int editKind = 0;          // 0: not editable
    util::Value editParam;
    std::optional<tk::COLORREF> textColor;
    std::optional<tk::COLORREF> backColor;
};

// A field shown as its value's text: the usual first five items of a description.
inline GridField makeField(std::string_view name, int kind, int width, std::string caption, int align) {
    GridField f;
    f.name = util::Symbol(name);
    f.kind = kind;
    f.width = width;
    f.caption = std::move(caption);
    f.align = align;
    return f;
}

// A column to show: the field's number (1-based, into the field list) and width.
struct ColumnSpec {
    int field = 0;
    int width = 0;
};

// A column on the grid. Edges are measured from column 1's left edge; a
// pixel x belongs to the column when left <= x < right.
struct GridColumn {
    int field = 0;
    std::string caption;
    int width = 0;
    int left = 0;
    int right = 0;
    int align = 0;
    std::optional<tk::COLORREF> textColor;  // none: the row's colour
    std::optional<tk::COLORREF> backColor;
};

}  // namespace zaro::grid
