#include "resources/valtlista_template.h"

namespace zaro::resources {

const tk::DialogTemplate& valtListaTemplate() {
    static const tk::DialogTemplate t = [] {
        tk::DialogTemplate d;
        d.name = "VALTLISTA";
        d.caption = "Dialog Caption";
        d.x = 9;
        d.y = 20;
        d.width = 263;
        d.height = 132;
        d.font = tk::FontSpec{"MS Sans Serif", 8};
        d.controls.push_back(tk::ControlTemplate{kValtListaGrid, tk::ControlKind::Custom, "QOB", "", 59, 48, 160, 86,
                                                 tk::WS_VISIBLE | tk::WS_TABSTOP});
        return d;
    }();
    return t;
}

}  // namespace zaro::resources
