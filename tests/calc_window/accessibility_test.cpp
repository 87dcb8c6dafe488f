// What screen readers get of the calculator, through QAccessible on
// offscreen widgets: the buttons' names, the tape as a table, and each new
// tape row announced.
#include <QAccessible>
#include <QPushButton>

#include "toolkit/qt/qt_shell.h"
#include "window_fixture.h"

namespace zaro::window::testing {
namespace {

class Accessibility : public CalculatorWindow {
protected:
    void SetUp() override {
        CalculatorWindow::SetUp();
        tk::setShell(&shell_);
    }
    void TearDown() override {
        tk::setShell(nullptr);
        CalculatorWindow::TearDown();
    }
    static QString nameOf(QWidget* w) {
        QAccessibleInterface* i = QAccessible::queryAccessibleInterface(w);
        return i ? i->text(QAccessible::Name) : QString();
    }

    tk::qt::QtShell shell_;
};

TEST_F(Accessibility, EveryButtonHasASpanishName) {
    start();
    const std::pair<int, const char*> named[] = {
        {id::kMMas, "Memoria más"},        {id::kInicializar, "Borrar todo"}, {id::kPorcentaje, "Por ciento"},
        {id::kSumar, "Más"},               {id::kCero, "Cero"},               {id::kEuros, "Convertir a Euros"},
        {id::kSalir, "Guardar y salir"},   {id::kBorrarHistorico, "Borrar la cinta"},
    };
    for (const auto& [controlId, name] : named) EXPECT_EQ(nameOf(button(controlId)), QString::fromUtf8(name));
    for (QPushButton* b : dialog().widget()->findChildren<QPushButton*>())
        EXPECT_FALSE(nameOf(b).isEmpty()) << b->text().toStdString();
    EXPECT_EQ(nameOf(entry()), "Importe");
}

TEST_F(Accessibility, TheTapeIsATableWhoseCurrentRowCanBeRead) {
    start();
    QTest::keyClicks(entry(), "12+3=");
    settle();
    QAccessibleInterface* tape = QAccessible::queryAccessibleInterface(tapeSurface());
    ASSERT_NE(tape, nullptr);
    EXPECT_EQ(tape->role(), QAccessible::Table);
    EXPECT_EQ(tape->text(QAccessible::Name), "Cinta");
    QAccessibleTableInterface* table = tape->tableInterface();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->rowCount(), 3);
    EXPECT_EQ(table->columnCount(), 3);
    EXPECT_EQ(table->columnDescription(0), "Importe");
    const QStringList row1 = {table->cellAt(1, 0)->text(QAccessible::Name), table->cellAt(1, 1)->text(QAccessible::Name),
                              table->cellAt(1, 2)->text(QAccessible::Name)};
    EXPECT_EQ(row1, (QStringList{"3", "=", "15"}));
    EXPECT_EQ(table->selectedRows(), QList<int>{2}) << "the newest row is current";
    EXPECT_TRUE(table->cellAt(2, 0)->tableCellInterface()->isSelected());
    EXPECT_EQ(tape->childCount(), 9);
    EXPECT_EQ(tape->indexOfChild(tape->child(4)), 4);
}

// The offscreen platform has no accessibility bridge to deliver events to,
// so what is checked is what a reader is handed with the alert: the result
// line's accessible description after each key.
TEST_F(Accessibility, EachNewRowAndResultIsAnnounced) {
    start();
    QWidget* resultLine = dynamic_cast<tk::qt::QtControl<tk::Control>&>(control(id::kResultado)).widget();
    QAccessibleInterface* line = QAccessible::queryAccessibleInterface(resultLine);
    ASSERT_NE(line, nullptr);
    const std::pair<const char*, const char*> steps[] = {
        {"12+", "más 12, total 12"}, {"3=", "resultado 15"},  {"100+", "más 100, total 100"},
        {"5%", "resultado 105"},     {"2x", "por 2, total 2"}, {"7-", "menos 7, total 14"},
    };
    for (const auto& [keys, spoken] : steps) {
        QTest::keyClicks(entry(), keys);
        EXPECT_EQ(line->text(QAccessible::Description), QString::fromUtf8(spoken)) << keys;
    }
    EXPECT_EQ(calc::Calcu::textoAnuncio("%", "5", "5"), "por ciento 5, son 5");
    EXPECT_EQ(calc::Calcu::textoAnuncio("=", "3", "15"), "igual 3, total 15");
}

}  // namespace
}  // namespace zaro::window::testing
