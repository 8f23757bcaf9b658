// The record cache's own index and order links, and flushes that write long
// runs in bounded pieces.
#include <cerrno>
#include <cstring>
#include <iterator>
#include <set>
#include <vector>

#include "engine/data_file_fixture.h"
#include "engine/engine_error_code.h"
#include "support/file_faults/fault_injection.h"

namespace {

using platform::fault::Calls;
using platform::fault::FailNth;
using platform::fault::Op;
using platform::fault::ScopedFaults;

void SetValue(TRecord* r, int32_t value) {
  std::memcpy(r->GetBuffer() + 10, &value, 4);
  r->SetModified();
}

int32_t StoredValue(const std::string& bytes, int64_t position) {
  int32_t v;
  std::memcpy(&v, bytes.data() + position + 10, 4);
  return v;
}

using RecordCacheMemoryTest = SmallTableTest;

// Enough records to grow the index several times; erasing and trimming in
// between must keep the index, the order and the count in step.
TEST_F(RecordCacheMemoryTest, IndexAndOrderStayInStepThroughGrowthEraseAndTrim) {
  MakeTable(600);
  TDataFile table;
  OpenTable(table);
  RecordCache& cache = const_cast<RecordCache&>(table.Cache());
  for (uint32_t n = 1; n <= 600; ++n) table.GetRecord(n, 1, rdForward);
  for (uint32_t n = 2; n <= 600; n += 3) cache.Erase(cache.Find(n));
  SetValue(table.GetRecord(1, 1, rdForward), 7);  // modified: survives the trim
  cache.TrimTo(100);
  const std::vector<uint32_t> order = cache.Order();
  ASSERT_EQ(order.size(), cache.Count());
  EXPECT_EQ(cache.Count(), 100u);
  EXPECT_EQ(order.front(), 1u);
  std::set<uint32_t> seen;
  for (uint32_t n : order) {
    ASSERT_NE(cache.Find(n), nullptr) << n;
    EXPECT_EQ(cache.Find(n)->RecordNumber(), n);
    EXPECT_EQ(n == 1 ? 7 : int32_t(n), ValueOf(cache.Find(n)));
    seen.insert(n);
  }
  for (uint32_t n = 1; n <= 600; ++n)
    if (!seen.count(n)) {
      EXPECT_EQ(cache.Find(n), nullptr) << n;
    }
  // The most recently used are the ones kept: 501..600 less the erased.
  EXPECT_GE(*std::next(seen.begin()), 400u);
  EXPECT_EQ(cache.Front()->BufferSize(), size_t(table.LogicalRecordSize()));
}

// A long run of modified records goes out in pieces of at most 32 KiB (2,340
// records of 14 bytes), each after its before-image went to the rollback
// journal; a failed piece leaves its records and the later ones modified,
// the earlier ones written and clean.
TEST_F(RecordCacheMemoryTest, LongRunIsWrittenInBoundedPieces) {
  MakeTable(5000);
  TDataFile table;
  OpenTable(table);
  for (uint32_t n = 1; n <= 5000; ++n) SetValue(table.GetRecord(n, 1, rdForward), int32_t(n * 3));
  {
    ScopedFaults faults;
    FailNth(Op::kWrite, 4, EIO);  // journal, piece 1, journal, piece 2
    EXPECT_EQ(CatchEngineError([&] { table.FlushRecords(); }).ErrorCode(), ec::WriteError);
  }
  EXPECT_FALSE(table.GetRecord(2340, 1, rdForward)->Modified());
  EXPECT_TRUE(table.GetRecord(2341, 1, rdForward)->Modified());
  EXPECT_TRUE(table.GetRecord(5000, 1, rdForward)->Modified());
  {
    ScopedFaults faults;
    table.FlushRecords();
    // 2341..4680 (journalled already), then 4681..5000 after its journal part
    EXPECT_EQ(Calls(Op::kWrite), 3);
  }
  const std::string bytes = dir_.Read("small.DAT");
  for (uint32_t n : {1u, 2340u, 2341u, 4680u, 4681u, 5000u})
    EXPECT_EQ(StoredValue(bytes, table.RecordPosition(n)), int32_t(n * 3)) << n;
  EXPECT_TRUE(table.Cache().DirtyRecords().empty());
}

}  // namespace
