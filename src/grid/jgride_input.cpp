// JGride: keys, wheel, scroll bar, mouse, header drags and focus.
#include <algorithm>
#include <utility>

#include "toolkit/toolkit.h"
#include "grid/jgride.h"
#include "grid/vt_dark_color.h"

namespace zaro::grid {
namespace {
constexpr int kThumbScale = 32000;
constexpr int kEdgeZone = 4;
constexpr int kMinColumnWidth = 16;
}  // namespace

void JGride::takeFocus() {
    if (!control_.hasFocus()) control_.setFocus();
}

bool JGride::keyHeld(int virtualKey) const { return tk::toolkit().isKeyDown(virtualKey); }

std::optional<std::int64_t> JGride::onMessage(const tk::Message& m) {
    switch (m.msg) {
    case tk::WM_ERASEBKGND: return 1;
    case tk::WM_CHAR:
        ultimaTecla_ = static_cast<int>(m.wParam);
        if (m.wParam > 31 && m.wParam < 256) {
            if (siEditable_)
                startEdit();
            else
                owner_.gridTeclaPulsada(nombreGrid_, static_cast<int>(m.wParam));
        }
        return 1;
    case kMsgFinEdicion: onFinEdicion(m); return 1;
    case tk::WM_MOUSEWHEEL: {
        const auto delta = static_cast<std::int16_t>((m.wParam >> 16) & 0xFFFF);
        const bool ctrl = (m.wParam & tk::MK_CONTROL) != 0;
        if (delta > 0)
            vScroll(ctrl ? tk::SB_PAGEUP : tk::SB_LINEUP, 0);
        else
            vScroll(ctrl ? tk::SB_PAGEDOWN : tk::SB_LINEDOWN, 0);
        return 1;
    }
    case tk::WM_VSCROLL: {
        const int code = static_cast<int>(m.wParam & 0xFFFF);
        if (code == tk::SB_THUMBTRACK) return 1;
        if (code == tk::SB_LINEUP || code == tk::SB_LINEDOWN)
            vScroll(code, 1);
        else if (code == tk::SB_THUMBPOSITION)
            vScroll(code, static_cast<int>((m.wParam >> 16) & 0xFFFF));
        else
            vScroll(code, 0);
        return 1;
    }
    case tk::WM_KEYDOWN: return onKeyDown(static_cast<int>(m.wParam));
    case tk::WM_GETDLGCODE: return tk::DLGC_WANTALLKEYS;
    default: return std::nullopt;
    }
}

void JGride::onFinEdicion(const tk::Message& m) {
    // Any short may arrive; the numbers that name no move do nothing.
    dirEdicion_ = static_cast<EditDirection>(static_cast<std::int16_t>(m.lParam));
    if (siEditando_) stopEdit(m.wParam > 0);
    switch (dirEdicion_) {
    case EditDirection::kUp: vScroll(tk::SB_LINEUP, 0); break;
    case EditDirection::kDown: vScroll(tk::SB_LINEDOWN, 0); break;
    case EditDirection::kNextCell: veteSiguiente(); break;
    case EditDirection::kPreviousCell:
        if (columnaActiva_ > 1) {
            --columnaActiva_;
            refresh(RefreshKind::kFollowSource);
        }
        break;
    case EditDirection::kToField: veteAlCampo(camposAlto_); break;
    case EditDirection::kDownToField: veteAbajoCampo(camposAlto_); break;
    case EditDirection::kNone: break;
    default: break;
    }
}

std::optional<std::int64_t> JGride::onKeyDown(int key) {
    if (key == tk::VK_TAB) key = keyHeld(tk::VK_SHIFT) ? tk::VK_LEFT : tk::VK_RIGHT;
    switch (key) {
    case tk::VK_UP: vScroll(tk::SB_LINEUP, 0); return 1;
    case tk::VK_DOWN: vScroll(tk::SB_LINEDOWN, 0); return 1;
    case tk::VK_LEFT:
        if (columnaActiva_ > 1) {
            --columnaActiva_;
            if (colOcultas_ < columnaActiva_) {
                updateRow(0);
            } else {
                escondeColHasta(columnaActiva_ - 1);
                invalidateAll();
            }
        }
        return 1;
    case tk::VK_RIGHT:
        if (columnaActiva_ < numCols()) {
            ++columnaActiva_;
            if (anchoHasta(columnaActiva_) - desplazaX_ > controlWidth() - vScrollWidth() - 2) {
                escondeColHasta(colOcultas_ + 1);
                invalidateAll();
            } else {
                updateRow(0);
            }
        }
        return 1;
    case tk::VK_PRIOR:
    case tk::VK_HOME:
        if (keyHeld(tk::VK_CONTROL))
            movePtr(PointerMove::kFirst);
        else
            vScroll(tk::SB_PAGEUP, 0);
        return 1;
    case tk::VK_NEXT:
    case tk::VK_END:
        if (keyHeld(tk::VK_CONTROL))
            movePtr(PointerMove::kLast);
        else
            vScroll(tk::SB_PAGEDOWN, 0);
        return 1;
    case tk::VK_RETURN:
        if (siEditable_) {
            ultimaTecla_ = tk::VK_RETURN;
            startEdit();
        } else {
            owner_.gridTeclaControl(nombreGrid_, tk::VK_RETURN);
        }
        return 1;
    case tk::VK_ESCAPE: owner_.gridTeclaControl(nombreGrid_, tk::VK_ESCAPE); return 1;
    default:
        if (std::find(aTeclasControl_.begin(), aTeclasControl_.end(), key) != aTeclasControl_.end()) {
            owner_.gridTeclaControl(nombreGrid_, key);
            return 1;
        }
        return std::nullopt;
    }
}

void JGride::vScroll(int code, int n) {
    takeFocus();
    util::DataSource* src = servidor_;
    if (filasVista_ == 0 || !src) {
        invalidateAll();
        return;
    }
    const int old = filaActual_;
    bool redraw = false;
    switch (code) {
    case tk::SB_THUMBPOSITION: {
        std::int64_t key = n;
        if (ultimaCuenta_ <= kThumbScale) {
            if (key < 1) key = 1;
        } else if (key > 1) {
            // MulDiv: the nearest key to the thumb's share of the count.
            key = key == kThumbScale ? ultimaCuenta_ : (key * ultimaCuenta_ + kThumbScale / 2) / kThumbScale;
        }
        if (src->orderKeyGoto(key)) {
            if (src->deleted()) src->skip(1);
            refresh(RefreshKind::kFollowSource);
        }
        break;
    }
    case tk::SB_PAGEUP:
        if (!siPrincipio_) {
            src->goTo(aRecVista_[1]);
            src->skip(-rowCount_);
            if (readPage(src->recNo(), 0)) {
                redraw = true;
                if (filaActual_ > filasVista_) filaActual_ = filasVista_;
            }
        }
        if (siPrincipio_ && filaActual_ > 1) {
            filaActual_ = 1;
            updateRow(old);
            updateRow(1);
        }
        break;
    case tk::SB_PAGEDOWN:
        if (!siFinal_) {
            src->goTo(aRecVista_[1]);
            src->skip(rowCount_);
            if (src->eof()) src->goBottom();
            if (readPage(src->recNo(), 0)) {
                redraw = true;
                if (filaActual_ > filasVista_) filaActual_ = filasVista_;
            }
        }
        if (siFinal_ && filaActual_ < filasVista_) {
            filaActual_ = filasVista_;
            updateRow(old);
            updateRow(filaActual_);
        }
        break;
    case tk::SB_LINEUP:
        if (n == 0 && filaActual_ >= 2) {
            --filaActual_;
            updateRow(old);
            updateRow(filaActual_);
        } else if (!siPrincipio_) {
            src->goTo(aRecVista_[1]);
            src->skip(-1);
            readPage(src->recNo(), 0);
            redraw = true;
            if (n > 0 && old <= filasLeidas_) filaActual_ = old;
        } else if (n > 0 && old > 1) {
            filaActual_ = old - 1;
            redraw = true;
        }
        break;
    case tk::SB_LINEDOWN:
        if (n == 0 && filaActual_ < filasVista_) {
            ++filaActual_;
            updateRow(old);
            updateRow(filaActual_);
        } else if (!siFinal_ && n == 0 && shiftPageDown()) {
            redraw = true;
            filaActual_ = filasVista_;
        } else if (!siFinal_) {
            src->goTo(aRecVista_[1]);
            src->skip(1);
            redraw = readPage(src->recNo(), 0);
            if (redraw) filaActual_ = filasVista_;
            if (n > 0 && old <= filasLeidas_) filaActual_ = old;
        } else if (n > 0 && old < filasLeidas_) {
            filaActual_ = old + 1;
            redraw = true;
        }
        break;
    default: break;
    }
    if (redraw) invalidateAll();
}

void JGride::ajustaScroll(int row) {
    util::DataSource* src = servidor_;
    if (!siScroll_ || !src || !validRow(row)) return;
    if (src->recNo() != aRecVista_[row]) src->goTo(aRecVista_[row]);
    const std::int64_t count = src->orderKeyCount();
    const int m = static_cast<int>(std::min<std::int64_t>(count, kThumbScale));
    if (count != ultimaCuenta_) {
        ultimaCuenta_ = count;
        control_.setScrollRange(1, m);
    }
    std::int64_t pos;
    if (row == 1 && siPrincipio_)
        pos = 1;
    else if (siFinal_ && row == filasLeidas_)
        pos = m;
    else {
        pos = src->orderKeyNo();
        if (count > kThumbScale) pos = (pos * kThumbScale + count / 2) / count;
    }
    control_.setScrollPos(static_cast<int>(pos));
}

void JGride::movePtr(PointerMove n) {
    util::DataSource* src = servidor_;
    switch (n) {
    case PointerMove::kLineUp: vScroll(tk::SB_LINEUP, 0); break;
    case PointerMove::kLineDown: vScroll(tk::SB_LINEDOWN, 0); break;
    case PointerMove::kFirst:
        if (!src) return;
        src->goTop();
        updateRec(src->recNo());
        break;
    case PointerMove::kLast:
        if (!src) return;
        src->goBottom();
        updateRec(src->recNo());
        break;
    default: break;
    }
}

// The bottom strip's markers: scroll one column right or left.
void JGride::markers(tk::POINT at) {
    const int fromBottom = controlHeight() - at.y;
    if (fromBottom > 9) return;
    if (siMasDerecha_ && at.x > controlWidth() - vScrollWidth() - 21) {
        escondeColHasta(colOcultas_ + 1);
        invalidateAll();
    } else if (siMasIzquierda_ && at.x < 20) {
        escondeColHasta(colOcultas_ - 1);
        invalidateAll();
    }
}

void JGride::onMouseDown(int button, tk::POINT at, std::uint32_t keys) {
    releaseEndsDoubleClick_ = false;
    takeFocus();
    if (siEditando_) stopEdit(true);
    if (button != 1 && button != 2) return;
    if (at.y <= tamCabecera_) return;
    const int row = (at.y - tamCabecera_) / tamFila_ + 1;
    if (row <= 0 || row > filasLeidas_ || row > filasVista_) {
        markers(at);
        return;
    }
    const int oldColumn = columnaActiva_;
    for (int c = colOcultas_ + 1; c <= numCols(); ++c) {
        if (aCols_[c - 1].right - desplazaX_ > at.x) {
            columnaActiva_ = c;
            break;
        }
    }
    if (row != filaActual_ || columnaActiva_ != oldColumn) {
        updateRow(filaActual_);
        filaActual_ = row;
        updateRow(0);
    }
    if (button == 2 && servidor_ && servidor_->goTo(aRecVista_[row])) owner_.gridBotonDerecho(nombreGrid_);
}

void JGride::onDoubleClick(int button, tk::POINT at, std::uint32_t keys) {
    if (button != 1) return;
    takeFocus();
    if (at.y + 1 < tamCabecera_) {
        for (int c = 1; c <= numCols(); ++c) {
            const GridColumn& col = aCols_[c - 1];
            if (col.left - desplazaX_ <= at.x && at.x < col.right - desplazaX_) {
                const GridField* d = fieldOf(c);
                if (d && owner_.gridCambiaOrden(nombreGrid_, d->name).has_value()) refresh(RefreshKind::kAll);
                break;
            }
        }
        return;
    }
    const int row = (at.y - tamCabecera_) / tamFila_ + 1;
    if (row <= 0 || row > filasLeidas_ || row > filasVista_) {
        markers(at);
        return;
    }
    if (siColEditable()) {
        // Qt hands the release that ends the double click to the grid, not
        // to the editor the double click opens: that release stores nothing.
        // An editor opened by the mouse starts from the cell's value.
        releaseEndsDoubleClick_ = true;
        ultimaTecla_ = 0;
        startEdit();
    } else {
        // The owner reads the clicked row: the source stands on its record.
        if (servidor_) servidor_->goTo(aRecVista_[row]);
        owner_.gridDobleClick(nombreGrid_);
    }
}

int JGride::colResArea(int x) {
    for (int c = colOcultas_ + 1; c <= numCols(); ++c) {
        const int l = aCols_[c - 1].left - desplazaX_;
        const int r = aCols_[c - 1].right - desplazaX_;
        if (r - kEdgeZone <= x && x <= r + kEdgeZone) {
            if (!siTamColumnas_) return 0;
            modoArrastre_ = 1;
            return c;
        }
        if (l <= x && x <= r) {
            if (!siMovColumnas_) return 0;
            modoArrastre_ = 2;
            anchoArrastre_ = r - l;
            xAgarre_ = x - l;
            return c;
        }
    }
    return 0;
}

void JGride::onMouseMove(tk::POINT at, std::uint32_t keys) {
    if (keys & (tk::MK_LBUTTON | tk::MK_RBUTTON)) {
        mouseDrag(at, keys);
        return;
    }
    if (at.y < 0 || at.y > tamCabecera_ || at.x < 0) {
        if (siCaptura_) stopCapt();
        return;
    }
    colRaton_ = colResArea(at.x);
    if (colRaton_ != 0 && !siCaptura_) {
        control_.captureMouse();
        siCaptura_ = true;
    } else if (colRaton_ == 0 && siCaptura_) {
        stopCapt();
    }
}

void JGride::mouseDrag(tk::POINT at, std::uint32_t keys) {
    if (!siCaptura_ || !(keys & tk::MK_LBUTTON)) {
        xArrastre_ = 0;
        return;
    }
    if (at.x < 0 || at.x > controlWidth()) return;
    if (!dragCanvas_) {
        dragCanvas_ = control_.getCanvas();
        xArrastre_ = at.x;
        drawHLine();
    } else if (modoArrastre_ == 1) {
        const int w = resColWdt(at.x + desplazaX_);
        if (w > kMinColumnWidth - 1 && w <= controlWidth() && at.x != xArrastre_) {
            drawHLine();
            xArrastre_ = at.x;
            drawHLine();
        }
    } else if (at.x != xArrastre_) {
        drawHLine();
        xArrastre_ = at.x;
        drawHLine();
    }
}

int JGride::resColWdt(int x) const {
    if (colRaton_ < 1 || colRaton_ > numCols()) return 0;
    return x - aCols_[colRaton_ - 1].left;
}

void JGride::onMouseUp(int button, tk::POINT at, std::uint32_t keys) {
    if (button != 1) return;
    const bool endsDoubleClick = std::exchange(releaseEndsDoubleClick_, false);
    if (siEditando_ && !endsDoubleClick) stopEdit(true);
    if (siCaptura_) {
        bool changed = false;
        if (colRaton_ > 0 && colRaton_ <= numCols()) {
            if (modoArrastre_ == 1) {
                GridColumn& col = aCols_[colRaton_ - 1];
                const int w = resColWdt(xArrastre_ + desplazaX_);
                if (w >= kMinColumnWidth && w != col.width) {
                    anchoTotal_ += w - col.width;
                    col.width = w;
                    col.right = col.left + w;
                    for (int c = colRaton_ + 1; c <= numCols(); ++c) {
                        aCols_[c - 1].left = aCols_[c - 2].right;
                        aCols_[c - 1].right = aCols_[c - 1].left + aCols_[c - 1].width;
                    }
                    changed = true;
                }
            } else {
                changed = mueveColumna();
            }
        }
        stopCapt();
        if (changed) {
            owner_.pantallaRehacerAncho();
            invalidateAll();
        }
    }
    xArrastre_ = 0;
}

bool JGride::mueveColumna() {
    if (xArrastre_ == 0) return false;
    const int d = xArrastre_ - xAgarre_;
    int target = numCols() + 1;
    for (int i = colOcultas_ + 1; i <= numCols(); ++i) {
        if (aCols_[i - 1].left - desplazaX_ > d) {
            target = i;
            break;
        }
    }
    return mueveAColumna(target);
}

void JGride::stopCapt() {
    if (siCaptura_) {
        control_.releaseMouse();
        siCaptura_ = false;
    }
    if (dragCanvas_) {
        drawHLine();
        dragCanvas_.reset();
    }
}

void JGride::onFocusChange(bool gained) {
    if (gained) {
        siConFoco_ = true;
        return;
    }
    siConFoco_ = false;
    if (siEditando_) {
        if (siSaltaFoco_)
            siSaltaFoco_ = false;
        else
            stopEdit(true);
    }
    if (siCaptura_) stopCapt();
}

JGride& JGride::veteSiguiente() {
    if (columnaActiva_ < numCols()) {
        ++columnaActiva_;
        refresh(RefreshKind::kFollowSource);
    } else {
        columnaActiva_ = 1;
        vScroll(tk::SB_LINEDOWN, 0);
    }
    return *this;
}

std::optional<util::Symbol> JGride::miraSiguienteCampo() const {
    if (columnaActiva_ + 1 > numCols()) return std::nullopt;
    const GridField* d = fieldOf(columnaActiva_ + 1);
    return d ? std::optional<util::Symbol>(d->name) : std::nullopt;
}

int JGride::miraColCampo(util::Symbol field) const {
    for (int c = 1; c <= numCols(); ++c) {
        const GridField* d = fieldOf(c);
        if (d && d->name == field) return c;
    }
    return 0;
}

JGride& JGride::veteAlCampo(util::Symbol field) {
    if (const int c = miraColCampo(field); c > 0) {
        dirEdicion_ = EditDirection::kNone;
        columnaActiva_ = c;
        refresh(RefreshKind::kFollowSource);
    }
    return *this;
}

JGride& JGride::veteAbajoCampo(util::Symbol field) {
    if (const int c = miraColCampo(field); c > 0) {
        columnaActiva_ = c;
        vScroll(tk::SB_LINEDOWN, 0);
    }
    return *this;
}

JGride& JGride::dirEdicionSaltaA(util::Symbol field, bool down) {
    dirEdicion_ = down ? EditDirection::kDownToField : EditDirection::kToField;
    camposAlto_ = field;
    return *this;
}

}  // namespace zaro::grid
