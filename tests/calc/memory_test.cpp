#include "calcu_fixture.h"

namespace zaro::calc::testing {
namespace {

class Memory : public CalcuTest {};

TEST_F(Memory, MPlusAddsTheEntryOrTheTotal) {
    open();
    type("5");
    click(id::kMMas);
    click(id::kMMas);
    EXPECT_DOUBLE_EQ(calcu_->valorMemoria(), 10);
    EXPECT_EQ(text(id::kMemoria), "10 ");
    EXPECT_EQ(entry().text(), "5");
    EXPECT_TRUE(tapeRows().empty());

    type("+3+");  // a running total of 8 and an empty entry
    click(id::kMMenos);
    EXPECT_DOUBLE_EQ(calcu_->valorMemoria(), 2);
    click(id::kMC);
    EXPECT_EQ(text(id::kMemoria), " ");
}

TEST_F(Memory, AfterAResultTheRunningTotalGoesIn) {
    open();
    type("12+3=");
    click(id::kMMas);
    EXPECT_DOUBLE_EQ(calcu_->valorMemoria(), 15);
}

TEST_F(Memory, KeyboardMStoresAndRRecalls) {
    open();
    type("4");
    click(id::kMMas);
    type("c7m");
    EXPECT_DOUBLE_EQ(calcu_->valorMemoria(), 7);
    type("cr");
    EXPECT_EQ(entry().text(), "7");
    EXPECT_EQ(entry().selection(), (std::pair<int, int>{1, 1}));
}

TEST_F(Memory, RecallOfAnEmptyMemoryFollowsTheDecimals) {
    open();
    click(id::kMR);
    EXPECT_EQ(entry().text(), "0");
    type("cdd");  // D:1
    click(id::kMR);
    EXPECT_EQ(entry().text(), "0,0");
}

TEST_F(Memory, AMemoryTooLargeToShowLeavesTheLineBlank) {
    open();
    type("9999999999999x9999999999999=");
    click(id::kMMas);
    EXPECT_GT(calcu_->valorMemoria(), 1e25);
    EXPECT_EQ(text(id::kMemoria), " ");
}

TEST_F(Memory, MemoryAndDecimalsSurviveAllClearAndTapeClear) {
    open();
    type("2,5m");
    type("dd");
    type("a");
    type("h");
    EXPECT_DOUBLE_EQ(calcu_->valorMemoria(), 2.5);
    EXPECT_EQ(calcu_->numDecimales(), 1);
    EXPECT_EQ(tapeRows(), (std::vector<std::string>{"||"}));
    EXPECT_EQ(calcu_->cinta().recCount(), 10);
}

}  // namespace
}  // namespace zaro::calc::testing

namespace zaro::calc::testing {
namespace {

class Currency : public CalcuTest {};

TEST_F(Currency, ConversionsGoToTheEntryLine) {
    open();
    EXPECT_EQ(text(id::kPesetas), "Pesetas");
    EXPECT_EQ(text(id::kEuros), "Euros");
    type("10");
    click(id::kPesetas);
    EXPECT_EQ(entry().text(), "1664");
    click(id::kEuros);
    EXPECT_EQ(entry().text(), "10");
    EXPECT_TRUE(tapeRows().empty());
    EXPECT_TRUE(entry().hasFocus());
}

TEST_F(Currency, ToTheSecondCurrencyFollowsTheDecimals) {
    open();
    type("ddd1000");
    click(id::kEuros);
    EXPECT_EQ(entry().text(), "6,01");
    type("cdddd1000");  // D:2 on to D:0, which loses the cents
    click(id::kEuros);
    EXPECT_EQ(entry().text(), "6");
}

TEST_F(Currency, EmptyEntryConvertsTheHeldResultOrNothing) {
    open();
    click(id::kEuros);
    EXPECT_EQ(entry().text(), "");
    type("12+3=");
    click(id::kEuros);
    EXPECT_EQ(entry().text(), "0,09");
    EXPECT_EQ(calcu_->textoImporte(), "15");
}

TEST_F(Currency, CaptionsFollowThePair) {
    util::monedas("D\xF3lares", "Euros", 1.1);
    open();
    EXPECT_EQ(text(id::kPesetas), "D\xF3lares");
    type("10");
    click(id::kPesetas);
    EXPECT_EQ(entry().text(), "11");
    util::monedas("Pesetas", "Euros", 0.0);
    type("c500");
    click(id::kEuros);
    EXPECT_EQ(entry().text(), "500") << "a rate of 0 leaves the amount as it is";
}

}  // namespace
}  // namespace zaro::calc::testing
