// JGride: a custom-drawn grid over a data source, with an optional header,
// rows of equal height, a cache of cell texts, keyboard and mouse navigation,
// column resizing and moving in the header, and owner callbacks.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "edit/md_prop_cb.h"
#include "edit/md_prop_sle.h"
#include "toolkit/control.h"
#include "toolkit/dialog.h"
#include "grid/grid_field.h"
#include "grid/grid_modes.h"
#include "grid/grid_owner.h"
#include "grid/indexed.h"
#include "grid/slot_cache.h"
#include "layout/datos_video.h"
#include "util/data_source.h"

namespace zaro::grid {

class JGride : public tk::CustomControlHandler, public layout::LayoutGrid {
public:
    // A page never holds more rows than this, whatever the control's height.
    static constexpr int kMaxPageRows = 255;
    // Private message a cell editor posts to its grid when it closes.
    static constexpr std::uint32_t kMsgFinEdicion = tk::WM_USER + 222;

    // Takes the control over (it becomes the control's handler) and starts
    // from the shared grid defaults. Painting stays off until setup() or
    // setupSize(). `name` is the first argument of every owner callback.
    // REQUIRES: a toolkit is installed (screen metrics, key state, pixels per inch).
    JGride(tk::CustomControl& control, GridOwner& owner, util::Symbol name);
    // The grid on a new child window of `window` numbered `id`, at `rect`
    // (client pixels); null when the window cannot make the child.
    static std::unique_ptr<JGride> create(tk::Dialog& window, int id, const tk::RECT& rect, GridOwner& owner,
                                          util::Symbol name);
    ~JGride() override;
    JGride(const JGride&) = delete;
    JGride& operator=(const JGride&) = delete;

    // --- Configuration ---------------------------------------------------
    // REQUIRES: every column names a field of `fields` (others are skipped).
    void setup(util::DataSource* source, std::vector<GridField> fields, const std::vector<ColumnSpec>& columns);
    JGride& siEditableAutomatico();
    tk::FontHandle assignFont(std::string_view face, int points, bool bold, bool italic);
    JGride& assignFixedFont();
    // Takes the control's height, computes the capacity and reads the first page.
    JGride& setupSize();

    void addColumn(std::string caption, int field, int width, int align, std::optional<tk::COLORREF> textColor,
                   std::optional<tk::COLORREF> backColor);
    void nuevaColumna(int field);
    void ponerColumnas(const std::vector<ColumnSpec>& columns);
    JGride& resetColumnas();
    void borraColumna(int field);
    // Moves the column picked in the header (colRaton) before the column at
    // `target`; numCols() + 1 means after the last. True when the order changed.
    bool mueveAColumna(int target);
    void escondeColHasta(int n);
    std::vector<std::pair<util::Symbol, int>> aColumnas() const;
    std::vector<int> aColumnasN() const;
    int anchoDesde(int n) const;
    int anchoHasta(int n) const;
    int anchura() const;
    int tam10X() const;
    int tamTxt(std::string_view text) const;
    // The layout store's view: aColumnas() with names as text, rowCount(), tam10X().
    layout::GridLayout gridLayout() const override;

    // Properties.
    void setTamCabecera(int height) { tamCabecera_ = std::max(0, height); }
    void setTamFila(int height) { tamFila_ = std::max(1, height); }
    int alturaCab() const { return tamCabecera_; }
    int alturaReg() const { return tamFila_; }
    int rowCount() const { return rowCount_; }
    void setColorTexto(tk::COLORREF c) { colorTexto_ = c; }
    void setColorFondo(tk::COLORREF c);
    void setColorTextoCa(tk::COLORREF c) { colorTextoCa_ = c; }
    void setColorFondoCa(tk::COLORREF c) { colorFondoCa_ = c; }
    void setColorLineas(tk::COLORREF c) { colorLineas_ = c; }
    void setSiLineaCompleta(bool on) { siLineaCompleta_ = on; }
    void setSiImpLineasSep(bool on) { siImpLineasSep_ = on; }
    void setSiMarcoCol(bool on) { siMarcoCol_ = on; }
    void setSiScroll(bool on) { siScroll_ = on; }
    void setSiMovColumnas(bool on) { siMovColumnas_ = on; }
    void setSiTamColumnas(bool on) { siTamColumnas_ = on; }
    void setSiPreguntaColor(bool on) { siPreguntaColor_ = on; }
    bool siEditable() const { return siEditable_; }
    void setSiEditable(bool on) { siEditable_ = on; }
    void setColumnaActiva(int column) { columnaActiva_ = column; }
    void setATeclasControl(std::vector<int> keys) { aTeclasControl_ = std::move(keys); }
    EditDirection dirEdicion() const { return dirEdicion_; }
    void setDirEdicion(EditDirection d) { dirEdicion_ = d; }
    bool siEditando() const { return siEditando_; }

