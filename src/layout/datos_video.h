// DatosVideo: the screen metrics, and the window and grid layouts kept per
// window in the shared layout table "video". Records are keyed by the window
// sequence in force (three-character parts pushed and popped by the windows);
// they are read once at creation and written back whole by grabar().
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "toolkit/dialog.h"
#include "dbf/db_server.h"
#include "layout/window_position.h"

namespace zaro::layout {

// Screen facts in pixels, read from the toolkit when the store is made.
struct ScreenMetrics {
    int maxX = 0;       // SM_CXSCREEN
    int maxY = 0;       // SM_CYSCREEN
    int bordeX = 0;     // SM_CXDLGFRAME
    int bordeY = 0;     // SM_CYDLGFRAME
    int maxClX = 0;     // SM_CXFULLSCREEN
    int maxClY = 0;     // SM_CYFULLSCREEN
    int vScrollX = 0;   // SM_CXVSCROLL
    int vScrollY = 0;   // SM_CYVSCROLL
    int cabeceraY = 0;  // SM_CYCAPTION
    int cabeceraX = 0;  // SM_CXSIZE
    static ScreenMetrics fromToolkit();
};

// One window's layout.
struct LayoutRecord {
    std::string secuencia;
    int x = 0;
    int y = 0;
    int numRegs = 0;     // rows shown by the window's grid; 0 for a plain window
    std::string campos;  // the column list; empty for a plain window
    friend bool operator==(const LayoutRecord&, const LayoutRecord&) = default;
};

// What the store reads of a grid: its columns in display order with their
// widths in pixels, the rows it shows and the width of ten characters.
struct GridLayout {
    std::vector<std::pair<std::string, int>> columns;
    int rowCount = 0;
    int tam10x = 0;
};

// A grid as the store sees it; the grid control answers it, so that the
// store needs nothing of the grid's own library.
class LayoutGrid {
public:
    virtual ~LayoutGrid() = default;
    // Its columns (field name and width), rows shown and ten-character width now.
    virtual GridLayout gridLayout() const = 0;
};

// The column list text: one "NAME·whole.remainder" line (CR LF ended) per
// column, whole and remainder of (pixels × 10) ÷ tam10x. A tam10x of 0 or less
// gives "0.0", a width that listaCampos skips.
std::string columnListText(const GridLayout& grid);

// The layout table's structure.
const dbf::Structure& videoStructure();

class DatosVideo {
public:
    // Loads the table `file` + ".dbf" (trailing blanks of the name dropped),
    // or creates it empty when it is missing. A table that cannot be read
    // leaves the store empty and its error in lastError().
    explicit DatosVideo(const std::filesystem::path& file);

    const ScreenMetrics& metrics() const { return metrics_; }

    // Records the window's left and top, rows and column list under the
    // current sequence, adding a record when it has none.
    void agrega(const tk::Dialog& window, int rows, std::string columns);
    void agregaVentana(const tk::Dialog& window);
    void agregaGrid(const tk::Dialog& window, const GridLayout& grid);
    void agregaGrid(const tk::Dialog& window, const LayoutGrid& grid) { agregaGrid(window, grid.gridLayout()); }
    // 1-based position of the current sequence's record; 0 when absent.
    int buscaSecuencia() const;
    // Replaces the table with one of the records when anything was
    // recorded; the old table stays whole until the new one is on the disk.
    // False when the table could not be written (see lastError()), and,
    // without writing, when it could not be read at creation: its records
    // would be lost.
    [[nodiscard]] bool grabar();
    // Appends a part padded on the left with "0" to three characters (a
    // longer part keeps its last three).
    void pushSecuencia(std::string_view part);
    DatosVideo& popSecuencia();
    // Moves the window to its recorded left and top, size kept.
    void situaOrigen(tk::Dialog& window);
    // Places the window at its recorded left and top, else centred in the
    // full-screen client area, with the given size.
    void colocaWindow(tk::Dialog& window, int width, int height);
    // Centres the window over its owner (the full-screen client area when
    // there is none), kept inside the client area.
    void centraWindow(tk::Dialog& window, const tk::Dialog* owner, int width, int height);
    // (field name, width text) of the recorded columns of the current sequence.
    std::vector<std::pair<std::string, std::string>> listaCampos() const;
    int numRegs(int defaultRows) const;
    // Empties the store and the table.
    DatosVideo& zap();

    const std::string& secuencia() const { return secuencia_; }
    const std::vector<LayoutRecord>& registros() const { return records_; }
    bool siModificado() const { return modified_; }
    const std::filesystem::path& fileName() const { return fileName_; }
    const dbf::DbError& lastError() const { return error_; }

private:
    void load();
    // Finishes a save that was ready when its process ended, or removes the
    // files of one that was not. False (lastError()) when it cannot.
    bool recover();
    // A recorded position moved so that the window fits on the screen.
    WindowRect onScreen(const LayoutRecord& record, int width, int height) const;
    bool fail(const dbf::DbError& error);

    ScreenMetrics metrics_;
    std::vector<LayoutRecord> records_;
    std::filesystem::path fileName_;
    bool modified_ = false;
    bool unreadable_ = false;  // the table exists but could not be loaded
    std::string secuencia_;
    dbf::DbError error_;
};

// Puts the mouse pointer at (x, y) from the centre of the full-screen client area.
bool centraCursor(const DatosVideo& video, int x, int y);

// VIDEO: the process's layout store, kept by the start routine; null before.
DatosVideo* video();
void setVideo(std::unique_ptr<DatosVideo> store);
// centraCursor with VIDEO's metrics; false when there is no store yet.
bool centraCursor(int x, int y);

}  // namespace zaro::layout
