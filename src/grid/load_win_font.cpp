#include "grid/load_win_font.h"

#include <memory>
#include <string>

namespace zaro::grid {

tk::FontHandle loadWinFont(std::string_view face, std::int32_t height, bool bold, bool italic, bool underline) {
    tk::LogFont lf;
    lf.height = height;
    lf.width = 0;
    lf.escapement = 0;
    lf.orientation = 0;
    lf.weight = bold ? tk::FW_BOLD : tk::FW_NORMAL;
    lf.italic = italic ? 255 : 0;
    lf.underline = underline ? 255 : 0;
    lf.strikeOut = 0;
    lf.faceName = std::string(face.substr(0, kMaxFaceLength));
    return std::make_shared<const tk::Font>(tk::Font{lf});
}

}  // namespace zaro::grid
