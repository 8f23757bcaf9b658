/*
 * Describes each printed listing as a title band, a detail band and a page footer. What differs
 * between listings sits in the kDesigns table, including a function that fills the detail band;
 * ListingLayout picks the row and adds the parts common to all. Positions are fixed pixel
 * coordinates within a band, so moving or widening one field means checking its neighbours.
 */
#include "app/listings/listing_layouts.h"

#include <array>

#include "platform/exceptions.h"

const char kListingFooter[] =
    "Zelvo Care & Maintenance Software -- Tarnwick Software Inc.    www.example.com";

namespace {

constexpr int kTitleBandHeight = 57;
constexpr int kFooterBandHeight = 40;

const ReportFont kCaptionFont{QStringLiteral("Times New Roman"), 13, true};
const ReportFont kProgramFont{QStringLiteral("Times New Roman"), 16, true};
const ReportFont kHeadingFont{QStringLiteral("Times New Roman"), 19, true};
const ReportFont kFooterFont{QStringLiteral("Times New Roman"), 11, false};
// A date with a four-digit year is 59 pixels wide in the report font, 55 a
// pixel smaller: the activities' dates, cut off at their 53 pixels, print
// two pixels smaller so that the longest of them prints whole.
const ReportFont kActivityDateFont{QStringLiteral("Times New Roman"), 11, false};

// One listing's differences from the others. The detail band is filled through a function pointer,
// so two listings can share one arrangement.
struct ListingDesign {
  const char* title;    // the print job's and the preview's name
  const char* heading;
  // Set by hand to suit the length of the heading: the long "Activity / To Do Listing" starts at
  // 277, "Journal Listing" at 309.
  int heading_x;
  // Must cover the lowest item fill_detail places: the photo ends at 44 + 233 = 277 within 288,
  // the link picture at 16 + 113 = 129 within 136.
  int detail_height;
  void (*fill_detail)(ReportBand& band);
};

void Caption(ReportBand& band, const char* text, int x, int y) {
  band.AddLabel(QString::fromLatin1(text), x, y, kCaptionFont);
}

// The journal's date has no width of its own: it ends where "Title:" begins.
constexpr int kJournalDateWidth = 184 - 68;

// Two columns: the date gets 184 - 68 = 116 pixels and the category ends at 68 + 109 = 177, both
// clear of the right column at 184.
void JournalDetail(ReportBand& band) {
  Caption(band, "Date:", 8, 17);
  band.AddDataText(QStringLiteral("JournalDate"), 68, 18, kJournalDateWidth);
  Caption(band, "Category:", 8, 37);
  band.AddDataText(QStringLiteral("Category"), 68, 37, 109);
  Caption(band, "Title:", 184, 19);
  band.AddDataText(QStringLiteral("JournalName"), 224, 20, 480);
  Caption(band, "Notes:", 184, 37);
  band.AddDataText(QStringLiteral("Details"), 224, 38, 480, true);
}

// Two dates share the first row, so each gets only 53 pixels: the first ends at 68 + 53 = 121
// before "Due:" at 127, the second at 156 + 53 = 209 before "Title:" at 216. The category below
// ends at 209 as well.
void ActivityDetail(ReportBand& band) {
  Caption(band, "Date:", 8, 17);
  band.AddDataText(QStringLiteral("ActivityDate"), 68, 18, 53, false, kActivityDateFont);
  Caption(band, "Due:", 127, 17);
  band.AddDataText(QStringLiteral("DueDate"), 156, 18, 53, false, kActivityDateFont);
  Caption(band, "Category:", 8, 37);
  band.AddDataText(QStringLiteral("Category"), 68, 37, 141);
  Caption(band, "Title:", 216, 19);
  band.AddDataText(QStringLiteral("ActivityName"), 256, 20, 450);
  Caption(band, "Notes:", 216, 37);
  band.AddDataText(QStringLiteral("Details"), 256, 38, 450, true);
}

// The picture lies under the name on the left and ends at 32 + 281 = 313; the date and notes start
// at 352, beyond the name's end at 48 + 297 = 345.
void PhotoDetail(ReportBand& band) {
  Caption(band, "Name:", 8, 19);
  band.AddDataText(QStringLiteral("ResourceName"), 48, 20, 297);
  Caption(band, "Date:", 352, 21);
  band.AddDataText(QStringLiteral("PhotoDate"), 388, 21, 61);
  Caption(band, "Notes:", 352, 37);
  band.AddDataText(QStringLiteral("Details"), 352, 54, 357, true);
  band.AddDataPicture(QStringLiteral("Pic"), QRect(32, 44, 281, 233));
}

// The texts end at 48 + 505 = 553, which leaves the picture its own column from 568 to 697.
void LinkDetail(ReportBand& band) {
  Caption(band, "Name:", 8, 19);
  band.AddDataText(QStringLiteral("LinkName"), 48, 20, 505);
  Caption(band, "URL:", 8, 35);
  band.AddDataText(QStringLiteral("URL"), 48, 36, 505, true);
  Caption(band, "Notes:", 8, 59);
  band.AddDataText(QStringLiteral("Details"), 48, 60, 505, true);
  band.AddDataPicture(QStringLiteral("pic"), QRect(568, 16, 129, 113));
}

// The row order is the listing number: row 0 is listing 1. Rows 1 and 2 share ActivityDetail and
// differ in their titles, headings and heading positions.
constexpr std::array<ListingDesign, 5> kDesigns = {{
    {"Zelvo Care & Maintenance Journal Listing", "Journal Listing", 309, 69, JournalDetail},
    {"Zelvo Care & Maintenance Activity Listing", "Activity Listing", 309, 69, ActivityDetail},
    {"Zelvo Care & Maintenance Activity /To Do Listing", "Activity / To Do Listing", 277, 69,
     ActivityDetail},
    {"Zelvo Care & Maintenance Photo Album Listing", "Photo Album Listing", 288, 288, PhotoDetail},
    {"Zelvo Care & Maintenance Internet Link List", "Internet Link List", 300, 136, LinkDetail},
}};

}  // namespace

ReportLayout ListingLayout(int n, TDataSource* source) {
  // Checked before the cast below, where n = 0 would wrap to a huge index.
  if (n < 1 || n > static_cast<int>(kDesigns.size())) throw Exception("No listing of that number");
  const ListingDesign& design = kDesigns[static_cast<size_t>(n - 1)];
  ReportLayout layout;
  layout.title = QString::fromLatin1(design.title);
  // Only the pointer is stored here, so the caller keeps ownership of the source.
  layout.dataSource = source;
  // Each band is filled before the next is added (adding moves the bands).
  ReportBand& title = layout.AddBand(BandKind::Title, kTitleBandHeight);
  title.AddLabel(QStringLiteral("Zelvo Care & Maintenance"), 280, 8, kProgramFont);
  title.AddLabel(QString::fromLatin1(design.heading), design.heading_x, 26, kHeadingFont);

  ReportBand& detail = layout.AddBand(BandKind::Detail, design.detail_height);
  detail.AddLine(8, 705, 0);
  // The band needs its height before this call, as the fill functions place items but never set a
  // height.
  design.fill_detail(detail);

  ReportBand& footer = layout.AddBand(BandKind::PageFooter, kFooterBandHeight);
  footer.AddLabel(QString::fromLatin1(kListingFooter), 128, 24, kFooterFont);
  return layout;
}
