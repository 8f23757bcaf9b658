// The five listings: the button that runs each, the report query it runs on
// and its statement. Listings 2 and 3 share the activities' query.
#pragma once

#include <array>

inline constexpr int kListingCount = 5;

// The data module's report queries, in this order.
enum class ReportQuery { Type1, Type2, Type3, Type4 };
inline constexpr int kReportQueryCount = 4;

struct Listing {
  const char* button;   // the button's component name
  const char* caption;  // the button's caption
  ReportQuery query;
  const char* sql;
};

inline constexpr std::array<Listing, kListingCount> kListings = {{
    {"Rep1But", "Journal Listing", ReportQuery::Type1, "select * from type1 order by journaldate"},
    {"Rep2But", "Activity Listing", ReportQuery::Type2, "select * from type2 order by activitydate"},
    {"Rep3But", "Activity / To Do List", ReportQuery::Type2,
     "select * from type2 where done=false order by duedate"},
    {"Rep4But", "Photo Album Listing", ReportQuery::Type3, "select * from type3 order by resourcename"},
    {"Rep5But", "Internet Link List", ReportQuery::Type4, "select * from type4 order by linkname"},
}};

// Listing n (1 .. kListingCount).
// Requires: 1 <= n <= kListingCount.
inline const Listing& ListingOf(int n) { return kListings.at(static_cast<size_t>(n - 1)); }
