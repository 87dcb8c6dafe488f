// The value list dialog on the in-memory toolkit: picks with Enter and Esc,
// marking mode with its ticks, search by first letter, size and placement.
#include <gtest/gtest.h>

#include <stdexcept>

#include "dialogs/alt_lista.h"
#include "resources/valtlista_template.h"
#include "toolkit/headless/headless_custom_control.h"
#include "toolkit/headless/headless_dialog.h"
#include "toolkit/headless/post_queue.h"
#include "util/pick_result.h"
#include "grid/jgride_test_peer.h"

namespace zaro::dialogs {
namespace {

using tk::headless::HeadlessCustomControl;
using tk::headless::HeadlessDialog;

// The in-memory dialogs make no custom controls of their own: this toolkit
// adds one for each custom control of the template.
class ListToolkit : public tk::headless::HeadlessToolkit {
public:
    std::unique_ptr<tk::Dialog> createDialog(const tk::DialogTemplate& tmpl, tk::DialogHandler& handler) override {
        auto d = std::make_unique<HeadlessDialog>(tmpl, handler);
        for (const tk::ControlTemplate& c : tmpl.controls) {
            if (c.kind == tk::ControlKind::Custom)
                d->addControl(std::make_unique<HeadlessCustomControl>(*d, c.id, tk::RECT{0, 0, 200, 100}));
        }
        return d;
    }
};

util::ValueList texts(std::initializer_list<const char*> items) {
    util::ValueList out;
    for (const char* s : items) out.emplace_back(s);
    return out;
}

class AltListaTest : public ::testing::Test {
protected:
    void SetUp() override {
        tk::setToolkit(&toolkit);
        toolkit.setCursorPos(tk::POINT{300, 400});
    }
    void TearDown() override {
        list.reset();
        tk::headless::postQueue().clear();
        tk::setToolkit(nullptr);
    }
    AltLista& open(const util::ValueList& rows, const util::Value& layout, bool marking) {
        list = std::make_unique<AltLista>(nullptr, rows, layout, "Elige", marking);
        control().paint();
        return *list;
    }
    HeadlessCustomControl& control() { return dynamic_cast<HeadlessCustomControl&>(list->dialog().gridControl()); }
    grid::JGride& grid() { return list->dialog().grid(); }
    // A key queued for the modal loop, as the user types while it runs.
    void queueKey(int vk) { control().postMessage(tk::Message{tk::WM_KEYDOWN, static_cast<std::uint64_t>(vk), 0}); }
    static std::vector<std::int64_t> numbers(const util::Value& v) {
        std::vector<std::int64_t> out;
        for (const util::Value& x : *v.list()) out.push_back(x.integer());
        return out;
    }

