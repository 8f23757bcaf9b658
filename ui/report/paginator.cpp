#include "ui/report/paginator.h"

#include <algorithm>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <utility>

#include "classlib/dataset/data_source.h"
#include "classlib/dataset/dataset.h"
#include "platform/exceptions.h"
#include "ui/report/band_content.h"
#include "ui/report/dataset_walk.h"

namespace {

qreal TopOf(const PageItems& items) {
  qreal top = std::numeric_limits<qreal>::max();
  for (const PlacedText& text : items.texts) top = std::min(top, text.position.y());
  for (const PlacedPicture& picture : items.pictures) top = std::min(top, picture.rect.top());
  for (const PlacedLine& line : items.lines) top = std::min(top, line.y);
  return top;
}

// Moves the items of from that end below cut (or, when none ends above it,
// those that start above it) into a new set; from keeps the rest.
PageItems SplitAt(PageItems& from, qreal cut) {
  constexpr qreal kSlack = 0.01;
  auto fits = [cut](qreal bottom) { return bottom <= cut + kSlack; };
  bool any = false;
  for (const PlacedText& t : from.texts) any = any || fits(t.position.y() + t.height);
  for (const PlacedPicture& p : from.pictures) any = any || fits(p.rect.bottom());
  for (const PlacedLine& l : from.lines) any = any || fits(l.y + 1);
  // Nothing fits whole: the items starting on this page go anyway (cut off).
  auto stays = [&](qreal top, qreal bottom) { return any ? fits(bottom) : top < std::max<qreal>(cut, 1); };

  PageItems head;
  PageItems rest;
  for (PlacedText& t : from.texts) {
    (stays(t.position.y(), t.position.y() + t.height) ? head : rest).texts.push_back(std::move(t));
  }
  for (PlacedPicture& p : from.pictures) {
    (stays(p.rect.top(), p.rect.bottom()) ? head : rest).pictures.push_back(std::move(p));
  }
  for (PlacedLine& l : from.lines) (stays(l.y, l.y + 1) ? head : rest).lines.push_back(l);
  from = std::move(rest);
  return head;
}

// Places bands on pages from a given place onwards and keeps the items of
// one wanted page; tells on_page of every page it begins after the first.
class PageBuilder {
 public:
  using PageBegun = std::function<void(int page)>;

  PageBuilder(const ReportLayout& layout, BandPictures pictures, int wanted, PageBegun on_page)
      : layout_(layout),
        header_(layout.Band(BandKind::PageHeader)),
        footer_(layout.Band(BandKind::PageFooter)),
        page_height_(BandAreaHeight(layout.page)),
        pictures_(pictures),
        wanted_(wanted),
        on_page_(std::move(on_page)) {}

  const PagePlace& Place() const { return place_; }

  // Page 1 with its header and title band.
  void Start() {
    place_ = {};
    StartPage();
    if (const ReportBand* title = layout_.Band(BandKind::Title)) PlaceBand(*title, nullptr);
    place_.body_top = place_.y;  // a detail band too tall for the rest of page 1 still starts there
  }

  // Goes on from place, as a walk that stood there.
  void Resume(const PagePlace& place) { place_ = place; }

  // Places band, laid out for data's current row (data may be null for bands
  // without data elements).
  void PlaceBand(const ReportBand& band, TDataSet* data) {
    BandContent content = LayOutBand(band, layout_.font, data, pictures_);
    for (;;) {
      const qreal room = FooterTop() - place_.y;
      if (content.height <= room) {
        Append(content.items, place_.y);
        place_.y += content.height;
        return;
      }
      if (place_.y > place_.body_top) {  // something is on this page already: try a fresh one
        NewPage();
        continue;
      }
      PageItems head = SplitAt(content.items, room);
      Append(head, place_.y);
      const qreal shift = content.items.Empty() ? content.height : TopOf(content.items);
      PageItems moved;
      moved.Append(content.items, -shift);
      content.items = std::move(moved);
      content.height = std::max<qreal>(0, content.height - shift);
      if (content.items.Empty()) {
        place_.y = FooterTop();
        return;
      }
      NewPage();
    }
  }

