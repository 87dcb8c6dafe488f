// Fonts: a LOGFONT becomes a QFont, and a dialog font gives the dialog units.
#pragma once

#include <QFont>
#include <thread>

#include "toolkit/dialog_template.h"
#include "toolkit/font.h"

namespace zaro::tk::qt {

// Negative height: the character (em) height in pixels; positive: the cell
// height (ascent + descent); 0: the default size. A face that is not
// installed gives way to the first installed of its substitutes ("MS Sans
// Serif": a sans-serif of similar width), else to Qt's own choice.
QFont toQFont(const LogFont& logFont);
QFont toQFont(const FontHandle& font, const QFont& fallback);
// A template font at `dpi`: its point size becomes a character height of
// MulDiv(points, dpi, 72) pixels.
LogFont toLogFont(const FontSpec& font, int dpi);

// The dialog units of the dialog font `logFont` (its character height
// in pixels, as toLogFont gives it).
// When the face is installed they are measured as Windows does: the width is
// (advance of "A".."Z" "a".."z" / 26 + 1) / 2, the height the cell height
// (ascent + descent). When a substitute stands in (as for "MS Sans Serif" on
// Linux), the layout must not depend on which one: the units follow the
// metrics of MS Sans Serif, a width of 6/11 and a cell height of 13/11 of the
// character height (MulDiv rounding). At 96 dpi "MS Sans Serif" 8 has an
// 11-pixel character and gives 6 x 13.
DialogUnits dialogUnitsOf(const LogFont& logFont);

// Reads the font configuration (fontconfig's files, most of what a
// program's first font costs) on a thread of its own, so that it overlaps
// the application object's connection to the display. Made just before
// that object, once the environment is as the program leaves it (the
// thread reads it); wait() before the first font is matched. Waits when
// destroyed.
class FontConfigurationPreload {
public:
    FontConfigurationPreload();
    ~FontConfigurationPreload() { wait(); }
    FontConfigurationPreload(const FontConfigurationPreload&) = delete;
    FontConfigurationPreload& operator=(const FontConfigurationPreload&) = delete;

    void wait() {
        if (thread_.joinable()) thread_.join();
    }

private:
    std::thread thread_;
};

}  // namespace zaro::tk::qt
