// Paginating a report: its layout over its data source's rows into pages,
// one page at a time, as the pages are needed.
//
// Page 1 opens with the page header (with the "first page header" option)
// and the title band; every later page with the page header. The detail band
// prints once per row, first to last; a band that does not fit above the
// page footer starts a new page, and a band taller than a whole page carries
// on over the next pages (each page takes at least one item, so the walk
// always ends). The page footer closes every page, the last one only with
// the "last page footer" option.
//
// The walk keeps no page's content: for every page it has reached it keeps
// where that page began (the row whose band began it and the place the walk
// stood at before that band), so that any page can be laid out again alone,
// with its pictures, when it is drawn. Memory grows by one such mark a page.
#pragma once

#include <vector>

#include "classlib/dataset/bookmark.h"
#include "ui/report/page_model.h"
#include "ui/report/report_layout.h"

class TDataSet;

// Where a walk stands: the page it fills and the place on it.
struct PagePlace {
  int page = 0;
  qreal y = 0;         // where the next band goes
  qreal body_top = 0;  // the page's first place below its page header
};

class Paginator {
 public:
  // layout (and its data source) is not owned and must outlive the
  // paginator. The rows are read at each call; they must not change between
  // calls (the walk starts afresh with a new paginator). Each call keeps the
  // dataset's current row and stills its controls while it reads.
  explicit Paginator(const ReportLayout& layout);

  // Lays out pages until count of them are known or every page is; answers
  // the number known. Pictures are not read. Throws what reading the rows
  // throws.
  int LayOutPages(int count);
  int KnownPages() const { return complete_ ? PagesBegun() : PagesBegun() - 1; }
  // Whether every page is known.
  bool Complete() const { return complete_; }

  // Lays out the pages before index; answers whether the report has a page
  // index (it has begun: laying it out finishes it).
  bool HasPage(int index);
  // Page index laid out (again), with its pictures' bytes. Drawing the pages
  // in order lays each out once. Throws Exception when there is no page
  // index.
  ReportPage Page(int index);

 private:
  // Where page k began: the walk's place before the band of row that began
  // it, or the very start (before the title band).
  struct PageStart {
    bool from_start = true;
    TBookmark row;
    PagePlace place;
  };

  int PagesBegun() const { return static_cast<int>(starts_.size()); }
  // Walks again from where page from began until page wanted (-1: none) is
  // finished and the page after it has begun, or the rows end; answers the
  // items of page wanted.
  ReportPage Walk(int from, int wanted, bool pictures);

  const ReportLayout& layout_;
  std::vector<PageStart> starts_;  // one per page begun, in page order
  bool complete_ = false;
};

// Every page of layout at once, with their pictures (for small reports and
// checks). Throws what reading the rows throws.
std::vector<ReportPage> Paginate(const ReportLayout& layout);