  // Closes the last page.
  void Finish() {
    if (footer_ != nullptr && layout_.options.lastPageFooter) PlaceFooter();
  }

  ReportPage TakeWanted() { return std::move(wanted_items_); }

 private:
  qreal FooterTop() const { return footer_ != nullptr ? page_height_ - footer_->height : page_height_; }

  void StartPage() {
    place_.y = 0;
    const bool first = place_.page == 0;
    if (header_ != nullptr && (!first || layout_.options.firstPageHeader)) {
      const BandContent content = LayOutBand(*header_, layout_.font, nullptr, pictures_);
      Append(content.items, 0);
      place_.y = content.height;
    }
    place_.body_top = place_.y;
  }

  void NewPage() {
    if (footer_ != nullptr) PlaceFooter();
    ++place_.page;
    StartPage();
    if (on_page_) on_page_(place_.page);
  }

  void PlaceFooter() {
    const BandContent content = LayOutBand(*footer_, layout_.font, nullptr, pictures_);
    Append(content.items, FooterTop());
  }

  void Append(const PageItems& items, qreal dy) {
    if (place_.page == wanted_) wanted_items_.Append(items, dy);
  }

  const ReportLayout& layout_;
  const ReportBand* header_;  // not owned; in layout_
  const ReportBand* footer_;  // not owned; in layout_
  qreal page_height_;
  BandPictures pictures_;
  int wanted_;
  PageBegun on_page_;
  PagePlace place_;
  ReportPage wanted_items_;
};

}  // namespace

Paginator::Paginator(const ReportLayout& layout) : layout_(layout) { starts_.emplace_back(); }

ReportPage Paginator::Walk(int from, int wanted, bool pictures) {
  TDataSet* data = layout_.dataSource != nullptr ? layout_.dataSource->DataSet() : nullptr;
  const ReportBand* detail = layout_.Band(BandKind::Detail);
  const bool rows = data != nullptr && data->Active() && detail != nullptr;
  std::optional<DataSetWalk> still;
  if (rows) still.emplace(*data);

  const PageStart begin = starts_.at(static_cast<size_t>(from));  // a copy: starts_ grows
  const int last = std::max(from, wanted);  // the walk ends once the page after it begins
  bool starting = false;
  PagePlace before;  // the place before the band being placed
  PageBuilder builder(layout_, pictures ? BandPictures::Read : BandPictures::Leave, wanted,
                      [&](int page) {
                        if (page < PagesBegun()) return;  // known already
                        PageStart start;
                        start.from_start = starting;
                        if (!starting) {
                          start.row = data->GetBookmark();
                          start.place = before;
                        }
                        starts_.push_back(std::move(start));
                      });
  if (begin.from_start) {
    starting = true;
    builder.Start();
    starting = false;
    if (rows) data->First();
  } else {
    builder.Resume(begin.place);
    data->GotoBookmark(begin.row);
  }
  if (rows) {
    while (!data->Eof() && builder.Place().page <= last) {
      before = builder.Place();
      builder.PlaceBand(*detail, data);
      data->Next();
    }
  }
  if (builder.Place().page <= last) {
    builder.Finish();
    complete_ = true;
  }
  return builder.TakeWanted();
}

int Paginator::LayOutPages(int count) {
  while (!complete_ && KnownPages() < count) Walk(PagesBegun() - 1, -1, false);
  return KnownPages();
}

bool Paginator::HasPage(int index) {
  if (index < 0) return false;
  LayOutPages(index);
  return index < PagesBegun();
}

ReportPage Paginator::Page(int index) {
  if (!HasPage(index)) throw Exception("The report has no page " + std::to_string(index + 1));
  return Walk(index, index, true);
}

std::vector<ReportPage> Paginate(const ReportLayout& layout) {
  Paginator walk(layout);
  const int count = walk.LayOutPages(std::numeric_limits<int>::max());
  std::vector<ReportPage> pages;
  pages.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) pages.push_back(walk.Page(i));
  return pages;
}