    // --- Row buffer and data binding ---------------------------------------
    // Reads a page starting at record `first` (0: the source's current
    // record) and makes `select` current when it is on it. False when a page
    // is already waiting to be painted or painting is off.
    bool readPage(std::int64_t first, std::int64_t select);
    int bufferLeeDbf(int row);
    // The page one row further down, when it is full and the row after its
    // last exists: the rows already read move up with their cached texts and
    // only the new last row is read. False, with nothing changed, otherwise.
    bool shiftPageDown();
    util::Value bufferValor(int row, int column) const { return cellRef(row, column); }
    JGride& bufferReset();
    bool updateRec(std::int64_t record);
    JGride& refresh(RefreshKind mode = RefreshKind::kAll);
    JGride& actualiza(RefreshKind mode);
    JGride& refrescaCRow();
    bool updateRow(int row);
    std::int64_t getCurRec() const;

    // --- Painting ------------------------------------------------------------
    void onPaint(tk::Canvas& canvas, const tk::RECT& paintRect) override;
    bool getRowRect(int row, tk::RECT& rect) const;
    int getCellRect(int row, int column, tk::RECT& rect) const;
    int getCurrentCellRect(tk::RECT& rect) const { return getCellRect(filaActual_, columnaActiva_, rect); }
    void drawHLine();

    // --- Navigation, keyboard and mouse --------------------------------------
    std::optional<std::int64_t> onMessage(const tk::Message& message) override;
    void onMouseDown(int button, tk::POINT at, std::uint32_t keys) override;
    void onMouseUp(int button, tk::POINT at, std::uint32_t keys) override;
    void onDoubleClick(int button, tk::POINT at, std::uint32_t keys) override;
    void onMouseMove(tk::POINT at, std::uint32_t keys) override;
    void onFocusChange(bool gained) override;

    void vScroll(int code, int n);
    void ajustaScroll(int row);
    void movePtr(PointerMove n);
    int colResArea(int x);
    int resColWdt(int x) const;
    void stopCapt();
    bool mueveColumna();
    JGride& veteSiguiente();
    JGride& veteAlCampo(util::Symbol field);
    JGride& veteAbajoCampo(util::Symbol field);
    std::optional<util::Symbol> miraSiguienteCampo() const;
    int miraColCampo(util::Symbol field) const;
    JGride& dirEdicionSaltaA(util::Symbol field, bool down);

    // --- Cell editing (jgride_edit.cpp) ---------------------------------------
    // Opens the current cell's edit as its field's edit kind says: a text
    // editor, a drop-down list, a logical toggle or an owner method. A key
    // on a cell that may not be edited goes to the owner (or Enter moves
    // on). Throws std::invalid_argument for an owner's set-up error (a toggle
    // on a value that is not logical, a missing owner method, a malformed
    // list of choices or field specification).
    bool startEdit();
    // Closes the open edit; `keep` hands the editor's value to the owner.
    void stopEdit(bool keep);
    bool siColEditable() const;
    // Hands `value` for `field` of `record` to the owner's gridPonValor.
    void setColVal(std::int64_t record, util::Symbol field, const util::Value& value);

