// The shared builder of the report tests: a small journal in memory (date,
// category, title, notes memo, picture) behind a data source, and a journal
// listing layout over it with the listing's bands and positions.
#pragma once

#include <QString>
#include <string>

#include "platform/date_time.h"
#include "platform/format_settings.h"
#include "ui/report/report_layout.h"
#include "ui/support/memory_data.h"

namespace testing_support {

struct JournalReportFixture : MemoryData<> {
  JournalReportFixture()
      : MemoryData({{"JournalDate", ftDate}, {"Category", ftString, 30}, {"JournalName", ftString, 50},
                    {"Details", ftMemo}, {"Pic", ftGraphic}}) {}

  // An entry dated day days after 2026-01-01.
  void AddEntry(int day, const std::string& category, const std::string& title,
                const std::string& details, const std::string& picture = {}) {
    const int date = static_cast<int>(EncodeDate(2026, 1, 1)) + 693594 + day;
    data->AddRow({Variant(date), Variant(category), Variant(title), Variant(details),
                  picture.empty() ? Variant::Null() : Variant(picture)});
  }

  // The journal listing: title band 57 high, detail band 69 high opening with
  // a line, Details growing; page footer 40 high.
  ReportLayout JournalLayout() {
    ReportLayout layout;
    layout.title = "Zelvo Care & Maintenance Journal Listing";
    layout.dataSource = source;
    const ReportFont title_font{"Times New Roman", 16, true};
    const ReportFont heading_font{"Times New Roman", 19, true};
    const ReportFont caption_font{"Times New Roman", 13, true};
    layout.AddBand(BandKind::Title, 57)
        .AddLabel("Zelvo Care & Maintenance", 280, 8, title_font)
        .AddLabel("Journal Listing", 309, 26, heading_font);
    layout.AddBand(BandKind::Detail, 69)
        .AddLine(8, 705, 0)
        .AddLabel("Date:", 8, 17, caption_font)
        .AddDataText("JournalDate", 68, 18, 80)
        .AddLabel("Category:", 8, 37, caption_font)
        .AddDataText("Category", 68, 37, 109)
        .AddLabel("Title:", 184, 19, caption_font)
        .AddDataText("JournalName", 224, 20, 480)
        .AddLabel("Notes:", 184, 37, caption_font)
        .AddDataText("Details", 224, 38, 480, true);
    layout.AddBand(BandKind::PageFooter, 40)
        .AddLabel("Zelvo Care & Maintenance Software -- Tarnwick Software Inc.    "
                  "www.example.com",
                  128, 24, ReportFont{"Times New Roman", 11, false});
    return layout;
  }

  FormatSettingsGuard settings;
};

}  // namespace testing_support