    ListToolkit toolkit;
    std::unique_ptr<AltLista> list;
};

TEST_F(AltListaTest, EnterPicksTheCurrentRowAndEscapeCancels) {
    const util::ValueList rows = texts({"Uno", "Dos", "Tres"});
    open(rows, util::Value(10), false);
    EXPECT_EQ(list->dialog().window().caption(), "Elige");
    EXPECT_EQ(peer(grid()).numCols(), 1);
    EXPECT_EQ(grid().alturaReg(), 20);
    EXPECT_EQ(grid().alturaCab(), 0);
    EXPECT_EQ(peer(grid()).columns()[0].width, (10 * grid().tam10X() + 5) / 10 + 3);
    EXPECT_EQ(numbers(util::grResultado()), std::vector<std::int64_t>{0}) << "cleared before it shows";
    queueKey(tk::VK_DOWN);
    queueKey(tk::VK_RETURN);
    EXPECT_EQ(list->run().integer(), 2);
    EXPECT_EQ(numbers(util::grResultado()), std::vector<std::int64_t>{2});

    open(rows, util::Value(10), false);
    queueKey(tk::VK_DOWN);
    queueKey(tk::VK_ESCAPE);
    EXPECT_EQ(list->run(), util::Value(0));
}

TEST_F(AltListaTest, MarkingModeTicksRowsAndTheRightButtonAsksBeforeTakingThem) {
    const util::ValueList rows = texts({"Uno", "Dos", "Tres"});
    open(rows, util::Value(10), true);
    EXPECT_EQ(peer(grid()).numCols(), 2);
    control().pressKey(tk::VK_RETURN);  // on the tick: toggles it
    control().pressKey(tk::VK_DOWN);
    control().pressKey(tk::VK_DOWN);
    control().pressKey(tk::VK_RIGHT);
    control().pressKey(tk::VK_RETURN);  // on the text: ticks as a double click does
    control().pressKey(tk::VK_UP);
    control().doubleClick(1, tk::POINT{60, 25});  // row 2, text column
    control().doubleClick(1, tk::POINT{60, 25});  // and back
    EXPECT_EQ(list->table().data()->at(0).list()->front(), util::Value(true));
    EXPECT_EQ(list->table().data()->at(1).list()->front(), util::Value(false));
    EXPECT_EQ(list->table().data()->at(2).list()->front(), util::Value(true));

    // Ticked rows other than the current one are painted light grey.
    list->table().goTo(1);
    EXPECT_EQ(list->dialog().gridPreguntaColor(util::Symbol("QOB"), false).background, 0xD4D4D4);
    EXPECT_EQ(list->dialog().gridPreguntaColor(util::Symbol("QOB"), true).background, -1);
    list->table().goTo(2);
    EXPECT_EQ(list->dialog().gridPreguntaColor(util::Symbol("QOB"), false).background, -1);

    toolkit.answers.push_back(tk::IDNO);
    control().mouseDown(2, tk::POINT{60, 5});
    ASSERT_EQ(toolkit.shown.size(), 1u);
    EXPECT_EQ(toolkit.shown[0].caption, "Pregunta");
    EXPECT_EQ(toolkit.shown[0].text, kTerminamosEligiendo);
    EXPECT_EQ(numbers(util::grResultado()), std::vector<std::int64_t>{0}) << "No leaves the pick open";
    control().mouseDown(2, tk::POINT{60, 5});  // Yes
    EXPECT_EQ(numbers(list->run()), (std::vector<std::int64_t>{1, 3}));

    open(rows, util::Value(10), true);
    control().mouseDown(2, tk::POINT{60, 5});
    const util::Value none = list->run();
    ASSERT_TRUE(none.isList());
    EXPECT_TRUE(none.list()->empty());
}

TEST_F(AltListaTest, TypedLetterFindsTheNextValueStartingWithItInUpperCase) {
    open(texts({"Uno", "dos", "Tres", "Dedo"}), util::Value(10), false);
    struct Step {
        char typed;
        std::int64_t current;
    };
    // "d" looks for "D": "dos" is passed over; a letter nobody starts with stays.
    const Step steps[] = {{'d', 4}, {'u', 1}, {'x', 1}, {'T', 3}, {'t', 3}};
    for (const Step& s : steps) {
        control().typeChar(s.typed);
        control().paint();
        EXPECT_EQ(grid().getCurRec(), s.current) << s.typed;
    }
}

TEST_F(AltListaTest, TallListsShowWholeRowsOfTheUsableHeightAndScroll) {
    util::ValueList rows;
    for (int i = 1; i <= 100; ++i) rows.emplace_back("Fila " + std::to_string(i));
    open(rows, util::Value(12), false);
    const int frame = 2 * 3 + 23 + 8;
    const tk::RECT r = list->dialog().window().windowRect();
    EXPECT_EQ(r.height(), (971 - frame) / 20 * 20 + frame);
    EXPECT_LT(peer(grid()).filasVista(), 100);

    open(texts({"Uno", "Dos", "Tres"}), util::Value(10), false);
    EXPECT_EQ(list->dialog().window().windowRect().height(), 3 * 20 + frame);
}

TEST_F(AltListaTest, PlacedByThePointerAndKeptOffTheRightAndBottomEdges) {
    struct Case {
        const char* what;
        tk::POINT pointer;
        bool leftOfPointer;
        bool onBottom;
    };
    const Case cases[] = {
        {"middle", {300, 400}, false, false},
        {"right edge", {1260, 400}, true, false},
        {"bottom edge", {300, 960}, false, true},
    };
    for (const Case& c : cases) {
        toolkit.setCursorPos(c.pointer);
        open(texts({"Uno", "Dos", "Tres"}), util::Value(10), false);
        const tk::RECT r = list->dialog().window().windowRect();
        EXPECT_EQ(r.left, c.leftOfPointer ? c.pointer.x - r.width() : c.pointer.x) << c.what;
        EXPECT_EQ(r.width(), grid().anchura() + 2 * 3 + 6) << c.what;
        if (c.onBottom)
            EXPECT_EQ(r.bottom, 971) << c.what;
        else
            EXPECT_EQ(r.top, c.pointer.y - r.height() / 2) << c.what;
    }
}

TEST_F(AltListaTest, ColumnPairsShowTheirValuesAndBadInputIsRefused) {
    const util::Value layout = util::Value::makeList({util::Value::makeList({8, 2}), util::Value::makeList({5, 3})});
    const util::ValueList rows = {util::Value::makeList({"Madrid", 3}), util::Value::makeList({"Lugo", 1})};
    open(rows, layout, false);
    EXPECT_EQ(peer(grid()).numCols(), 2);
    EXPECT_EQ(peer(grid()).columns()[1].align, 3);
    queueKey(tk::VK_DOWN);
    queueKey(tk::VK_RETURN);
    EXPECT_EQ(list->run().integer(), 2);

    EXPECT_THROW(AltLista(nullptr, rows, util::Value("10"), "", false), std::invalid_argument);
    EXPECT_THROW(AltLista(nullptr, {util::Value::makeList({"Solo"})}, layout, "", false), std::invalid_argument);

    open({}, util::Value(10), false);
    queueKey(tk::VK_RETURN);
    EXPECT_EQ(list->run(), util::Value(0));
    open({}, util::Value(10), true);
    queueKey(tk::VK_RETURN);
    const util::Value none = list->run();
    ASSERT_TRUE(none.isList());
    EXPECT_TRUE(none.list()->empty());
}

}  // namespace
}  // namespace zaro::dialogs
