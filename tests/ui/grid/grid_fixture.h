// The shared builder of the grid tests: a grid over an in-memory dataset of
// rows "Entry1" .. "EntryN" (Num 1 .. N), sized to show about five rows, on
// the columns Num and Name. Header-only.
//
//   GridFixture fx(12);
//   fx.Key(Qt::Key_Down);
//   EXPECT_EQ(fx.Selected(), "Entry2");
#pragma once

#include <QApplication>
#include <QHeaderView>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "classlib/dataset/field.h"
#include "classlib/dataset/native_codec.h"
#include "support/array_dataset.h"
#include "ui/grid/data_grid.h"
#include "support/qt/gestures.h"
#include "ui/support/guarded_screen.h"
#include "ui/support/memory_data.h"

// The in-memory dataset, numbering its rows or not, and able to jump to a
// row number as the engine's dataset does or not (then RecNo cannot be set).
class GridTestDataSet : public TArrayDataSet {
 public:
  using TArrayDataSet::TArrayDataSet;

  bool Sequenced = true;
  bool Jumps = true;

  bool IsSequenced() override { return Sequenced; }
  // Row Value has id Value while no row is deleted (ids count from 1).
  void SetRecNo(int Value) override {
    if (!Jumps) return;
    CheckBrowseMode();
    if (Value == RecNo()) return;
    Log.push_back("SetRecNo(" + std::to_string(Value) + ")");
    uint8_t bookmark[4];
    native::PutI32(bookmark, Value);
    DoBeforeScroll();
    InternalGotoBookmark(bookmark);
    Resync({rmCenter});
    DoAfterScroll();
  }
};

struct GridFixture : testing_support::GuardedScreen, testing_support::MemoryData<GridTestDataSet> {
  explicit GridFixture(int rows, bool sequenced = true, bool jumps = true)
      : MemoryData({{"Num", ftInteger}, {"Name", ftString, 20}}) {
    data->Sequenced = sequenced;
    data->Jumps = jumps;
    for (int i = 1; i <= rows; ++i) data->AddRow({Variant(i), Variant("Entry" + std::to_string(i))});
    data->Open();
    grid = new DataGrid(&form);
    grid->SetColumns({{"Num", "Number", 0}, {"Name", "Entry Name", 200}});
    grid->SetDataSource(source);
    const int rowHeight = grid->verticalHeader()->defaultSectionSize();
    grid->resize(380, grid->horizontalHeader()->sizeHint().height() + 5 * rowHeight + 2 * grid->frameWidth());
    form.resize(400, 400);
    form.show();
    QApplication::processEvents();
  }

  // The texts of a column, top to bottom, as the grid shows them.
  std::vector<std::string> Shown(int column) {
    std::vector<std::string> texts;
    for (int r = 0; r < grid->model()->rowCount(); ++r) {
      texts.push_back(grid->model()->index(r, column).data().toString().toStdString());
    }
    return texts;
  }
  std::string Selected() {
    return grid->model()->index(grid->currentIndex().row(), 1).data().toString().toStdString();
  }
  // The Num of the dataset's active row.
  int ActiveNum() { return data->FieldByName("Num")->AsInteger(); }
  int Fetches() const {
    return static_cast<int>(std::count_if(data->Log.begin(), data->Log.end(),
                                          [](const std::string& e) { return e.rfind("GetRecord", 0) == 0; }));
  }
  void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    testing_support::PressKey(grid, key, modifiers);
  }

  QWidget form;
  DataGrid* grid = nullptr;  // owned by form
};
