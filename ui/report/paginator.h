// Paginating a report: its layout over its data source's rows into pages.
//
// Page 1 opens with the page header (with the "first page header" option)
// and the title band; every later page with the page header. The detail band
// prints once per row, first to last; a band that does not fit above the
// page footer starts a new page, and a band taller than a whole page carries
// on over the next pages (each page takes at least one item, so the walk
// always ends). The page footer closes every page, the last one only with
// the "last page footer" option.
#pragma once

#include <vector>

#include "ui/report/page_model.h"
#include "ui/report/report_layout.h"

// The pages of layout over the rows of its data source's dataset (none when
// it has no source or the dataset is closed). The dataset's current row is
// kept and its controls do not follow the walk.
// Throws what reading the dataset throws.
std::vector<ReportPage> Paginate(const ReportLayout& layout);
