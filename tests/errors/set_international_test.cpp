#include <gtest/gtest.h>

#include <cstdlib>
#include <locale.h>

#include "errors/def_error.h"
#include "errors/error.h"
#include "errors/set_international.h"
#include "util/settings.h"

namespace zaro::errors {
namespace {

// The tests read real locales; scripts/deps generates them.
void requireLocale(const char* name) {
    locale_t loc = newlocale(LC_ALL_MASK, name, static_cast<locale_t>(nullptr));
    if (loc) freelocale(loc);
    ASSERT_TRUE(loc) << "locale " << name << " missing: run scripts/deps";
}

TEST(SetInternational, DateFormatFromTheLocalesPattern) {
    const std::pair<const char*, const char*> cases[] = {
        {"%e/%m/%Y", "DD/MM/YYYY"},  // d/M/yyyy, day first
        {"%d/%m/%y", "DD/MM/YY"},    {"%m/%d/%Y", "MM/DD/YYYY"}, {"%Y-%m-%d", "YYYY-MM-DD"},
        {"%F", "YYYY-MM-DD"},        {"%D", "MM/DD/YY"},        {"%d.%m.%Y", "DD.MM.YYYY"},
        {"%Od/%Om/%EY", "DD/MM/YYYY"}, {"%A", "MM/DD/YY"},      {"", "MM/DD/YY"},
    };
    for (const auto& [pattern, format] : cases) EXPECT_EQ(dateFormatFromPattern(pattern), format) << pattern;
    EXPECT_EQ(withCentury("DD/MM/YY"), "DD/MM/YYYY");
    EXPECT_EQ(withCentury("YYYY-MM-DD"), "YYYY-MM-DD");
}

TEST(SetInternational, SettingsOfSpanishEnglishAndTheCLocale) {
    requireLocale("es_ES.UTF-8");
    requireLocale("en_US.UTF-8");
    const International es = internationalFromLocale("es_ES.UTF-8");
    EXPECT_EQ(es.decimal, ',');
    EXPECT_EQ(es.thousands, '.');
    EXPECT_EQ(es.timeSeparator, ':');
    EXPECT_FALSE(es.twelveHour);
    EXPECT_EQ(es.dateFormat, "DD/MM/YY");
    EXPECT_TRUE(es.century);
    EXPECT_EQ(es.epoch, 1910);
    EXPECT_EQ(es.decimals, 2);

    const International en = internationalFromLocale("en_US.UTF-8");
    EXPECT_EQ(en.decimal, '.');
    EXPECT_EQ(en.thousands, ',');
    EXPECT_TRUE(en.twelveHour);
    EXPECT_EQ(en.amSuffix, " AM");
    EXPECT_EQ(en.pmSuffix, " PM");
    EXPECT_EQ(en.dateFormat, "MM/DD/YYYY");

    // C has no thousands separator: the default one.
    const International c = internationalFromLocale("C");
    EXPECT_EQ(c.decimal, '.');
    EXPECT_EQ(c.thousands, ',');
    EXPECT_FALSE(c.twelveHour);
    EXPECT_EQ(c.dateFormat, "MM/DD/YY");
}

class SetInternationalModes : public ::testing::Test {
protected:
    void SetUp() override {
        previous_ = setErrorHandler([this](const Error& e, const CallStack&) {
            raised.push_back(e);
            return util::Value(false);
        });
        const char* lcAll = std::getenv("LC_ALL");
        savedLcAll_ = lcAll ? std::optional<std::string>(lcAll) : std::nullopt;
    }
    void TearDown() override {
        (void)setErrorHandler(previous_);
        if (savedLcAll_) ::setenv("LC_ALL", savedLcAll_->c_str(), 1);
        else ::unsetenv("LC_ALL");
        (void)setInternational(modeFixed());
        util::setSeparators({'.', ','});
        util::setDateFormat("DD/MM/YYYY");
    }
    std::vector<Error> raised;

private:
    ErrorHandler previous_;
    std::optional<std::string> savedLcAll_;
};

TEST_F(SetInternationalModes, WindowsModeAppliesTheUsersLocaleAndAnswersThePreviousMode) {
    requireLocale("es_ES.UTF-8");
    (void)setInternational(modeFixed());
    ::setenv("LC_ALL", "es_ES.UTF-8", 1);
    EXPECT_EQ(setInternational(modeWindows()), modeFixed());
    EXPECT_EQ(setInternational(), modeWindows());  // no argument: nothing changes
    EXPECT_EQ(util::separators().decimal, ',');
    EXPECT_EQ(util::separators().thousands, '.');
    EXPECT_EQ(util::dateFormat(), "DD/MM/YYYY");  // century on widens the locale's two-digit year
    EXPECT_EQ(timeText(13, 5, 9), "13:05:09");

    ::setenv("LC_ALL", "en_US.UTF-8", 1);
    (void)setInternational(modeWindows());
    EXPECT_EQ(util::dateFormat(), "MM/DD/YYYY");
    EXPECT_EQ(timeText(13, 5, 9), "01:05:09 PM");
    EXPECT_EQ(timeText(0, 0, 0), "12:00:00 AM");

    EXPECT_EQ(setInternational(modeFixedDict()), modeWindows());
    EXPECT_EQ(util::separators().decimal, '.');
    EXPECT_EQ(util::separators().thousands, ',');
    EXPECT_EQ(util::dateFormat(), "MM/DD/YY");
    EXPECT_TRUE(international().dictionary);
    EXPECT_FALSE(international().century);
    (void)setInternational(modeFixed());
    EXPECT_FALSE(international().dictionary);
    EXPECT_TRUE(raised.empty());
}

TEST_F(SetInternationalModes, AnotherSymbolRaisesAnErrorAndChangesNothing) {
    (void)setInternational(modeFixed());
    EXPECT_EQ(setInternational(util::Symbol("klingon")), modeFixed());
    EXPECT_EQ(setInternational(), modeFixed());
    ASSERT_EQ(raised.size(), 1u);
    EXPECT_EQ(raised[0].subSystem, "International");
    EXPECT_EQ(raised[0].genCode, 30u);
    EXPECT_TRUE(raised[0].canDefault);
    EXPECT_EQ(raised[0].arg, "KLINGON");
}

}  // namespace
}  // namespace zaro::errors
