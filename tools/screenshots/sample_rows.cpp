// The tables' headers come before any of Qt's (its keyword macros).
#include "components/table/varnel_table.h"

#include "tools/screenshots/sample_rows.h"

#include <string>
#include <vector>

#include "app/data/datamodule.h"
#include "classlib/dataset/blob_field.h"
#include "classlib/dataset/field.h"

namespace {

using Values = std::vector<std::pair<const char*, std::string>>;

// Adds one posted row. Values go in as text whatever kind of field takes them, and an empty
// picture leaves the picture field untouched.
void AddRow(TVarnelTable* table, const Values& values, const QString& picture_field = {},
            const QString& picture = {}) {
  table->Insert();
  // A field that is not listed is not set here, as with Details of the second activity below.
  for (const auto& [field, value] : values) table->FieldByName(field)->SetAsString(value);
  if (!picture.isEmpty()) {
    // The cast is not checked at run time, so picture_field must name a blob field.
    static_cast<TBlobField*>(table->FieldByName(picture_field.toStdString()))
        ->LoadFromFile(picture.toStdString());
  }
  // The post comes last so that the values and the picture go into the same new row.
  table->Post();
}

}  // namespace

// Fills each table through AddRow, one insert and post per row. Dates are text with the month
// first, as in 11/14/2026, and the numbers start at 1000 in each table separately.
void AddScreenshotRows(TDatamodule1& module, const QString& pics) {
  AddRow(module.Type1Table, {{"JournalName", "First day in the new tank"},
                             {"JournalDate", "11/2/2026"},
                             {"Category", "Tank Maintenance"},
                             {"Details", "Moved Rubin into the planted 20 litre tank.\r\n"
                                         "He explored every plant within an hour.\r\n"
                                         "Water 26 degrees, pH 7.0."},
                             {"Type1Num", "1000"}});
  AddRow(module.Type1Table, {{"JournalName", "Started on frozen brine shrimp"},
                             {"JournalDate", "11/9/2026"},
                             {"Category", "Feeding Habits"},
                             {"Details", "Thawed a quarter cube; eaten in a minute."},
                             {"Type1Num", "1001"}});
  AddRow(module.Type2Table, {{"ActivityName", "Weekly water change"},
                             {"ActivityDate", "11/14/2026"},
                             {"DueDate", "11/21/2026"},
                             {"Category", "Tank Maintenance"},
                             {"Done", "False"},
                             {"Details", "Change a quarter of the water.\r\nRinse the sponge."},
                             {"Type2Num", "1000"}});
  AddRow(module.Type2Table, {{"ActivityName", "Buy a spare heater"},
                             {"ActivityDate", "11/15/2026"},
                             {"DueDate", "11/30/2026"},
                             {"Category", "Purchases"},
                             {"Done", "True"},
                             {"Type2Num", "1001"}});
  // Each entry holds the title, the picture's file name and the date, in that order, so the loop
  // takes the date from index 2 and the file from index 1.
  const char* photos[][3] = {{"Red male, six months", "red1.bmp", "11/3/2026"},
                             {"Royal blue at the surface", "royal1.bmp", "11/5/2026"},
                             {"Marbled female", "pas2.bmp", "11/7/2026"},
                             {"Turquoise pair", "teal3.bmp", "11/8/2026"}};
  // Counted up once per photo, after use: the four photos get 1000 to 1003.
  int number = 1000;
  for (const auto& photo : photos) {
    AddRow(module.Type3Table,
           {{"ResourceName", photo[0]},
            {"PhotoDate", photo[2]},
            {"Details", "Taken in the morning light."},
            {"Type3Num", std::to_string(number++)}},
           QStringLiteral("Pic"), pics + "/" + QString::fromLatin1(photo[1]));
  }
  // The fourth text is the picture's file name, joined to pics in the loop.
  const char* links[][4] = {
      {"Zelvo Care Pages", "https://example.org/zelvo-care", "Research", "zelvolnk.bmp"},
      {"Keepers' Forum", "https://forum.example.org/zelvo", "Various / Other", "feedback.bmp"},
      {"Tank Supplies", "https://shop.example.com/tanks", "Purchases", "products.bmp"}};
  // Started again because the links are numbered in a table of their own: 1000 to 1002.
  number = 1000;
  for (const auto& link : links) {
    AddRow(module.Type4Table,
           {{"LinkName", link[0]},
            {"URL", link[1]},
            {"Category", link[2]},
            {"Details", "Bookmarked for later reading."},
            {"Type4Num", std::to_string(number++)}},
           QStringLiteral("pic"), pics + "/" + QString::fromLatin1(link[3]));
  }
  // Comes after the inserts, because inserting moves a table's cursor.
  for (TVarnelTable* table : {module.Type1Table, module.Type2Table, module.Type3Table, module.Type4Table}) {
    table->First();
  }
}
