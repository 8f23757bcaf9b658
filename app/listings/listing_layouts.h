// The designs of the five listings: Letter portrait, margins 12.7 mm, Times
// New Roman 13 pixels; a title band with the program's name and the
// listing's heading, a detail band per row opening with a rule, and a page
// footer with the maker's line on every page.
#pragma once

#include "ui/report/report_layout.h"

class TDataSource;

// The maker's line at the foot of every page of a listing.
extern const char kListingFooter[];

// The layout of listing n (1 .. 5) over source (not owned; it must outlive
// every preparation of the layout).
// Requires: 1 <= n <= 5.
ReportLayout ListingLayout(int n, TDataSource* source);
