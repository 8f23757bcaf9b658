// Start-up in a fresh folder: the first run's samples, later runs, the
// first-run mark, start-up errors and closing by signal.
#include <csignal>
#include <filesystem>
#include <string>

#include "journal_start_fixture.h"

#include <algorithm>

#include "app/samples/sample_rows.h"
#include "platform/conversions.h"
#include "ui/guard/last_resort.h"

namespace app_testing {
namespace {

// The expected text goes through DateToStr, so these checks follow the date format in force
// instead of fixing one; the listings test does spell its dates out.
std::string DateText(int year, int month, int day) { return DateToStr(EncodeDate(year, month, day)); }
// Must name the same day as TestNow() in the fixture, which the fixed clock answers during a run;
// change the two together.
std::string Today() { return DateToStr(EncodeDate(2026, 3, 14)); }

// Numbers of the rows of one kind, in stored order.
std::vector<int> Numbers(const std::vector<Row>& rows, const std::string& field) {
  // The order of rows is kept, so comparing the result also checks the stored order. A missing
  // field makes at() throw, and text that is not a number makes stoi throw, so a bad row fails the
  // test and is not skipped.
  std::vector<int> numbers;
  for (const Row& row : rows) numbers.push_back(std::stoi(row.at(field)));
  return numbers;
}

using JournalStart = JournalStartTest;

TEST_F(JournalStart, TheFirstRunLoadsEverySampleOnceAndSetsTheCountersTo1000) {
  EXPECT_EQ(Run(), 0);
  EXPECT_TRUE(shown_);
  EXPECT_TRUE(Errors().empty());

  const auto journal = Rows("type1.dat");
  EXPECT_EQ(Numbers(journal, "Type1Num"), (std::vector<int>{1, 2}));
  EXPECT_EQ(journal[0].at("JournalName"), "Purchased Zelvo Condo from Fenwater Aquatics");
  EXPECT_EQ(journal[0].at("Category"), "Purchases");
  EXPECT_EQ(journal[1].at("Category"), "Various / Other");
  // The loader stamps the journal samples with the current day, which the clock guard holds at 14
  // March 2026.
  for (const Row& row : journal) EXPECT_EQ(row.at("JournalDate"), Today());

  const auto activities = Rows("type2.dat");
  ASSERT_EQ(activities.size(), 1u);
  EXPECT_EQ(activities[0].at("Type2Num"), "1");
  EXPECT_EQ(activities[0].at("ActivityDate"), Today());
  // Seven days after the activity's own date: 14 March gives 21 March.
  EXPECT_EQ(activities[0].at("DueDate"), DateText(2026, 3, 21));
  EXPECT_EQ(activities[0].at("Done"), "False");
  EXPECT_EQ(activities[0].at("Category"), "Tank Maintenance");

  const auto photos = Rows("type3.dat");
  // The numbers have gaps, so the number of rows cannot be read from the last one: twelve rows end
  // at 25. The loop below pairs row i with SamplePhotos()[i], which needs the stored order to
  // match the order of that list.
  EXPECT_EQ(Numbers(photos, "Type3Num"), (std::vector<int>{1, 4, 5, 9, 12, 13, 16, 17, 18, 20, 24, 25}));
  for (size_t i = 0; i < photos.size(); ++i) {
    // Unlike the journal and activity samples, the photos carry a fixed date that does not follow
    // the clock.
    EXPECT_EQ(photos[i].at("PhotoDate"), DateText(1999, 11, 20));
    EXPECT_EQ(photos[i].at("Category"), "");
    // Compares the stored BLOB byte for byte with the file in the generated pictures folder, the
    // source of the copies in "pics", so a picture that is decoded and encoded again on loading
    // would fail.
    EXPECT_EQ(photos[i].at("Pic"), ReadFile(GeneratedPicture(SamplePhotos()[i].PictureFile)))
        << SamplePhotos()[i].PictureFile;
  }

  const auto links = Rows("type4.dat");  // primary order: as loaded
  EXPECT_EQ(Numbers(links, "Type4Num"), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
  for (size_t i = 0; i < links.size(); ++i) {
    const Row& row = links[i];
    // rfind with position 0 can only match at the very start, so this is a "starts with" test.
    EXPECT_EQ(row.at("URL").rfind("https://", 0), 0u) << row.at("URL");
    // The leading dot and the closing slash are part of the match: the host needs a name in front
    // of the domain and a path separator after it.
    EXPECT_TRUE(row.at("URL").find(".example.com/") != std::string::npos ||
                row.at("URL").find(".example.org/") != std::string::npos)
        << row.at("URL");
    for (const char* stored_only : {"ParmURL", "ParmPrefix", "ParmSuffix", "URLSuffix", "ParmSeparator"}) {
      EXPECT_EQ(row.at(stored_only), "") << stored_only;
    }
    EXPECT_EQ(row.at("pic"), ReadFile(GeneratedPicture(SampleLinks()[i].PictureFile)));
  }

  // The samples use numbers below 1000 (the highest is 25), so counters starting at 1000 keep the
  // keeper's own rows clear of them.
  EXPECT_EQ(Counters().at("NextType1Num"), "1000");
  EXPECT_EQ(Counters().at("NextType2Num"), "1000");
  EXPECT_EQ(Counters().at("NextType3Num"), "1000");
  EXPECT_EQ(Counters().at("NextType4Num"), "1000");
}

TEST_F(JournalStart, MemosAreStoredAsLinesEndingInCarriageReturnLineFeed) {
  ASSERT_EQ(Run(), 0);
  const std::string activity = Rows("type2.dat").at(0).at("Details");
  const auto& lines = SampleActivities()[0].Details;
  // Each line gets its own ending, the last one too. The two endings in a row stand for an empty
  // middle line, so lines[1] is left out here and must stay empty in the sample.
  EXPECT_EQ(activity, lines[0] + "\r\n\r\n" + lines[2] + "\r\n");
  EXPECT_EQ(Rows("type1.dat").at(0).at("Details"), SampleJournalEntries()[0].Details[0] + "\r\n");
}

TEST_F(JournalStart, ASecondRunChangesNoRowOrCounter) {
  ASSERT_EQ(Run(), 0);
  // Covers all rows of the four record tables and the counters, so a reload that duplicated,
  // renumbered or restamped a sample would show up.
  const auto before = Snapshot();
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(Snapshot(), before);
  EXPECT_TRUE(Errors().empty());
}

// A journal counter of 999 is the mark that makes the next start load the samples. The first run
// here plants that mark and rows on both sides of the limit; the second run must act on it.
TEST_F(JournalStart, TheJournalCounterSetTo999ReloadsTheSamplesOnceAndKeepsTheKeepersRows) {
  ASSERT_EQ(Run([](TMainForm&) {
              TVarnelTable& journal = *Datamodule1->Type1Table;
              journal.Insert();
              journal.FieldByName("Type1Num")->SetAsInteger(1000);
              journal.FieldByName("JournalName")->SetAsString("My own entry");
              journal.Post();
              // This row lies below 1000 and so counts as a sample: the reload is expected to
              // remove it, while the row numbered 1000 stays.
              journal.Insert();
              journal.FieldByName("Type1Num")->SetAsInteger(999);
              journal.FieldByName("JournalName")->SetAsString("Numbered in the sample range");
              journal.Post();
              // The record tables are open while the window is shown; the counters' table is
              // opened just for this edit and closed again so that the next start reads the stored
              // values.
              TVarnelTable& defaults = *Datamodule1->DefaultsTable;
              defaults.Open();
              defaults.Edit();
              defaults.FieldByName("NextType1Num")->SetAsInteger(999);
              // A value other than 999 or 1000, to show that the reload sets this counter back as
              // well and not just the journal's.
              defaults.FieldByName("NextType3Num")->SetAsInteger(1234);
              defaults.Post();
              defaults.Close();
            }),
            0);

  ASSERT_EQ(Run(), 0);
  std::vector<int> numbers = Numbers(Rows("type1.dat"), "Type1Num");
  // Sorted so that the check does not depend on the primary order of the table.
  std::sort(numbers.begin(), numbers.end());
  EXPECT_EQ(numbers, (std::vector<int>{1, 2, 1000}));
  EXPECT_EQ(Rows("type3.dat").size(), 12u);
  EXPECT_EQ(Rows("type4.dat").size(), 9u);
  EXPECT_EQ(Counters().at("NextType1Num"), "1000");
  EXPECT_EQ(Counters().at("NextType3Num"), "1000");
}

TEST_F(JournalStart, AMissingSamplePictureIsAnApplicationErrorAndTheNextStartLoadsEachSampleOnce) {
  std::filesystem::remove(folder_.Path("pics/teal4.bmp"));
  EXPECT_EQ(Run(), kLastResortExitCode);
  EXPECT_FALSE(shown_);
  ASSERT_EQ(Errors().size(), 1u);
  EXPECT_EQ(Errors()[0].title.toStdString(), kLastResortTitle);
  // Ten characters: the word and the space after it.
  EXPECT_EQ(Errors()[0].text.left(10).toStdString(), "Exception ");
  EXPECT_TRUE(Errors()[0].text.contains(QStringLiteral("teal4.bmp"))) << Errors()[0].text.toStdString();
  EXPECT_EQ(Rows("type3.dat").size(), 11u);  // the rows before it stay
  // The counter still holds the mark, which is why the next start loads the samples again. That
  // load has to clear the 11 photos already stored, or there would be 23 instead of 12.
  EXPECT_EQ(Counters().at("NextType1Num"), "999");

  std::filesystem::copy_file(GeneratedPicture("teal4.bmp"), folder_.Path("pics/teal4.bmp"));
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(Rows("type1.dat").size(), 2u);
  EXPECT_EQ(Rows("type3.dat").size(), 12u);
  EXPECT_EQ(Rows("type4.dat").size(), 9u);
  EXPECT_EQ(Counters().at("NextType4Num"), "1000");
}

TEST_F(JournalStart, AMissingWelcomePictureIsShownInABoxAndTheJournalGoesOn) {
  std::filesystem::remove(folder_.Path("pics/zelvopic1.jpg"));
  // Starts as true so that the false expected below can only come from the loop having run and
  // looked at the panel.
  bool panel_visible = true;
  EXPECT_EQ(Run([&](TMainForm& form) {
              panel_visible = form.findChild<QWidget*>(QStringLiteral("OptionsGB"))->isVisible();
            }),
            0);
  EXPECT_FALSE(panel_visible);
  ASSERT_EQ(Errors().size(), 1u);
  // The application's own title tells a handled error, after which the run goes on, from the
  // last-resort box that ends it.
  EXPECT_EQ(Errors()[0].title.toStdString(), kApplicationTitle);
  EXPECT_EQ(Rows("type3.dat").size(), 12u);
}

TEST_F(JournalStart, AMissingTitlePictureIsShownInABoxAndStartUpGoesOn) {
  std::filesystem::remove(folder_.Path("pics/zelvotitle2.jpg"));
  EXPECT_EQ(Run(), 0);
  EXPECT_TRUE(shown_);
  ASSERT_EQ(Errors().size(), 1u);
  EXPECT_EQ(Errors()[0].title.toStdString(), kApplicationTitle);
  EXPECT_TRUE(Errors()[0].text.contains(QStringLiteral("zelvotitle2.jpg"))) << Errors()[0].text.toStdString();
  EXPECT_EQ(Rows("type1.dat").size(), 2u);
}

TEST_F(JournalStart, ALostCounterTableRestartsTheCountersAt1000AndKeepsTheKeepersEntries) {
  ASSERT_EQ(Run([](TMainForm&) {
              TVarnelTable& journal = *Datamodule1->Type1Table;
              journal.Insert();
              journal.FieldByName("Type1Num")->SetAsInteger(1000);
              journal.Post();
            }),
            0);
  // Both the data file and its index go, so the next start finds no counter table and makes a new
  // one. The samples are then loaded again, replacing numbers 1 and 2, and the row numbered 1000
  // survives.
  for (const char* file : {"data/defaults.dat", "data/defaults.IDX"}) {
    std::filesystem::remove(folder_.Path(file));
  }
  ASSERT_EQ(Run(), 0);
  std::vector<int> numbers = Numbers(Rows("type1.dat"), "Type1Num");
  std::sort(numbers.begin(), numbers.end());
  EXPECT_EQ(numbers, (std::vector<int>{1, 2, 1000}));
  // Kept as designed: the next journal entry gets 1000 again.
  EXPECT_EQ(Counters().at("NextType1Num"), "1000");
}

TEST_F(JournalStart, SigtermAndSigintCloseTheMainWindowAsItsCloseBoxDoesPostingThePendingEdit) {
  ASSERT_EQ(Run(), 0);
  for (int signal_number : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(signal_number);
    // The text differs for each signal, so the second pass cannot succeed on what the first one
    // stored.
    const std::string name = "Edited before signal " + std::to_string(signal_number);
    bool closed = false;
    EXPECT_EQ(Run([&](TMainForm& form) {
                TVarnelTable& journal = *Datamodule1->Type1Table;
                journal.First();
                // The edit is left without a Post on purpose; closing the window has to store it.
                journal.Edit();
                journal.FieldByName("JournalName")->SetAsString(name);
                std::raise(signal_number);
                // Raising the signal does not by itself close the window here: the close happens
                // while events are processed, so the loop must turn until the window is gone.
                ProcessEventsUntil([&] { return !form.isVisible(); });
                // Noted before Run() closes the window itself, since its exit code of 0 would not
                // show whether the signal had done so.
                closed = !form.isVisible();
              }),
              0);
    EXPECT_TRUE(closed);
    EXPECT_EQ(Rows("type1.dat").at(0).at("JournalName"), name);
  }
}

TEST_F(JournalStart, ASecondInstanceShowsOneEngineErrorBoxBecauseTheFirstHoldsTheTablesAndGoesOn) {
  ASSERT_EQ(Run(), 0);
  // Needs the run above, which creates the table file that the other process opens.
  TableHolder first(folder_.Path("data/type1.dat"));  // the first instance's journal table
  // Waits until the other process reports the table open; without this the start could get there
  // first and meet no conflict.
  ASSERT_TRUE(first.Ready());

  EXPECT_EQ(Run(), 0);
  EXPECT_TRUE(shown_);
  ASSERT_EQ(Errors().size(), 1u);
  EXPECT_EQ(Errors()[0].title.toStdString(), kApplicationTitle);
  EXPECT_TRUE(Errors()[0].text.contains(QStringLiteral("11013"))) << Errors()[0].text.toStdString();
  EXPECT_EQ(first.Release(), 0);
}

TEST_F(JournalStart, AFailedPostOnClosingKeepsTheMainWindowOpenWithTheEntryPending) {
  ASSERT_EQ(Run(), 0);
  // The table lock, on top of the shared opening, is what makes the post fail.
  TableHolder other(folder_.Path("data/type1.dat"), /*locked=*/true);
  ASSERT_TRUE(other.Ready());
  bool stayed_open = false;
  EXPECT_EQ(Run([&](TMainForm& form) {
              TVarnelTable& journal = *Datamodule1->Type1Table;
              journal.Insert();
              journal.FieldByName("JournalName")->SetAsString("Posted at the second close");
              form.close();
              stayed_open = form.isVisible() && journal.State() == dsInsert;
              // Letting go of the lock here, still inside the loop, allows the close that Run()
              // makes afterwards to post the entry.
              EXPECT_EQ(other.Release(), 0);
            }),
            0);  // the second close posts
  EXPECT_TRUE(stayed_open);
  // The start's box (the other process holds the table), then the post's.
  ASSERT_EQ(Errors().size(), 2u);
  EXPECT_EQ(Errors()[1].title.toStdString(), kApplicationTitle);
  // Two samples and the entry posted at the second close.
  EXPECT_EQ(Rows("type1.dat").size(), 3u);
}

TEST_F(JournalStart, ADataFolderThatIsAFileGivesOneBoxThenAnApplicationError) {
  // Written before the first start, so the name is taken when the journal wants its folder. The
  // start gets past the first box but cannot go on without tables, so the last-resort box follows
  // and no window is shown.
  folder_.Write("data", "not a folder");
  EXPECT_EQ(Run(), kLastResortExitCode);
  EXPECT_FALSE(shown_);
  ASSERT_EQ(Errors().size(), 2u);
  EXPECT_EQ(Errors()[0].title.toStdString(), kApplicationTitle);
  EXPECT_EQ(Errors()[1].title.toStdString(), kLastResortTitle);
}

TEST_F(JournalStart, TheRunLeavesNoTemporaryTableInTheFolder) {
  ASSERT_EQ(Run(), 0);
  for (const std::string& name : folder_.List()) EXPECT_NE(name.substr(0, 3), "TMP") << name;
}

}  // namespace
}  // namespace app_testing
