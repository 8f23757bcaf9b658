// Restructure tests: the journal table of the write tests filled with rows,
// a restructure call that records its events, and readers that work on any
// structure (values by field name, as text).
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <string>
#include <vector>

#include "engine/table/data_file.h"
#include "engine/file_session.h"
#include "engine/repair/table_swap.h"
#include "platform/conversions.h"
#include "platform/file_system.h"
#include "engine/table/write_fixture.h"

namespace restructure_test {

using write_test::Row;

// Names a parameterised case in test names by its description (what), each
// character other than a letter or digit as '_'.
struct NameByWhat {
  template <class Info>
  std::string operator()(const Info& info) const {
    std::string name = info.param.what;
    for (char& ch : name)
      if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return name;
  }
};

// What one restructure reported.
struct Events {
  std::map<TDataLossCause, int> losses;
  std::vector<int> progress;  // percent per call
  int LossCount() const {
    int n = 0;
    for (const auto& [cause, count] : losses) n += count;
    return n;
  }
};

// How the data-loss handler answers: from the nth event on (1-based, 0 =
// never) it sets stop asking, or clears continue.
struct Answer {
  int stopAskingAt = 0;
  int stopAt = 0;
};

class RestructureTest : public TableTest {
 protected:
  RestructureTest() { GetEngineSession()->PrivateDirectory = temp_.path(); }

  // The journal table holding rows (ids ascending), then the rows whose id
  // is in deleted removed again.
  void CreateJournal(const std::vector<Row>& rows, const std::vector<int32_t>& deleted = {}) {
    Create(write_test::JournalTable());
    TDataFile t;
    Open(t, true);
    for (const Row& row : rows) write_test::InsertRow(t, row);
    for (int32_t id : deleted) {
      ASSERT_TRUE(write_test::GotoId(t, id));
      t.DeleteRecord();
    }
    t.Close();
  }

  // Restructures t.DAT to spec; events go to events_ (a handler is attached
  // only when withHandler).
  void Restructure(TableSchema spec, bool withHandler = true, Answer answer = {},
                   uint16_t blobBlockSize = 512, uint16_t userWord1 = 1) {
    events_ = {};
    TDataFile t;
    t.SetExclusive(true);
    t.SetFileName(DataPath());
    if (withHandler) {
      t.OnDataLost = [this, answer, &t](void* sender, TDataLossCause cause, bool& go, bool& stopAsking) {
        EXPECT_EQ(sender, &t);
        const int n = ++events_.losses[cause] + CountOtherLosses(cause);
        if (answer.stopAskingAt != 0 && n >= answer.stopAskingAt) stopAsking = true;
        if (answer.stopAt != 0 && n >= answer.stopAt) go = false;
      };
    }
    t.OnRestructureProgress = [this](void*, int32_t, uint16_t percent) { events_.progress.push_back(percent); };
    t.RestructureTable(0, 0, userWord1, 0, spec.encrypted, spec.password, spec.description, blobBlockSize,
                       spec.fields, spec.indexes);
  }

  // Values of one field (by name) of every live row in primary-index order,
  // as text: numbers in decimal, texts and BLOBs as their bytes, "-" for NULL.
  std::vector<std::string> Column(const std::string& name) {
    TDataFile t;
    Open(t);
    const FieldDescriptor& f = t.GetFieldDescByName(true, name);
    std::vector<std::string> values;
    std::vector<uint8_t> buffer(static_cast<size_t>(t.LogicalRecordSize()));
    t.SelectIndex(0);
    t.First();
    while (t.GetNextRecord(buffer.data()) == ec::None) values.push_back(Text(t, f, buffer.data()));
    return values;
  }

  std::vector<std::string> FieldNames() {
    TDataFile t;
    Open(t);
    std::vector<std::string> names;
    for (uint16_t n = 1; n <= t.FieldCount(); ++n) names.push_back(t.GetFieldDesc(false, n).name);
    return names;
  }

  std::string DataPath() const { return dir_.Path("t.DAT"); }
  bool Exists(const std::string& name) const { return platform::FileExists(dir_.Path(name)); }
  // Bytes of t.DAT, t.IDX and t.BLB together.
  std::string TableBytes() const { return dir_.Read("t.DAT") + "|" + dir_.Read("t.IDX") + "|" + dir_.Read("t.BLB"); }

  Events events_;
  testing_support::TempDir temp_;  // the session's private directory

 private:
  int CountOtherLosses(TDataLossCause cause) const {
    int n = 0;
    for (const auto& [c, count] : events_.losses)
      if (c != cause) n += count;
    return n;
  }

  static std::string Text(TDataFile& t, const FieldDescriptor& f, const uint8_t* record) {
    uint8_t value[256] = {};
    bool isNull = true;
    if (f.type == fcBlob) {
      std::vector<uint8_t> copy(record, record + t.LogicalRecordSize());
      if (t.OpenBlob(true, f.fieldNumber, copy.data()) != ec::None) return "?";
      int32_t size = 0, got = 0;
      EXPECT_EQ(t.GetBlobSize(true, f.fieldNumber, copy.data(), size), ec::None);
      std::string data(static_cast<size_t>(size), '\0');
      if (size > 0) {
        EXPECT_EQ(t.ReadBlob(true, f.fieldNumber, copy.data(), 0, data.data(), size, got), ec::None);
      }
      EXPECT_EQ(t.CloseBlob(true, f.fieldNumber, copy.data()), ec::None);
      return size == 0 ? "-" : data;
    }
    t.GetFieldValue(true, f.fieldNumber, record, value, isNull);
    if (isNull) return "-";
    switch (f.type) {
      case fcString:
        return reinterpret_cast<const char*>(value);
      case fcInteger:
        return std::to_string(le::GetI32(value));
      case fcSmallInt:
        return std::to_string(static_cast<int16_t>(le::GetU16(value)));
      case fcFloat:
      case fcTimestamp:
        return FloatToStr(le::GetF64(value));
      default:
        return "type " + std::to_string(static_cast<int>(f.type));
    }
  }
};

}  // namespace restructure_test
