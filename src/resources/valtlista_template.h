// The dialog template "VALTLISTA": the value list dialog, one custom
// control that becomes its grid. The dialog is sized and placed in pixels
// once its rows are known, so these sizes hold only until then.
#pragma once

#include "toolkit/dialog_template.h"

namespace zaro::resources {

constexpr int kValtListaGrid = 100;

const tk::DialogTemplate& valtListaTemplate();

}  // namespace zaro::resources
