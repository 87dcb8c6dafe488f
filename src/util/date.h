// Dates as day numbers (Julian day numbers); 0 is the empty date.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zaro::util {

class Date {
public:
    constexpr Date() = default;  // the empty date
    constexpr explicit Date(std::int32_t dayNumber) : day_(dayNumber) {}

    // Nullopt for an impossible date (31/02/2024, month 13, year outside 1..9999).
    static std::optional<Date> fromYmd(int year, int month, int day);
    static Date today();

    std::int32_t dayNumber() const { return day_; }
    bool isEmpty() const { return day_ == 0; }
    int year() const;   // 0 for the empty date
    int month() const;  // 0 for the empty date
    int day() const;    // 0 for the empty date
    int dayOfWeek() const;  // 1 Sunday .. 7 Saturday; 0 for the empty date

    // "YYYYMMDD", or eight blanks for the empty date.
    std::string toDtos() const;
    static Date fromDtos(std::string_view s);  // empty date when it does not read

    // In the process-wide date format (see settings.h); blanks shaped like the
    // format for the empty date.
    std::string toText() const;
    static Date fromText(std::string_view s);  // empty date when it does not read

    friend bool operator==(Date a, Date b) { return a.day_ == b.day_; }
    friend auto operator<=>(Date a, Date b) { return a.day_ <=> b.day_; }

private:
    std::int32_t day_ = 0;
};

}  // namespace zaro::util
