#include "ui/report/paginator.h"

#include <algorithm>
#include <limits>

#include "classlib/dataset/data_source.h"
#include "classlib/dataset/dataset.h"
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

class PageBuilder {
 public:
  explicit PageBuilder(const ReportLayout& layout)
      : layout_(layout),
        header_(layout.Band(BandKind::PageHeader)),
        footer_(layout.Band(BandKind::PageFooter)),
        page_height_(BandAreaHeight(layout.page)) {}

  void Start() {
    StartPage();
    if (const ReportBand* title = layout_.Band(BandKind::Title)) Place(*title, nullptr);
    body_top_ = y_;  // a detail band too tall for the rest of page 1 still starts there
  }

  // Places band, laid out for data's current row (data may be null for bands
  // without data elements).
  void Place(const ReportBand& band, TDataSet* data) {
    BandContent content = LayOutBand(band, layout_.font, data);
    for (;;) {
      const qreal room = FooterTop() - y_;
      if (content.height <= room) {
        pages_.back().Append(content.items, y_);
        y_ += content.height;
        return;
      }
      if (y_ > body_top_) {  // something is on this page already: try a fresh one
        NewPage();
        continue;
      }
      PageItems head = SplitAt(content.items, room);
      pages_.back().Append(head, y_);
      const qreal shift = content.items.Empty() ? content.height : TopOf(content.items);
      PageItems moved;
      moved.Append(content.items, -shift);
      content.items = std::move(moved);
      content.height = std::max<qreal>(0, content.height - shift);
      if (content.items.Empty()) {
        y_ = FooterTop();
        return;
      }
      NewPage();
    }
  }

  std::vector<ReportPage> Finish() {
    if (footer_ != nullptr && layout_.options.lastPageFooter) PlaceFooter();
    return std::move(pages_);
  }

 private:
  qreal FooterTop() const { return footer_ != nullptr ? page_height_ - footer_->height : page_height_; }

  void StartPage() {
    pages_.emplace_back();
    y_ = 0;
    const bool first = pages_.size() == 1;
    if (header_ != nullptr && (!first || layout_.options.firstPageHeader)) {
      const BandContent content = LayOutBand(*header_, layout_.font, nullptr);
      pages_.back().Append(content.items, 0);
      y_ = content.height;
    }
    body_top_ = y_;
  }

  void NewPage() {
    if (footer_ != nullptr) PlaceFooter();
    StartPage();
  }

  void PlaceFooter() {
    const BandContent content = LayOutBand(*footer_, layout_.font, nullptr);
    pages_.back().Append(content.items, FooterTop());
  }

  const ReportLayout& layout_;
  const ReportBand* header_;  // not owned; in layout_
  const ReportBand* footer_;  // not owned; in layout_
  qreal page_height_;
  std::vector<ReportPage> pages_;
  qreal y_ = 0;         // where the next band goes on the last page
  qreal body_top_ = 0;  // the last page's first place below its page header
};

}  // namespace

std::vector<ReportPage> Paginate(const ReportLayout& layout) {
  PageBuilder builder(layout);
  builder.Start();
  TDataSet* data = layout.dataSource != nullptr ? layout.dataSource->DataSet() : nullptr;
  const ReportBand* detail = layout.Band(BandKind::Detail);
  if (data != nullptr && data->Active() && detail != nullptr) {
    DataSetWalk walk(*data);
    data->First();
    while (!data->Eof()) {
      builder.Place(*detail, data);
      data->Next();
    }
  }
  return builder.Finish();
}
