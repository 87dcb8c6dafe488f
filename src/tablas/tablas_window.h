// The table browser's window: every record of one open table in a grid,
// one column per field, edited in place through the cell editors, with keys
// to append, delete or recall, choose the order and the shown columns.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "dbf/db_server.h"
#include "grid/jgride.h"
#include "toolkit/dialog.h"

namespace zaro::tablas {

inline constexpr const char* kTitleSuffix = " - Tablas ZARO";
constexpr tk::COLORREF kDeletedBackground = tk::rgb(255, 200, 200);
constexpr int kTablasGrid = 100;

const tk::DialogTemplate& tablasTemplate();

class TablasWindow : public tk::DialogHandler, public grid::GridOwner {
public:
    // Shows every record of `server` (open; it must outlive the window).
    // Read-only: no cell opens an editor.
    TablasWindow(dbf::DbServer& server, bool readOnly);
    ~TablasWindow() override;
    TablasWindow(const TablasWindow&) = delete;
    TablasWindow& operator=(const TablasWindow&) = delete;

    tk::Dialog& window() { return *window_; }
    grid::JGride& grid() { return *grid_; }
    tk::CustomControl& gridControl() { return *control_; }
    std::string title() const;

    // Keys: Insert, Delete, F3, F4 and Esc.
    void appendRecord();
    void toggleDeleted();
    void chooseOrder();
    void chooseColumns();
    void close();

    // The grid's callbacks.
    bool gridTeclaControl(util::Symbol grid, int key) override;
    bool gridPonValor(util::Symbol grid, std::int64_t record, util::Symbol field, const util::Value& value) override;
    grid::RowColors gridPreguntaColor(util::Symbol grid, bool currentRow) override;
    util::Value columna(util::Symbol field) override;
    bool onClose() override;

private:
    std::vector<grid::GridField> fieldsOf() const;
    void showColumns(const std::vector<int>& fields);

    dbf::DbServer& server_;
    bool readOnly_;
    std::unique_ptr<tk::Dialog> window_;
    tk::CustomControl* control_ = nullptr;
    std::unique_ptr<grid::JGride> grid_;
    std::vector<grid::GridField> fields_;
    bool closed_ = false;
};

}  // namespace zaro::tablas
