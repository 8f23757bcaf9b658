// Opening a table in few reads: what a handler's read window serves, and a
// read failing at any point of an open.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "engine/engine_error.h"
#include "support/file_faults/fault_injection.h"
#include "write_fixture.h"

namespace {

using platform::fault::Op;
using write_test::Row;

int32_t CodeOf(const std::function<void()>& body) { return CatchEngineError(body).ErrorCode(); }

std::string ReadText(TFileHandler& h, int64_t at, int32_t count) {
  std::string out(static_cast<size_t>(count), '\0');
  h.Seek(at, 0);
  out.resize(static_cast<size_t>(h.Read(out.data(), count)));
  return out;
}

class OpenReadsTest : public write_test::WriteTest {};

TEST_F(OpenReadsTest, AWindowServesWhatItReadUntilAWriteOrADrop) {
  TFileHandler h;
  h.SetFileName(dir_.Write("w.dat", "0123456789"));
  h.Open();  // shared: a short read is an error
  platform::fault::ScopedFaults faults;
  {
    ReadWindowScope window(h, 2, 64);  // reaches past the end: holds "23456789"
    EXPECT_EQ(platform::fault::Calls(Op::kRead), 1);
    EXPECT_EQ(ReadText(h, 2, 4), "2345");
    EXPECT_EQ(ReadText(h, 6, 4), "6789");
    EXPECT_EQ(platform::fault::Calls(Op::kRead), 1);
    // Outside what it holds the disk answers, short read and all.
    EXPECT_EQ(ReadText(h, 0, 3), "012");
    EXPECT_EQ(CodeOf([&] { ReadText(h, 8, 4); }), ec::ReadError);
    EXPECT_EQ(platform::fault::Calls(Op::kRead), 3);
    // A write drops it: the bytes read next are the new ones.
    h.Seek(3, 0);
    h.Write("ab", 2);
    EXPECT_EQ(ReadText(h, 2, 4), "2ab5");
  }
  EXPECT_EQ(ReadText(h, 2, 4), "2ab5");
  // A window read that fails leaves the reads to the disk, which reports.
  platform::fault::FailNth(Op::kRead, 1, EIO, -1);
  ReadWindowScope window(h, 0, 64);
  EXPECT_EQ(CodeOf([&] { ReadText(h, 0, 4); }), ec::ReadError);
}

// Every read of an open failing in turn, once and for good: a failure the
// open cannot get past is reported as a read error with every file closed;
// one it gets past (a window read that the disk then answers) changes
// nothing that is read.
TEST_F(OpenReadsTest, EveryReadOfAnOpenMayFail) {
  CreateJournal();
  {
    TDataFile t;
    Open(t);
    for (int32_t id = 1; id <= 3; ++id) write_test::InsertRow(t, Row{id, "n" + std::to_string(id), id, "memo"});
  }
  const std::vector<Row> rows = RowsOnDisk();
  ASSERT_EQ(rows.size(), 3u);
  for (bool exclusive : {false, true}) {
    for (int count : {1, -1}) {
      for (int n = 1;; ++n) {
        SCOPED_TRACE(testing::Message() << "exclusive " << exclusive << " count " << count << " read " << n);
        TDataFile t;
        int32_t code = 0;
        {
          platform::fault::ScopedFaults faults;
          platform::fault::FailNth(Op::kRead, n, EIO, count);
          try {
            Open(t, exclusive);
          } catch (const EVarnelEngineError& e) {
            code = e.ErrorCode();
          }
          if (platform::fault::Injected() == 0) break;
        }
        if (code != 0) {
          EXPECT_EQ(code, ec::ReadError);
          EXPECT_FALSE(t.IsOpen());
          EXPECT_FALSE(t.IndexFile()->IsOpen());
          Open(t, exclusive);  // nothing was left holding the files
        }
        EXPECT_EQ(write_test::AllRows(t), rows);
        ASSERT_LT(n, 50);
      }
    }
  }
}

}  // namespace