    // --- Debugging aids (jgride_debug.cpp) ------------------------------------
    // One record of DBG: the stack and value text, and the data given with it.
    struct DebugRecord {
        std::string text;
        util::Value data;
    };
    // XMCOLUMNAS: each column's caption and width in tenths of tam10X(), shown with XM.
    void xmColumnas() const;
    // DBG: appends {the call stack from the caller outwards and `value`, `data`}
    // to ADEPURACION. Nothing in the grid reads the records.
    void dbg(const util::Value& value, const util::Value& data = {});

protected:
    // --- State, read by the grid's own code, a subclass and the test peer -------
    friend class JGrideTestPeer;
    // ADEPURACION: none until the first dbg().
    const std::optional<std::vector<DebugRecord>>& aDepuracion() const { return aDepuracion_; }
    // The open editors; null when none is open.
    edit::MdPropSle* textEditor() const { return textEditor_.get(); }
    edit::MdPropCb* listEditor() const { return listEditor_.get(); }
    int tipoEditor() const { return tipoEditor_; }
    int colEdicion() const { return colEdicion_; }
    std::int64_t recEdicion() const { return recEdicion_; }
    int filaEdicion() const { return filaEdicion_; }
    bool siSaltaFoco() const { return siSaltaFoco_; }
    util::Symbol nombreGrid() const { return nombreGrid_; }
    util::DataSource* servidor() const { return servidor_; }
    const std::vector<GridField>& aDefCampos() const { return aDefCampos_; }
    const std::vector<GridColumn>& columns() const { return aCols_; }
    int numCols() const { return static_cast<int>(aCols_.size()); }
    int anchoTotal() const { return anchoTotal_; }
    int colOcultas() const { return colOcultas_; }
    int desplazaX() const { return desplazaX_; }
    int extraX() const { return extraX_; }
    bool siMasDerecha() const { return siMasDerecha_; }
    bool siMasIzquierda() const { return siMasIzquierda_; }
    tk::COLORREF colorTexto() const { return colorTexto_; }
    tk::COLORREF colorFondo() const { return colorFondo_; }
    tk::COLORREF colorTextoCa() const { return colorTextoCa_; }
    tk::COLORREF colorFondoCa() const { return colorFondoCa_; }
    tk::COLORREF colorLineas() const { return colorLineas_; }
    tk::COLORREF colorTextoH() const { return colorTextoH_; }
    tk::COLORREF colorFondoH() const { return colorFondoH_; }
    tk::COLORREF colorRecuadroH() const { return colorRecuadroH_; }
    void setHeaderColors(tk::COLORREF text, tk::COLORREF background, tk::COLORREF frame);
    const tk::FontHandle& font() const { return font_; }
    bool siPintar() const { return siPintar_; }
    bool siConFoco() const { return siConFoco_; }
    int filaActual() const { return filaActual_; }
    void setFilaActual(int row) { filaActual_ = row; }
    int columnaActiva() const { return columnaActiva_; }
    int filasVista() const { return filasVista_; }
    int filasLeidas() const { return filasLeidas_; }
    bool siPrincipio() const { return siPrincipio_; }
    bool siFinal() const { return siFinal_; }
    bool siLeyendo() const { return siLeyendo_; }
    std::int64_t recVista(int row) const { return validRow(row) ? aRecVista_[row] : 0; }
    int ranuraVista(int row) const { return validRow(row) ? aRanuraVista_[row] : 0; }
    const SlotCache& cache() const { return cache_; }
    std::int64_t ultimaCuenta() const { return ultimaCuenta_; }
    int ultimaTecla() const { return ultimaTecla_; }
    bool siCaptura() const { return siCaptura_; }
    int colRaton() const { return colRaton_; }
    int modoArrastre() const { return modoArrastre_; }
    int xArrastre() const { return xArrastre_; }

    static bool validRow(int row) { return row >= 1 && row <= kMaxPageRows; }
    int vScrollWidth() const;
    // The control's own width, border and scroll bar included: the width
    // rules subtract the scroll bar themselves.
    int controlWidth() const { return control_.rect().width(); }
    int controlHeight() const { return control_.clientRect().height(); }
    void takeFocus();
    void invalidateAll() { control_.invalidate(nullptr); }
    const GridField* fieldOf(int column) const;  // the description of a column's field
    // The cached content of a cell; empty text beyond the rows read.
    const util::Value& cellRef(int row, int column) const;
    bool keyHeld(int virtualKey) const;

