// The masked edit's picture, template queries and value conversions.
#include <gtest/gtest.h>

#include "edit/picture.h"
#include "edit_fixture.h"
#include "util/settings.h"

namespace zaro::edit::test {
namespace {

using util::Value;

using VelmarSleTest = EditFixture;

TEST_F(VelmarSleTest, TemplateQueriesOfNumberDateAndTextEdits) {
    VelmarSle& n = makeEdit('N', "99,999.99");
    EXPECT_EQ(n.decimalPos(), 7);
    EXPECT_FALSE(n.noDecimalPoint());
    n.setPicture("999,999");
    EXPECT_EQ(n.decimalPos(), 8);  // an imaginary point after the template
    n.setPicture("999,999.99");
    EXPECT_EQ(n.emptyValue(), "   .   ,  ");
    EXPECT_EQ(n.nextEditPos(4), 5);
    EXPECT_EQ(n.nextEditPos(11), 11);  // none: the argument
    EXPECT_EQ(n.prevEditPos(4), 3);
    EXPECT_EQ(n.prevEditPos(0), 0);
    EXPECT_EQ(makeEdit('D', "whatever").decimalPos(), 0);
    EXPECT_EQ(makeEdit('C', "XXX").decimalPos(), 0);
    EXPECT_EQ(makeEdit('C', "99.99").emptyValue(), "  .  ");
}

TEST_F(VelmarSleTest, DateEditsTakeTheirTemplateFromTheDateFormat) {
    VelmarSle& d = makeEdit('D', "@R 999");
    EXPECT_EQ(d.picture(), "@D");
    EXPECT_EQ(d.templ(), "99/99/9999");
    util::setDateFormat("YYYY-MM-DD");
    d.setPicture("");
    EXPECT_EQ(d.templ(), "9999-99-99");
}

TEST_F(VelmarSleTest, FunctionLettersStayAndEMakesEuropeanSeparators) {
    util::setSeparators({',', '.'});
    VelmarSle& n = makeEdit('N', "@E 999.99");
    EXPECT_EQ(n.decSepChar(), ',');
    EXPECT_EQ(n.thouSepChar(), '.');
    EXPECT_TRUE(n.funcFlag('E'));
    n.setPicture("@R! 999.99");
    EXPECT_TRUE(n.funcFlag('E'));  // never cleared
    EXPECT_TRUE(n.funcFlag('R'));
    EXPECT_TRUE(n.funcFlag('!'));
    EXPECT_FALSE(n.funcFlag('X'));
    EXPECT_EQ(n.decSepChar(), ',');
}

TEST_F(VelmarSleTest, BadPicturesAndTypesLeaveASaneEdit) {
    VelmarSle& e = makeEdit('C', "@R");  // no blank: no template
    EXPECT_EQ(e.templ(), "");
    e.setPicture(std::string(256, 'X'));
    EXPECT_EQ(e.picture(), "");
    EXPECT_EQ(toolkit_.beeps, 1);
    e.setType('Q');
    EXPECT_EQ(e.type(), 'C');
    EXPECT_EQ(toolkit_.beeps, 2);
    e.setPicture(std::string(255, 'X'));
    EXPECT_EQ(e.editBuffer().size(), 255u);
}

TEST_F(VelmarSleTest, ValuesShowFormattedAndReadBack) {
    struct Case {
        char type;
        const char* picture;
        Value value;
        const char* shown;
        Value readBack = Value();  // nil: the value itself
    };
    const Case cases[] = {
        {'N', "999,999.99", Value(1234.5, 2), "  1.234,50"},
        {'N', "999,999.99", Value(-12.5, 2), "    -12,50"},
        {'N', "999", Value(12345), "***"},  // wider than the template
        {'D', "@D", Value(*util::Date::fromYmd(2026, 3, 15)), "15/03/2026"},
        {'D', "@D", Value(util::Date()), "  /  /    "},
        {'C', "@R (999) 999-9999", Value("5551234567"), "(555) 123-4567"},
        {'C', "@! XXXX", Value("ab"), "AB  ", Value("AB  ")},
        {'L', "L", Value(true), "T"},
        {'L', "Y", Value(true), "S"},
        {'L', "@R XL", Value(true), " T"},
    };
    for (const Case& c : cases) {
        VelmarSle& e = makeEdit(c.type, c.picture);
        e.setValue(c.value);
        EXPECT_EQ(e.editBuffer(), c.shown) << c.picture;
        EXPECT_EQ(window().text(), c.shown);
        EXPECT_FALSE(e.modified());
        if (std::string(c.shown).find('*') != std::string::npos) continue;
        e.setModified(true);
        e.update();
        EXPECT_EQ(e.value(), c.readBack.isNil() ? c.value : c.readBack) << c.picture << " read back";
    }
}

TEST_F(VelmarSleTest, FieldSpecificationsSetTypePictureAndEmptyValue) {
    VelmarSle& e = makeEdit('C', "");
    e.setFieldSpec(FieldSpec{'N', 10, 2, "", false});
    EXPECT_EQ(e.type(), 'N');
    EXPECT_EQ(e.picture(), "#######.##");
    EXPECT_EQ(e.value(), Value(0.0, 2));
    EXPECT_TRUE(e.value().isFloat());
    EXPECT_FALSE(e.modified());
    e.setFieldSpec(FieldSpec{'D', 8, 0, "", false});
    EXPECT_EQ(e.picture(), "@D");
    EXPECT_EQ(e.value(), Value(util::Date()));
    e.setFieldSpec(FieldSpec{'C', 3, 0, "@! XXX", false});
    EXPECT_EQ(e.picture(), "@! XXX");
    EXPECT_EQ(e.value(), Value(""));
    e.setFieldSpec(FieldSpec{'N', 0, 0, "", false});  // no length: no picture, still a number
    EXPECT_EQ(e.value(), Value(0));
}

TEST_F(VelmarSleTest, CommitReadsTheTypedTextAndReformatsIt) {
    VelmarSle& e = makeEdit('N', "999,999");
    show("  1 234", 8);  // not as the formatter would show it
    e.update();
    EXPECT_EQ(e.value(), Value(1234));
    EXPECT_EQ(e.editBuffer(), "  1.234");
    EXPECT_TRUE(e.valueChanged());
    EXPECT_FALSE(e.modified());

    e.setFieldSpec(FieldSpec{'N', 7, 2, "9999.99", true});
    show("       ", 1);
    e.update();
    EXPECT_TRUE(e.value().isNil());  // nullable: an empty entry is no value
}

TEST_F(VelmarSleTest, CellEditorsTakeNumbersInGridForm) {
    VelmarSle& e = makeEdit('N', "999,999.99");
    e.setConBrowser(true);
    e.setTextValue("1.234,56");
    EXPECT_EQ(e.value(), Value(1234.56, 2));
    EXPECT_EQ(e.editBuffer(), "  1.234,56");
    EXPECT_EQ(e.textValue(), "  1.234,56");

    e.setFieldSpec(FieldSpec{'N', 10, 2, "999,999.99", true});
    e.setTextValue("1.234,56");
    EXPECT_EQ(e.value(), Value(1234.56, 2));  // nullable reads grid form too
    e.setTextValue("");
    EXPECT_TRUE(e.value().isNil());
    EXPECT_EQ(e.editBuffer(), e.emptyValue());
}

TEST_F(VelmarSleTest, TextValueOutsideAGridIsTheValueAsText) {
    VelmarSle& e = makeEdit('C', "@R (999) 999-9999");
    e.setValue(Value("5551234567"));
    EXPECT_EQ(e.textValue(), "5551234567");
}

}  // namespace
}  // namespace zaro::edit::test
