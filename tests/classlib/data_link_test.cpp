/*
 * Checks what a data link hears and shows while its dataset moves, reloads, closes or is freed,
 * and how bookmarks and record numbers behave. The fixture joins twelve rows to a five-row grid
 * through a data source and clears the log after Open. Tests then move the dataset and call See,
 * which takes the events since the last call together with the active slot and the visible rows.
 * Further links of other sizes on the same source show how several views share one dataset window.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "classlib/dataset/data_source.h"
#include "dataset_fixture.h"
#include "support/recording_link.h"

namespace {

// Both ends are included: Names(2, 4) gives Row2, Row3 and Row4.
std::vector<std::string> Names(int first, int last) {
  std::vector<std::string> names;
  for (int i = first; i <= last; ++i) names.push_back("Row" + std::to_string(i));
  return names;
}

// Twelve rows seen by a grid link of 5 rows.
class GridLink : public testing::Test {
 protected:
  void SetUp() override {
    source->SetDataSet(fx.data);
    grid.SetBufferCount(5);
    grid.SetDataSource(source);
    fx.data->Open();
    // Opening sends events of its own; without this clear they would turn up in the first See of
    // each test.
    grid.Log().clear();
  }

  // What the grid saw since the last call, then what it shows.
  struct View {
    std::vector<std::string> heard;
    int active;
    std::vector<std::string> rows;
  };
  // Browse-mode checks (every navigation asks) are left out.
  View See() {
    // Reading also empties the log, so a test that wants to ignore a step's events calls See and
    // drops the result.
    std::vector<std::string> heard;
    for (const std::string& e : grid.Log()) {
      if (e != "link.CheckBrowseMode") heard.push_back(e);
    }
    View v{heard, grid.ActiveRecord(), grid.Rows("Name")};
    grid.Log().clear();
    return v;
  }
  void Expect(const View& v, const std::vector<std::string>& heard, int active, std::vector<std::string> rows) {
    EXPECT_EQ(v.heard, heard);
    EXPECT_EQ(v.active, active);
    EXPECT_EQ(v.rows, rows);
  }

  JournalFixture fx{12};
  TDataSource* source = new TDataSource(fx.root.get());
  // Declared last and so destroyed first, while the source and dataset it is attached to still
  // exist.
  TRecordingLink grid;
};

TEST_F(GridLink, SeesTheRightActiveRowDistancesAndRowsThroughNavigation) {
  Expect(See(), {}, 0, Names(1, 5));
  // Four steps take the active slot from 0 to 4 inside the window, so the rows stay put and each
  // distance is 0. The fifth step has no slot left and shifts the window by 1.
  for (int i = 1; i <= 4; ++i) fx.data->Next();
  Expect(See(), std::vector<std::string>(4, "link.DataSetScrolled(0)"), 4, Names(1, 5));
  fx.data->Next();
  Expect(See(), {"link.DataSetScrolled(1)"}, 4, Names(2, 6));
  fx.data->Prior();
  Expect(See(), {"link.DataSetScrolled(0)"}, 3, Names(2, 6));
  // Slot 3 plus 3 is 6, two past the last slot 4, so the window scrolls by 2 to Row4 through Row8.
  // The move by -6 then goes from slot 4 to -2, which scrolls by -2 and ends in slot 0.
  EXPECT_EQ(fx.data->MoveBy(3), 3);
  Expect(See(), {"link.DataSetScrolled(2)"}, 4, Names(4, 8));
  EXPECT_EQ(fx.data->MoveBy(-6), -6);
  Expect(See(), {"link.DataSetScrolled(-2)"}, 0, Names(2, 6));
  // A jump to the end reloads the window, so the link is told of a change and not of a scroll
  // distance.
  fx.data->Last();
  Expect(See(), {"link.DataSetChanged"}, 4, Names(8, 12));
  EXPECT_TRUE(fx.data->Eof());
  EXPECT_EQ(fx.data->MoveBy(1), 0);
  Expect(See(), {}, 4, Names(8, 12));
  // MoveBy returns the rows really moved: from Row12 there are 11 above. Slot 4 minus 11 is -7,
  // which is the scroll distance.
  EXPECT_EQ(fx.data->MoveBy(-100), -11);
  EXPECT_TRUE(fx.data->Bof());
  Expect(See(), {"link.DataSetScrolled(-7)"}, 0, Names(1, 5));
  fx.data->Prior();
  Expect(See(), {}, 0, Names(1, 5));
}

TEST_F(GridLink, ResyncCentresTheRowOrKeepsItsPlace) {
  fx.data->MoveBy(2);
  const TBookmark row3 = fx.data->GetBookmark();
  fx.data->Last();
  fx.data->GotoBookmark(row3);  // exact and centred
  EXPECT_EQ(fx.data->FieldByName("Name")->AsString(), "Row3");
  See();
  fx.data->MoveBy(7);  // Row10
  const TBookmark row10 = fx.data->GetBookmark();
  fx.data->First();
  See();
  fx.data->GotoBookmark(row10);
  // Row10 lands in slot 2, the middle of five, with two rows on either side.
  Expect(See(), {"link.DataSetChanged"}, 2, Names(8, 12));
  fx.data->Last();
  const TBookmark row12 = fx.data->GetBookmark();
  fx.data->First();
  fx.data->GotoBookmark(row12);  // no rows after it: the window fills backwards
  See();
  Expect(See(), {}, 4, Names(8, 12));
  fx.data->Prior();
  fx.data->Refresh();  // keeps the active row's place
  // Prior puts Row11 in slot 3, and Refresh reloads around that slot instead of centring the row.
  Expect(See(), {"link.DataSetScrolled(0)", "link.DataSetChanged"}, 3, Names(8, 12));
}

TEST_F(GridLink, ASmallerLinkFollowsTheActiveRowInsideTheDatasetsWindow) {
  TRecordingLink edit;
  edit.SetBufferCount(3);
  edit.SetDataSource(source);
  edit.Log().clear();
  fx.data->MoveBy(2);
  EXPECT_EQ(edit.ActiveRecord(), 2);
  EXPECT_EQ(edit.Rows("Name"), Names(1, 3));
  // The dataset's active slot becomes 3, still inside its window of five, so the grid's rows stay.
  // The small link ends at slot 2 and has to shift its own first row by 1.
  fx.data->Next();
  EXPECT_EQ(edit.Log().back(), "link.DataSetScrolled(1)");
  EXPECT_EQ(edit.ActiveRecord(), 2);
  EXPECT_EQ(edit.Rows("Name"), Names(2, 4));
  EXPECT_EQ(grid.Rows("Name"), Names(1, 5));
}

TEST_F(GridLink, ALinkThatWantsMoreRowsMakesTheDatasetFetchThem) {
  fx.data->Last();
  TRecordingLink tall;
  tall.SetDataSource(source);
  // At the end of the data there is nothing below Row12, so the three extra rows come from above.
  // The tall link shows Row5 to Row12, while the grid keeps the last five with its active slot
  // unchanged.
  tall.SetBufferCount(8);
  EXPECT_EQ(tall.ActiveRecord(), 7);
  EXPECT_EQ(tall.Rows("Name"), Names(5, 12));
  EXPECT_EQ(grid.Rows("Name"), Names(8, 12));
  EXPECT_EQ(grid.ActiveRecord(), 4);
  tall.SetDataSource(nullptr);
  fx.data->First();
  EXPECT_EQ(grid.Rows("Name"), Names(1, 5));
}

TEST_F(GridLink, DisabledControlsHearNothingUntilTheLastEnableSendsOneChange) {
  fx.data->DisableControls();
  // The calls nest: two disables need two enables before the links hear of changes again.
  fx.data->DisableControls();
  fx.data->MoveBy(7);
  fx.data->Edit();
  fx.data->FieldByName("Qty")->SetAsInteger(5);
  fx.data->Post();
  fx.data->Last();
  fx.data->EnableControls();
  // Only the requests to hand over pending input got through.
  EXPECT_EQ(See().heard, std::vector<std::string>{"link.UpdateData"});
  fx.data->EnableControls();
  // The move, the edit, the post and the jump to the end arrive as a single change.
  Expect(See(), {"link.DataSetChanged"}, 4, Names(8, 12));
  fx.data->EnableControls();  // one too many: nothing
  EXPECT_TRUE(grid.Log().empty());
}

TEST_F(GridLink, AStateChangeWhileDisabledIsToldAtTheEnd) {
  fx.data->DisableControls();
  fx.data->Close();
  // Until controls are enabled again, the link still reports itself active although the dataset is
  // closed.
  EXPECT_TRUE(grid.Active());
  fx.data->EnableControls();
  EXPECT_FALSE(grid.Active());
  EXPECT_EQ(grid.Log(), std::vector<std::string>{"link.ActiveChanged(off)"});
}

TEST_F(GridLink, TheLinkIsToldWhenItsDataSourceGoes) {
  delete source;
  source = nullptr;
  EXPECT_FALSE(grid.Active());
  EXPECT_EQ(grid.DataSource(), nullptr);
  EXPECT_EQ(grid.Log(), std::vector<std::string>{"link.ActiveChanged(off)"});
}

TEST_F(GridLink, ALinkIsToldWhenItFollowsAnotherOpenDatasetAndHoldsNoneThatIsFreed) {
  auto* other = new TArrayDataSet(fx.root.get(), JournalColumns());
  other->AddRow({Variant(1), Variant("Other1"), Variant(5), Variant::Null()});
  other->Open();
  auto* otherSource = new TDataSource(fx.root.get());
  otherSource->SetDataSet(other);
  // The cases depend on their order, each starting where the one before ended, so that every
  // change goes from one open dataset to the other. The link hears a single ActiveChanged(on),
  // with no "off" between.
  const struct {
    const char* what;
    std::function<void()> change;
    const char* firstRow;
  } changes[] = {
      {"the source's dataset", [&] { source->SetDataSet(other); }, "Other1"},
      {"back again", [&] { source->SetDataSet(fx.data); }, "Row1"},
      {"the link's source", [&] { grid.SetDataSource(otherSource); }, "Other1"},
  };
  for (const auto& c : changes) {
    SCOPED_TRACE(c.what);
    grid.Log().clear();
    c.change();
    EXPECT_EQ(See().heard, std::vector<std::string>{"link.ActiveChanged(on)"});
    EXPECT_EQ(grid.Rows("Name").front(), c.firstRow);
  }
  // By now the grid follows otherSource, so it learns of the freed dataset through a source that
  // is still alive.
  delete other;
  EXPECT_FALSE(grid.Active());
  EXPECT_EQ(grid.DataSet(), nullptr);
  EXPECT_EQ(See().heard, std::vector<std::string>{"link.ActiveChanged(off)"});
}

// The owner frees its components last first: the dataset before the source
// made earlier, which hears of it before the dataset's destructor runs.
TEST(DataSource, AnOwnerFreesADatasetBeforeItsSourceAndEnds) {
  auto root = std::make_unique<TComponent>(nullptr);
  auto* source = new TDataSource(root.get());
  auto* data = new TArrayDataSet(root.get(), JournalColumns());
  source->SetDataSet(data);
  data->Open();
  TRecordingLink link;
  link.SetDataSource(source);
  root.reset();
  EXPECT_EQ(link.DataSource(), nullptr);
  EXPECT_FALSE(link.Active());
}

TEST_F(GridLink, ACircularDataLinkIsRefused) {
  struct TDetail : TArrayDataSet {
    explicit TDetail(TComponent* owner) : TArrayDataSet(owner, JournalColumns()) {}
    TDataSource* Master = nullptr;
    // Makes the detail dataset depend on a master source, which is the step from dataset back to
    // source that a circle needs.
    TDataSource* GetDataSource() override { return Master; }
  };
  auto* detail = new TDetail(fx.root.get());
  detail->Master = source;  // detail follows fx.data through source
  auto* detailSource = new TDataSource(fx.root.get());
  detailSource->SetDataSet(detail);
  // Source would feed detail while detail already follows source, so joining them would close the
  // loop. The refusal leaves source on its old dataset.
  EXPECT_TRUE(source->IsLinkedTo(detail));
  EXPECT_FALSE(detailSource->IsLinkedTo(fx.data));
  EXPECT_EQ(ErrorOf([&] { source->SetDataSet(detail); }), "Circular datalinks are not allowed");
  EXPECT_EQ(source->DataSet(), fx.data);
}

// --- Bookmarks -------------------------------------------------------------------------

TEST_F(GridLink, BookmarksFindTheirRowCompareAndKnowTheirSize) {
  fx.data->MoveBy(4);
  const TBookmark row5 = fx.data->GetBookmark();
  EXPECT_EQ(row5.Size(), fx.data->BookmarkSize());
  fx.data->Next();
  const TBookmark row6 = fx.data->GetBookmark();
  EXPECT_EQ(fx.data->CompareBookmarks(row5, row6), -1);
  EXPECT_EQ(fx.data->CompareBookmarks(row6, row5), 1);
  EXPECT_EQ(fx.data->CompareBookmarks(row5, row5), 0);
  EXPECT_EQ(fx.data->CompareBookmarks(TBookmark(), TBookmark()), 0);
  EXPECT_TRUE(fx.data->BookmarkValid(row5));

  // A bookmark of the wrong size raises an error and an empty one is ignored; in both cases the
  // active row stays Row6.
  const uint8_t shorter[2] = {5, 0};
  EXPECT_FALSE(fx.data->BookmarkValid(TBookmark(shorter, 2)));
  EXPECT_EQ(ErrorOf([&] { fx.data->GotoBookmark(TBookmark(shorter, 2)); }),
            "Bookmark does not belong to the dataset's current order");
  EXPECT_EQ(fx.data->FieldByName("Name")->AsString(), "Row6");
  fx.data->GotoBookmark(TBookmark());  // names no row: nothing happens
  EXPECT_EQ(fx.data->FieldByName("Name")->AsString(), "Row6");

  fx.data->GotoBookmark(row5);
  EXPECT_EQ(fx.data->FieldByName("Name")->AsString(), "Row5");
  fx.data->Insert();
  // The new row is not stored yet, so there is nothing a bookmark could name.
  EXPECT_TRUE(fx.data->GetBookmark().Empty());
}

TEST_F(GridLink, RecNoAndRecordCountComeFromTheDataset) {
  fx.data->MoveBy(6);
  // Record numbers start at 1, so six rows past the first is 7. An inserted row that is not posted
  // has no number and gives -1.
  EXPECT_EQ(fx.data->RecNo(), 7);
  EXPECT_EQ(fx.data->RecordCount(), 12);
  fx.data->Insert();
  EXPECT_EQ(fx.data->RecNo(), -1);
}

}  // namespace