    std::optional<std::int64_t> onKeyDown(int key);
    void onFinEdicion(const tk::Message& message);
    // After an edit wrote: the edited row read again at the edited record.
    void refrescaEdicion();
    void markers(tk::POINT at);
    void paintHdr(tk::Canvas& canvas, const tk::RECT& paintRect, const tk::Brush& background, int width);
    void paintRow(tk::Canvas& canvas, int row, const tk::RECT& rowRect, const tk::RECT& paintRect,
                  const tk::Brush& background, int width, const tk::Brush& frame, const tk::Pen& lines);
    void hScroll(tk::Canvas& canvas, const tk::Brush& background);
    void mouseDrag(tk::POINT at, std::uint32_t keys);

    tk::CustomControl& control_;
    GridOwner& owner_;

    util::DataSource* servidor_ = nullptr;
    IndexedVector<GridField> aDefCampos_;
    std::string picNumero_;
    util::Symbol nombreGrid_;
    IndexedVector<GridColumn> aCols_;
    int anchoTotal_ = 0;
    int tamCabecera_ = 0;
    int tamFila_ = 1;
    int altoControl_ = 0;
    int rowCount_ = 0;
    int colOcultas_ = 0;
    int desplazaX_ = 0;
    int extraX_ = 0;
    bool siMasDerecha_ = false;
    bool siMasIzquierda_ = false;

    tk::COLORREF colorTexto_ = 0, colorFondo_ = 0, colorTextoCa_ = 0, colorFondoCa_ = 0;
    tk::COLORREF colorLineas_ = 0, colorMarca_ = 0;
    tk::COLORREF colorTextoH_ = 0, colorFondoH_ = 0, colorRecuadroH_ = 0;
    tk::FontHandle font_;

    bool siLineaCompleta_ = false;
    bool siImpLineasSep_ = false;
    bool siMarcoCol_ = false;
    bool siScroll_ = true;
    bool siEditable_ = false;
    bool siMovColumnas_ = true;
    bool siTamColumnas_ = true;
    bool siPreguntaColor_ = false;
    std::vector<int> aTeclasControl_;
    bool siPintar_ = false;
    bool siConFoco_ = false;
    int filaActual_ = 0;
    int columnaActiva_ = 1;

    // The screen window: rows 1..255 (entry 0 unused).
    int filasVista_ = 0;
    int filasLeidas_ = 0;
    bool siPrincipio_ = false;
    bool siFinal_ = false;
    bool siLeyendo_ = false;
    IndexedArray<std::int64_t, kMaxPageRows + 2> aRecVista_{};
    IndexedArray<int, kMaxPageRows + 2> aRanuraVista_{};
    SlotCache cache_;
    std::int64_t ultimaCuenta_ = 0;

    // Keyboard and editing.
    int ultimaTecla_ = 0;
    EditDirection dirEdicion_ = EditDirection::kNone;
    util::Symbol camposAlto_;
    bool siEditando_ = false;
    bool siSaltaFoco_ = false;
    bool siParando_ = false;
    bool releaseEndsDoubleClick_ = false;  // the next left release is the end of a double click
    int tipoEditor_ = 0;  // 1 text editor, 2 list editor
    int colEdicion_ = 0;
    std::int64_t recEdicion_ = 0;
    int filaEdicion_ = 0;
    std::unique_ptr<edit::MdPropSle> textEditor_;
    std::unique_ptr<edit::MdPropCb> listEditor_;

    // Mouse and header drags.
    bool siCaptura_ = false;
    int xArrastre_ = 0;
    int colRaton_ = 0;
    int modoArrastre_ = 0;
    int anchoArrastre_ = 0;
    int xAgarre_ = 0;
    std::unique_ptr<tk::Canvas> dragCanvas_;

    std::optional<std::vector<DebugRecord>> aDepuracion_;
};

}  // namespace zaro::grid
