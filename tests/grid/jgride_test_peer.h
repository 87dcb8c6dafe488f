// Read access to the state of a JGride that only tests look at: the screen
// window, the cache, the scroll offsets, the colours, the drag and the edit
// state. Owners see none of it.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "grid/jgride.h"

namespace zaro::grid {

// A thin wrapper that holds a reference to a JGride and forwards each call to the accessor of the
// same name. It stores no state of its own, so every read returns the grid's state at the time of
// the call, not at the time the peer was built.
class JGrideTestPeer {
public:
    // The grid is held by reference, so the peer must not outlive the grid it was built on.
    explicit JGrideTestPeer(JGride& grid) : g_(grid) {}

    edit::MdPropSle* textEditor() const { return g_.textEditor(); }
    edit::MdPropCb* listEditor() const { return g_.listEditor(); }
    int tipoEditor() const { return g_.tipoEditor(); }
    int colEdicion() const { return g_.colEdicion(); }
    std::int64_t recEdicion() const { return g_.recEdicion(); }
    int filaEdicion() const { return g_.filaEdicion(); }
    bool siSaltaFoco() const { return g_.siSaltaFoco(); }

    util::Symbol nombreGrid() const { return g_.nombreGrid(); }
    const std::vector<GridField>& aDefCampos() const { return g_.aDefCampos(); }
    const std::vector<GridColumn>& columns() const { return g_.columns(); }
    int numCols() const { return g_.numCols(); }
    int anchoTotal() const { return g_.anchoTotal(); }
    int colOcultas() const { return g_.colOcultas(); }
    int desplazaX() const { return g_.desplazaX(); }
    int extraX() const { return g_.extraX(); }
    bool siMasDerecha() const { return g_.siMasDerecha(); }
    bool siMasIzquierda() const { return g_.siMasIzquierda(); }
    tk::COLORREF colorTexto() const { return g_.colorTexto(); }
    tk::COLORREF colorFondo() const { return g_.colorFondo(); }
    tk::COLORREF colorTextoCa() const { return g_.colorTextoCa(); }
    tk::COLORREF colorFondoCa() const { return g_.colorFondoCa(); }
    tk::COLORREF colorLineas() const { return g_.colorLineas(); }
    tk::COLORREF colorTextoH() const { return g_.colorTextoH(); }
    tk::COLORREF colorFondoH() const { return g_.colorFondoH(); }
    tk::COLORREF colorRecuadroH() const { return g_.colorRecuadroH(); }
    // Sets the header text, background and frame colours together. The paint tests give text and
    // background the same value to switch the header into push-button style.
    void setHeaderColors(tk::COLORREF text, tk::COLORREF background, tk::COLORREF frame) {
        g_.setHeaderColors(text, background, frame);
    }
    const tk::FontHandle& font() const { return g_.font(); }
    bool siPintar() const { return g_.siPintar(); }
    bool siConFoco() const { return g_.siConFoco(); }
    int filaActual() const { return g_.filaActual(); }
    // Writes the current row with no check. The paint tests rely on the next paint clamping an
    // out-of-range value back into the page, for example 11 becoming 9 when only nine records
    // exist.
    void setFilaActual(int row) { g_.setFilaActual(row); }
    int columnaActiva() const { return g_.columnaActiva(); }
    int filasVista() const { return g_.filasVista(); }
    int filasLeidas() const { return g_.filasLeidas(); }
    bool siPrincipio() const { return g_.siPrincipio(); }
    bool siFinal() const { return g_.siFinal(); }
    bool siLeyendo() const { return g_.siLeyendo(); }
    std::int64_t recVista(int row) const { return g_.recVista(row); }
    int ranuraVista(int row) const { return g_.ranuraVista(row); }
    const SlotCache& cache() const { return g_.cache(); }
    std::int64_t ultimaCuenta() const { return g_.ultimaCuenta(); }
    int ultimaTecla() const { return g_.ultimaTecla(); }
    bool siCaptura() const { return g_.siCaptura(); }
    int colRaton() const { return g_.colRaton(); }
    int modoArrastre() const { return g_.modoArrastre(); }
    int xArrastre() const { return g_.xArrastre(); }
    const std::optional<std::vector<JGride::DebugRecord>>& aDepuracion() const { return g_.aDepuracion(); }

private:
    // A reference member deletes copy assignment, so a peer is copied only by construction. That
    // is how the peer() helpers below return it.
    JGride& g_;
};

// These overloads let tests name the grid as they hold it: as a reference, a raw pointer or a
// unique_ptr. The pointer forms dereference at once, so the grid must already exist.
inline JGrideTestPeer peer(JGride& grid) { return JGrideTestPeer(grid); }
inline JGrideTestPeer peer(JGride* grid) { return JGrideTestPeer(*grid); }
// G is any type whose unique_ptr dereferences to something bindable to JGride&, such as JGride
// itself or a class derived from it.
template <class G>
JGrideTestPeer peer(const std::unique_ptr<G>& grid) {
    return JGrideTestPeer(*grid);
}

}  // namespace zaro::grid
