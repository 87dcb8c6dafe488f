// A field specification: how a table column's values are typed, sized and
// shown, as a masked edit takes it.
#pragma once

#include <string>

#include "util/value.h"

namespace zaro::edit {

struct FieldSpec {
    char type = 'C';          // value-type letter: C, N, D, L
    int length = 0;
    int decimals = 0;
    std::string picture;      // empty: the type's default picture
    bool nullable = false;    // an empty entry means no value (nil)
};

}  // namespace zaro::edit
