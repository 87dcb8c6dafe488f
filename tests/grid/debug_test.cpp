// XM, XMCOLUMNAS and DBG: their texts, the real call stack they show, and
// XM's question, whose No ends the program.
#include <string>
#include <vector>

#include "grid/debug_aids.h"
#include "grid/vt_dark_color.h"
#include "grid_fixture.h"
#include "grid/jgride_test_peer.h"

namespace zaro::grid::testing {
namespace {

// Restores XM's hooks after a test that scripts them.
struct ScriptedXm {
    explicit ScriptedXm(bool answer) {
        old = setXmHooks({[this, answer](std::string_view text) {
                              asked.emplace_back(text);
                              return answer;
                          },
                          [this] { ++ended; }});
    }
    ~ScriptedXm() { setXmHooks(old); }
    XmHooks old;
    std::vector<std::string> asked;
    int ended = 0;
};

int probeLine = 0;
[[gnu::noinline]] std::vector<StackFrame> probeStack() {
    probeLine = __LINE__ + 1;
    return callStackHere();
}
[[gnu::noinline]] std::vector<StackFrame> outerProbe() { return probeStack(); }

TEST(DebugAids, TextsOfXmAndDbg) {
    const std::vector<StackFrame> stack{{"zaro::calc::Calcu::calcula", 120}, {"main", 0}};
    EXPECT_EQ(xmText(util::Value(12), "Total", stack),
              "Total : 12-[N]\r\n\r\n"
              "XM en : L\xEDnea 120 de zaro::calc::Calcu::calcula\r\n"
              "XM en : L\xEDnea 0 de main\r\n");
    EXPECT_EQ(xmText(util::Value(), "", {}), "NIL-[U]\r\n\r\n");
    EXPECT_EQ(xmText(util::Value::makeList({"a", true}), "", {}), "{a, .T.}-[A]\r\n\r\n");
    EXPECT_EQ(dbgText(util::Value("hola"), stack),
              std::string(80, '*') + "\r\n" +
                  "Histo : L\xEDnea 120 de zaro::calc::Calcu::calcula\r\n"
                  "Histo : L\xEDnea 0 de main\r\n"
                  "120 de zaro::calc::Calcu::calcula:=hola");
}

TEST(DebugAids, CallStackNamesTheRoutinesWithTheirLines) {
    const std::vector<StackFrame> stack = outerProbe();
    ASSERT_GE(stack.size(), 3u);
    EXPECT_EQ(stack[0].routine, "zaro::grid::testing::(anonymous namespace)::probeStack");
    EXPECT_EQ(stack[0].line, probeLine);
    EXPECT_EQ(stack[1].routine, "zaro::grid::testing::(anonymous namespace)::outerProbe");
    EXPECT_GT(stack[1].line, 0);
    EXPECT_EQ(stack.back().routine, "main") << "the stack ends with main";
}

TEST(DebugAids, XmAsksAndOnlyNoEndsTheProgram) {
    {
        ScriptedXm yes(true);
        const int line = __LINE__ + 1;
        xm(util::Value(7), "Cuenta");
        ASSERT_EQ(yes.asked.size(), 1u);
        const std::string& text = yes.asked[0];
        EXPECT_EQ(text.rfind("Cuenta : 7-[N]\r\n\r\nXM en : L\xEDnea " + std::to_string(line) + " de zaro::grid::testing::", 0), 0u)
            << text;
        EXPECT_NE(text.find("XmAsksAndOnlyNoEndsTheProgram"), std::string::npos) << "the caller's routine";
        EXPECT_EQ(yes.ended, 0);
    }
    ScriptedXm no(false);
    xm(util::Value("fin"));
    EXPECT_EQ(no.ended, 1);
}

TEST(DebugAids, XmWithoutHooksAsksThroughTheToolkitsQuestionBox) {
    tk::headless::HeadlessToolkit toolkit;
    tk::setToolkit(&toolkit);
    toolkit.answers.push_back(tk::IDYES);
    xm(util::Value(true), "Activo");
    tk::setToolkit(nullptr);
    ASSERT_EQ(toolkit.shown.size(), 1u);
    EXPECT_EQ(toolkit.shown[0].caption, "Pregunta");
    EXPECT_EQ(toolkit.shown[0].type, tk::MB_YESNO | tk::MB_ICONQUESTION);
    EXPECT_EQ(toolkit.shown[0].text.rfind("Activo : .T.-[L]\r\n\r\nXM en : ", 0), 0u);
}

TEST_F(GridTest, XmColumnasShowsCaptionsAndWidthsInTenths) {
    make(3, 400, 200, {{2, 70}, {1, 135}});
    const int t = grid->tam10X();
    ASSERT_GT(t, 0);
    ScriptedXm yes(true);
    grid->xmColumnas();
    ASSERT_EQ(yes.asked.size(), 1u);
    const std::string expected = "Numero " + std::to_string(mulDiv(70, 10, t)) + "\r\nTexto " +
                                 std::to_string(mulDiv(135, 10, t)) + "\r\n-[C]\r\n\r\nXM en : ";
    EXPECT_EQ(yes.asked[0].rfind(expected, 0), 0u) << yes.asked[0];
    EXPECT_NE(yes.asked[0].find("XmColumnasShowsCaptionsAndWidthsInTenths"), std::string::npos);
}

TEST_F(GridTest, DbgCollectsTheCallersStackAndTheValueWithItsData) {
    make(3, 400, 200);
    EXPECT_FALSE(peer(grid).aDepuracion().has_value());
    const int line = __LINE__ + 1;
    grid->dbg(util::Value(5), util::Value("dato"));
    grid->dbg(util::Value("otro"));
    const auto& records = peer(grid).aDepuracion();
    ASSERT_TRUE(records.has_value());
    ASSERT_EQ(records->size(), 2u);
    const std::string& text = (*records)[0].text;
    EXPECT_EQ(text.rfind(std::string(80, '*') + "\r\nHisto : L\xEDnea " + std::to_string(line) + " de ", 0), 0u) << text;
    const std::string tail = std::to_string(line) + " de ";
    EXPECT_NE(text.find("\r\n" + tail), std::string::npos) << "the caller's line closes the record";
    EXPECT_EQ(text.substr(text.size() - 3), ":=5");
    EXPECT_EQ((*records)[0].data, util::Value("dato"));
    EXPECT_TRUE((*records)[1].data.isNil());
}

}  // namespace
}  // namespace zaro::grid::testing
