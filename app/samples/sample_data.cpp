/*
 * Fills the four record tables with the sample rows, one table after another. A row goes through
 * Insert, assignments by field name and Post on the data module's own table components; SetLines
 * and LoadPicture serve the memo and picture columns. Nothing here looks for rows already loaded,
 * so a second call without DeleteSampleData adds them all again.
 */
#include "app/samples/sample_data.h"

#include <cmath>
#include <string>

#include "app/data/datamodule.h"
#include "app/samples/sample_rows.h"
#include "classlib/dataset/blob_field.h"
#include "classlib/string_list.h"
#include "components/table/varnel_table.h"
#include "platform/date_time.h"
#include "platform/file_system.h"

namespace {

// Assign takes an object, so the lines travel in a temporary string list; an empty string becomes
// an empty line.
void SetLines(TField* field, const std::vector<std::string>& lines) {
  TStringList list;
  for (const std::string& line : lines) list.Add(line);
  field->Assign(&list);
}

void LoadPicture(TField* field, const std::string& folder, const char* file) {
  // The cast is unchecked, so field must really be a TBlobField; the callers pass the ftGraphic
  // columns Pic and pic.
  static_cast<TBlobField*>(field)->LoadFromFile(folder + "/" + file);
}

}  // namespace

void LoadSampleData() {
  const std::string pics = platform::CurrentDirectory() + "/pics";
  // The fraction of a TDateTime is the time of day, so floor turns 45000.75 into 45000. The clock
  // is read once, and a load running past midnight still gives its rows one date.
  const TDateTime today = std::floor(Now());
  TDatamodule1& dm = *Datamodule1;

  for (const SampleJournalEntry& row : SampleJournalEntries()) {
    TVarnelTable& t = *dm.Type1Table;
    t.Insert();
    // The key RecordNum is left alone because it is an auto-increment column; this number is the
    // one DeleteSampleData filters on.
    t.FieldByName("Type1Num")->SetAsInteger(row.Number);
    t.FieldByName("JournalName")->SetAsString(row.Name);
    t.FieldByName("JournalDate")->SetAsDateTime(today);
    t.FieldByName("Category")->SetAsString(row.Category);
    SetLines(t.FieldByName("Details"), row.Details);
    t.Post();
  }
  for (const SampleActivity& row : SampleActivities()) {
    TVarnelTable& t = *dm.Type2Table;
    t.Insert();
    t.FieldByName("Type2Num")->SetAsInteger(row.Number);
    t.FieldByName("ActivityName")->SetAsString(row.Name);
    t.FieldByName("ActivityDate")->SetAsDateTime(today);
    // A TDateTime counts days, so adding 7 sets the due date a week after today.
    t.FieldByName("DueDate")->SetAsDateTime(today + row.DueAfterDays);
    t.FieldByName("Category")->SetAsString(row.Category);
    t.FieldByName("Done")->SetAsBoolean(false);
    SetLines(t.FieldByName("Details"), row.Details);
    t.Post();
  }
  const TDateTime photoDate = EncodeDate(kSamplePhotoYear, kSamplePhotoMonth, kSamplePhotoDay);
  for (const SamplePhoto& row : SamplePhotos()) {
    TVarnelTable& t = *dm.Type3Table;
    t.Insert();
    t.FieldByName("Type3Num")->SetAsInteger(row.Number);
    t.FieldByName("ResourceName")->SetAsString(row.Name);
    t.FieldByName("PhotoDate")->SetAsDateTime(photoDate);
    SetLines(t.FieldByName("Details"), {SamplePhotoDetails()});
    LoadPicture(t.FieldByName("Pic"), pics, row.PictureFile);
    t.Post();
  }
  for (const SampleLink& row : SampleLinks()) {
    TVarnelTable& t = *dm.Type4Table;
    t.Insert();
    t.FieldByName("Type4Num")->SetAsInteger(row.Number);
    t.FieldByName("LinkName")->SetAsString(row.Name);
    t.FieldByName("Category")->SetAsString(row.Category);
    t.FieldByName("URL")->SetAsString(row.Url);
    SetLines(t.FieldByName("Details"), row.Details);
    LoadPicture(t.FieldByName("pic"), pics, row.PictureFile);
    t.Post();
  }
}
