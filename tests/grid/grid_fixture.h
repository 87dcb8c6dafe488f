// A grid on a headless custom control, an owner that records its callbacks,
// and a numbered vector source.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "toolkit/headless/headless_custom_control.h"
#include "toolkit/headless/headless_dialog.h"
#include "grid/cell_text.h"
#include "grid/jgride.h"
#include "vector_source.h"
#include "grid/jgride_test_peer.h"

namespace zaro::grid::testing {

using tk::headless::DrawCall;
using tk::headless::DrawOp;
using tk::headless::HeadlessCustomControl;
using tk::headless::RecordingCanvas;

// An owner that answers every callback and writes each call down.
class RecordingOwner : public GridOwner {
public:
    bool gridTeclaPulsada(util::Symbol grid, int ch) override { return note("TeclaPulsada " + std::to_string(ch)); }
    bool gridTeclaControl(util::Symbol grid, int key) override { return note("TeclaControl " + std::to_string(key)); }
    bool gridDobleClick(util::Symbol grid) override { return note("DobleClick"); }
    bool gridBotonDerecho(util::Symbol grid) override {
        return note("BotonDerecho " + std::to_string(source ? source->recNo() : 0));
    }
    RowColors gridPreguntaColor(util::Symbol grid, bool current) override {
        note(std::string("PreguntaColor ") + (current ? "1" : "0") + " " +
             std::to_string(source ? source->recNo() : 0));
        return colors ? colors(current) : RowColors{};
    }
    std::optional<bool> gridCambiaOrden(util::Symbol grid, util::Symbol field) override {
        note("CambiaOrden " + field.name());
        return cambiaOrdenAnswer;
    }
    util::Value columna(util::Symbol field) override {
        ++columnaCalls;
        return util::Value("owner " + field.name());
    }
    bool pantallaRehacerAncho() override { return note("PantallaRehacerAncho"); }

    bool note(std::string call) {
        calls.push_back(std::move(call));
        return true;
    }
    std::vector<std::string> calls;
    bool cambiaOrdenAnswer = true;
    std::function<RowColors(bool)> colors;
    VectorSource* source = nullptr;
    int columnaCalls = 0;
};

// The fields of VectorSource::numbered: text left, number right, logical as a check box.
inline std::vector<GridField> numberedFields() {
    return {
        makeField("TEXTO", 2, 100, "Texto", 0),
        makeField("NUMERO", 3, 100, "Numero", kAlignRight),
        makeField("SI", 0, 30, "Si", kAlignCheckBox),
        makeField("CALC", kKindOwner, 60, "Calc", 0),
    };
}

class GridTest : public ::testing::Test {
protected:
    void SetUp() override { tk::setToolkit(&toolkit); }
    void TearDown() override {
        grid.reset();
        tk::setToolkit(nullptr);
    }

    // A grid of `width` x `height` pixels over `records` numbered rows, set
    // up and sized like an owner does. `configure` runs before setupSize().
    JGride& make(int records, int width, int height, std::vector<ColumnSpec> columns = {{1, 100}, {2, 100}},
                 const std::function<void(JGride&)>& configure = nullptr, GridOwner* gridOwner = nullptr) {
        grid.reset();
        source = std::make_unique<VectorSource>(VectorSource::numbered(records));
        owner.source = source.get();
        auto c = std::make_unique<HeadlessCustomControl>(*dialog, 100, tk::RECT{0, 0, width, height});
        control = c.get();
        dialog->addControl(std::move(c));
        grid = std::make_unique<JGride>(*control, gridOwner ? *gridOwner : owner, util::Symbol("HISTORICO"));
        grid->setup(source.get(), numberedFields(), columns);
        if (configure) configure(*grid);
        grid->setupSize();
        return *grid;
    }

    // Paints the whole control and answers its canvas.
    RecordingCanvas& paint() { return control->paint(); }

    // The records on screen, row 1 first.
    std::vector<std::int64_t> rows() const {
        std::vector<std::int64_t> out;
        for (int r = 1; r <= peer(grid).filasLeidas(); ++r) out.push_back(peer(grid).recVista(r));
        return out;
    }
    static std::vector<std::int64_t> span(std::int64_t first, std::int64_t last) {
        std::vector<std::int64_t> out;
        for (auto r = first; r <= last; ++r) out.push_back(r);
        return out;
    }

    static std::vector<DrawCall> texts(RecordingCanvas& canvas) { return canvas.log().of(DrawOp::ExtTextOut); }

    tk::headless::HeadlessToolkit toolkit;
    tk::DialogHandler handler;
    std::unique_ptr<tk::headless::HeadlessDialog> dialog =
        std::make_unique<tk::headless::HeadlessDialog>(tk::DialogTemplate{}, handler);
    HeadlessCustomControl* control = nullptr;
    RecordingOwner owner;
    std::unique_ptr<VectorSource> source;
    std::unique_ptr<JGride> grid;
};

}  // namespace zaro::grid::testing
