// JGride: painting the header, the rows and the bottom strip, and the XOR
// feedback of header drags.
#include "grid/cell_text.h"
#include "grid/jgride.h"

namespace zaro::grid {
namespace {
constexpr std::uint32_t kCellText = tk::ETO_CLIPPED | tk::ETO_OPAQUE;
constexpr int kStripHeight = 8;
constexpr int kMarkerWidth = 20;

// Sends a colour to the canvas only when it differs from what it has.
struct ColorState {
    tk::Canvas& canvas;
    tk::COLORREF text;
    tk::COLORREF back;
    void set(tk::COLORREF t, tk::COLORREF b) {
        if (t != text) canvas.setTextColor(text = t);
        if (b != back) canvas.setBkColor(back = b);
    }
};
}  // namespace

void JGride::onPaint(tk::Canvas& canvas, const tk::RECT& paintRect) {
    if (!siPintar_) return;
    siPintar_ = false;  // a nested paint request draws nothing
    // Painting is allowed again however this paint ends, an owner's
    // callback throwing included.
    struct Reallow {
        bool& flag;
        ~Reallow() { flag = true; }
    } reallow{siPintar_};
    const tk::RECT client = control_.clientRect();
    const tk::Brush background{colorFondo_};
    const int width = client.right - client.left;
    if (tamCabecera_ > 0 && paintRect.top < tamCabecera_) paintHdr(canvas, paintRect, background, width);
    tk::RECT rowRect{client.left, tamCabecera_, client.right, tamCabecera_};
    if (rowCount_ > 0) {
        const tk::Pen lines{tk::PS_SOLID, 0, colorLineas_};
        const tk::Brush frame{colorFondo_};
        if (filasLeidas_ < filaActual_)
            filaActual_ = filasLeidas_;
        else if (filaActual_ <= 0)
            filaActual_ = filasLeidas_ > 0 ? 1 : 0;
        for (int i = 1; i <= rowCount_; ++i) {
            rowRect.bottom = rowRect.top + tamFila_;
            if (rowRect.intersects(paintRect)) paintRow(canvas, i, rowRect, paintRect, background, width, frame, lines);
            rowRect.top = rowRect.bottom;
        }
    }
    // The band between the last whole row and the bottom strip.
    const tk::RECT band{0, rowRect.top, width, client.bottom - kStripHeight};
    if (band.intersects(paintRect)) canvas.fillRect(band, background);
    hScroll(canvas, background);
    siLeyendo_ = false;
}

void JGride::paintHdr(tk::Canvas& canvas, const tk::RECT& paintRect, const tk::Brush& background, int width) {
    canvas.selectFont(font_);
    int lastRight = 0;
    if (colorTextoH_ == colorFondoH_) {
        canvas.setTextColor(canvas.sysColor(tk::COLOR_BTNTEXT));
        canvas.setBkColor(canvas.sysColor(tk::COLOR_BTNFACE));
        canvas.setBkMode(tk::OPAQUE);
        for (int c = colOcultas_ + 1; c <= numCols(); ++c) {
            const GridColumn& col = aCols_[c - 1];
            const tk::RECT cell{col.left - desplazaX_, 0, col.right - desplazaX_, tamCabecera_};
            lastRight = cell.right;
            if (!cell.intersects(paintRect)) continue;
            canvas.drawFrameControl(cell, tk::DFC_BUTTON, tk::DFCS_BUTTONPUSH);
            canvas.drawText(col.caption, tk::RECT{cell.left + 4, cell.top + 2, cell.right - 4, cell.bottom - 2},
                            tk::DT_CENTER);
        }
    } else {
        canvas.setTextColor(colorTextoH_);
        canvas.setBkColor(colorFondoH_);
        canvas.setBkMode(tk::OPAQUE);
        const tk::Brush frameBrush{colorRecuadroH_};
        const tk::Brush linesBrush{colorLineas_};
        for (int c = colOcultas_ + 1; c <= numCols(); ++c) {
            const GridColumn& col = aCols_[c - 1];
            tk::RECT cell{col.left - desplazaX_, 0, col.right - desplazaX_, tamCabecera_};
            lastRight = cell.right;
            if (cell.intersects(paintRect)) {
                canvas.setTextAlign(tk::TA_CENTER);
                canvas.extTextOut((cell.left + cell.right) / 2, 2, kCellText, &cell, col.caption);
            }
            cell.left -= 1;
            if (cell.intersects(paintRect)) {
                canvas.frameRect(cell, linesBrush);
                canvas.frameRect(tk::RECT{cell.left + 1, cell.top + 1, cell.right - 1, cell.bottom - 1}, frameBrush);
            }
        }
    }
    const tk::RECT rest{lastRight, 0, width, tamCabecera_};
    if (lastRight < width && rest.intersects(paintRect)) canvas.fillRect(rest, background);
}

void JGride::paintRow(tk::Canvas& canvas, int row, const tk::RECT& rowRect, const tk::RECT& paintRect,
                      const tk::Brush& background, int width, const tk::Brush& frame, const tk::Pen& lines) {
    util::DataSource* src = servidor_;
    tk::COLORREF text = colorTexto_;
    tk::COLORREF back = colorFondo_;
    const bool current = row == filaActual_;
    const bool hasRecord = row <= filasLeidas_;
    if (current && hasRecord) {
        ajustaScroll(row);
        if (src) src->goTo(aRecVista_[row]);
        if (siLineaCompleta_) {
            text = colorTextoCa_;
            back = colorFondoCa_;
        }
    }
    if (siPreguntaColor_ && hasRecord && src) {
        const std::int64_t saved = src->recNo();
        src->goTo(aRecVista_[row]);
        const RowColors answer = owner_.gridPreguntaColor(nombreGrid_, current);
        if (answer.text >= 0) text = static_cast<tk::COLORREF>(answer.text);
        if (answer.background >= 0) back = static_cast<tk::COLORREF>(answer.background);
        src->goTo(saved);
    }
    canvas.setTextColor(text);
    canvas.setBkColor(back);
    canvas.selectFont(font_);
    ColorState colors{canvas, text, back};
    int lastRight = 0;
    for (int c = colOcultas_ + 1; c <= numCols(); ++c) {
        const GridColumn& col = aCols_[c - 1];
        if (current && c == columnaActiva_)
            colors.set(colorTextoCa_, colorFondoCa_);
        else
            colors.set(col.textColor.value_or(text), col.backColor.value_or(back));
        const tk::RECT cell{col.left - desplazaX_, rowRect.top, col.right - desplazaX_, rowRect.bottom};
        lastRight = cell.right;
        if (!cell.intersects(paintRect)) continue;
        const util::Value& value = cellRef(row, c);
        if (col.align == kAlignCheckBox) {
            canvas.extTextOut(cell.left + 5, cell.top + 2, kCellText, &cell, "");
            if (value.isLogical()) {
                const int size = tamFila_ - 6;
                const int half = size / 2;
                const int x0 = cell.left + (cell.right - cell.left) / 2 - half;
                const int y0 = cell.top + (cell.bottom - cell.top) / 2 - half;
                const int x1 = x0 + size;
                const int y1 = y0 + size;
                canvas.roundRect(x0, y0, x1, y1, half, half);
                if (value.logical()) {
                    const int cross[6][4] = {
                        {x0 + 3, y0 + 3, x1 - 3, y1 - 3}, {x0 + 4, y0 + 3, x1 - 3, y1 - 4},
                        {x0 + 3, y0 + 4, x1 - 4, y1 - 3}, {x0 + 3, y1 - 4, x1 - 3, y0 + 2},
                        {x0 + 3, y1 - 5, x1 - 4, y0 + 2}, {x0 + 4, y1 - 4, x1 - 3, y0 + 3},
                    };
                    for (const auto& l : cross) {
                        canvas.moveTo(l[0], l[1]);
                        canvas.lineTo(l[2], l[3]);
                    }
                }
            }
        } else {
            int x = cell.left + 3;
            std::uint32_t align = tk::TA_LEFT;
            if (col.align == kAlignRight) {
                align = tk::TA_RIGHT;
                x = cell.right - 5;
            } else if (col.align == kAlignCenter) {
                align = tk::TA_CENTER;
                x = (cell.left + cell.right) / 2;
            }
            canvas.setTextAlign(align);
            if (value.isText())
                canvas.extTextOut(x, cell.top + 2, kCellText, &cell, value.text());
            else
                canvas.extTextOut(x, cell.top + 2, kCellText, &cell, cellText(value));
        }
        if (siImpLineasSep_) {
            const tk::Pen previous = canvas.selectPen(lines);
            canvas.moveTo(cell.left, cell.bottom - 1);
            canvas.lineTo(cell.right - 1, cell.bottom - 1);
            canvas.lineTo(cell.right - 1, cell.top - 1);
            canvas.selectPen(previous);
        }
        if (siMarcoCol_ && current && c == columnaActiva_)
            canvas.frameRect(tk::RECT{cell.left, cell.top, cell.right - 1, cell.bottom - 1}, frame);
    }
    const tk::RECT rest{lastRight, rowRect.top, width, rowRect.bottom};
    if (lastRight < width && rest.intersects(paintRect)) canvas.fillRect(rest, background);
}

void JGride::hScroll(tk::Canvas& canvas, const tk::Brush& background) {
    const int needed = anchoDesde(colOcultas_ + 1);
    const int w = controlWidth() - 2 - (siScroll_ ? vScrollWidth() : 0);
    const int h = controlHeight();
    siMasDerecha_ = w < needed;
    siMasIzquierda_ = colOcultas_ > 0 || extraX_ > 0;
    canvas.fillRect(tk::RECT{0, h - kStripHeight, w, h}, background);
    if (!siMasDerecha_ && !siMasIzquierda_) return;
    const tk::Brush marker{colorMarca_};
    if (siMasIzquierda_) canvas.fillRect(tk::RECT{0, h - kStripHeight, kMarkerWidth, h}, marker);
    if (siMasDerecha_) canvas.fillRect(tk::RECT{w - kMarkerWidth, h - kStripHeight, w, h}, marker);
}

bool JGride::getRowRect(int row, tk::RECT& rect) const {
    if (row <= 0 || row > rowCount_) return false;
    rect.left = 0;
    rect.right = anchoTotal_;
    rect.top = tamCabecera_ + (row - 1) * tamFila_;
    rect.bottom = rect.top + tamFila_;
    return true;
}

int JGride::getCellRect(int row, int column, tk::RECT& rect) const {
    if (column < 1 || column > numCols()) return 0;
    const GridColumn& col = aCols_[column - 1];
    rect.left = col.left - desplazaX_;
    rect.right = col.right - desplazaX_;
    rect.top = tamCabecera_ + (row - 1) * tamFila_;
    rect.bottom = rect.top + tamFila_;
    return col.right - col.left;
}

void JGride::drawHLine() {
    if (!dragCanvas_) return;
    tk::Canvas& dc = *dragCanvas_;
    if (modoArrastre_ == 2) {
        const int x = xArrastre_ - xAgarre_;
        const int w = anchoArrastre_;
        const int b = tamCabecera_ + tamFila_ * rowCount_;
        dc.patBlt(x, 0, 2, b, tk::PATINVERT);
        dc.patBlt(x + w, 0, 2, b, tk::PATINVERT);
        dc.patBlt(x, 0, w, 2, tk::PATINVERT);
        dc.patBlt(x, tamCabecera_, w, 2, tk::PATINVERT);
        dc.patBlt(x, b, w, 2, tk::PATINVERT);
    } else {
        dc.patBlt(xArrastre_ - 1, 0, 2, altoControl_, tk::PATINVERT);
    }
}

}  // namespace zaro::grid

