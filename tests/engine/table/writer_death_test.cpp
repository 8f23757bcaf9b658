// A writer process that dies at any moment: after each death the table opens
// in another process exactly as before or after the write under way (for an
// exclusive table: as at its open or after its closing flush), every index
// agrees with the records, every BLOB reads whole and belongs to its record,
// and repair finds nothing to mend.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "support/repair_table_support.h"
#include "support/file_faults/fault_injection.h"
#include "platform/file_system.h"
#include "support/child_process.h"
#include "old_or_new_fixture.h"

namespace {

using namespace write_test;
using testing_support::ChildProcess;
namespace fault = platform::fault;

class WriterDeath : public OldOrNewTest {
 protected:
  // Kills the operation at every write point, then lets it complete.
  void DieAtEveryWritePoint(const std::map<int32_t, Row>& after, const std::function<void(TDataFile&)>& op) {
    int points = 0;
    for (int n = 1;; ++n) {
      Reset();
      const bool died = DiesAt(n, false, op);
      ExpectOneOf(after, "death at write " + std::to_string(n));
      if (::testing::Test::HasFailure() || !died) break;
      ++points;
    }
    EXPECT_GT(points, 3);
  }
};

TEST_F(WriterDeath, AnInsertKilledAtAnyWriteLeavesTheTableBeforeOrAfterIt) {
  std::map<int32_t, Row> after = before_;
  after[100] = VersionOf(100, 0);
  DieAtEveryWritePoint(after, [](TDataFile& t) { InsertRow(t, VersionOf(100, 0)); });
}

TEST_F(WriterDeath, AMemoLargerThanTheBlockCacheKilledAtAnyWriteLeavesTheTableBeforeOrAfterIt) {
  // Its blocks reach the file before the flush, to make room in the cache.
  Row large = VersionOf(100, 0);
  large.memo.resize(600000);
  for (size_t i = 0; i < large.memo.size(); ++i) large.memo[i] = static_cast<char>('a' + i * 7 % 26);
  std::map<int32_t, Row> after = before_;
  after[100] = large;
  DieAtEveryWritePoint(after, [&](TDataFile& t) { InsertRow(t, large); });
}

TEST_F(WriterDeath, AModifyOfKeyAndMemoKilledAtAnyWriteLeavesTheTableBeforeOrAfterIt) {
  std::map<int32_t, Row> after = before_;
  after[7] = VersionOf(7, 1);
  DieAtEveryWritePoint(after, [](TDataFile& t) { ModifyRow(t, VersionOf(7, 1)); });
}

TEST_F(WriterDeath, ADeleteWithABlobKilledAtAnyWriteLeavesTheTableBeforeOrAfterIt) {
  ASSERT_FALSE(before_[12].memo.empty());
  std::map<int32_t, Row> after = before_;
  after.erase(12);
  DieAtEveryWritePoint(after, [](TDataFile& t) { DeleteRow(t, 12); });
}

// Rewrites a journal in its first format: magic "ZJOURNL1" and FNV-1a
// checksums over the header and over each part.
void ToFirstJournalFormat(const std::string& path) {
  std::string b;
  {
    std::ifstream in(path, std::ios::binary);
    b.assign(std::istreambuf_iterator<char>(in), {});
  }
  auto fnv = [&](size_t at, size_t n) {
    uint32_t h = 2166136261u;
    for (size_t i = 0; i < n; ++i) h = (h ^ static_cast<uint8_t>(b[at + i])) * 16777619u;
    return h;
  };
  auto put = [&](size_t at, uint32_t v) {
    for (size_t i = 0; i < 4; ++i) b[at + i] = static_cast<char>(v >> (8 * i));
  };
  auto get = [&](size_t at) {
    uint32_t v = 0;
    for (size_t i = 0; i < 4; ++i) v |= uint32_t{static_cast<uint8_t>(b[at + i])} << (8 * i);
    return v;
  };
  ASSERT_GE(b.size(), 40u);
  b[7] = '1';
  put(36, fnv(0, 36));
  for (size_t pos = 40; pos + 16 <= b.size() && b.compare(pos, 4, "PART") == 0;) {
    const size_t body = 8 + get(pos + 4);
    if (pos + body + 8 > b.size()) break;
    put(pos + body + 4, fnv(pos, body));
    pos += body + 8;
  }
  std::ofstream(path, std::ios::binary | std::ios::trunc) << b;
}

// A writer of the first journal format killed in its write: its journal is
// still played back.
TEST_F(WriterDeath, AJournalOfTheFirstFormatLeftByAKilledWriterIsPlayedBack) {
  int hot = 0;
  for (int n = 2;; ++n) {
    Reset();
    if (!DiesAt(n, false, [](TDataFile& t) { InsertRow(t, VersionOf(100, 0)); })) break;
    if (platform::SizeExactly(dir_.Path("t.JNL")) <= 0) continue;
    ++hot;
    ToFirstJournalFormat(dir_.Path("t.JNL"));
    ExpectOneOf(before_, "death at write " + std::to_string(n));
    if (::testing::Test::HasFailure()) break;
  }
  EXPECT_GT(hot, 3);
}

TEST_F(WriterDeath, AnExclusiveTableKilledWhileWritingOrClosingIsAsAtItsOpenOrAfterItsClose) {
  // A few hundred changes: enough for the caches to write some early.
  std::map<int32_t, Row> after = before_;
  auto changes = [](TDataFile& t) {
    for (int32_t id = 200; id < 900; ++id) InsertRow(t, VersionOf(id, 0));
    for (int32_t id = 1; id <= 40; id += 3) ModifyRow(t, VersionOf(id, 2));
    for (int32_t id = 2; id <= 40; id += 5) DeleteRow(t, id);
  };
  for (int32_t id = 200; id < 900; ++id) after[id] = VersionOf(id, 0);
  for (int32_t id = 1; id <= 40; id += 3) after[id] = VersionOf(id, 2);
  for (int32_t id = 2; id <= 40; id += 5) after.erase(id);
  // How many writes the whole run makes.
  Reset();
  ChildProcess count([&](ChildProcess::Channel& ch) {
    TDataFile t;
    Open(t, true);
    fault::Reset();
    changes(t);
    const int64_t early = fault::Calls(fault::Op::kWrite);
    t.Close();
    const int64_t writes = fault::Calls(fault::Op::kWrite);
    std::ofstream(dir_.Path("writes.txt")) << writes << ' ' << early;
    ch.Send('d');
    return 0;
  });
  ASSERT_EQ(count.Receive(), 'd');
  ASSERT_EQ(count.Wait(), 0);
  int writes = 0, beforeClose = 0;
  std::ifstream(dir_.Path("writes.txt")) >> writes >> beforeClose;
  ASSERT_GT(beforeClose, 10) << "the caches wrote nothing early";
  ASSERT_GT(writes, beforeClose);
  // Deaths spread over every write, the first and the last among them.
  int deaths = 0;
  for (int n = 1; n <= writes; n += std::max(1, writes / 60)) {
    Reset();
    ASSERT_TRUE(DiesAt(n, true, changes)) << n;
    ExpectOneOf(after, "death at write " + std::to_string(n) + " of " + std::to_string(writes));
    if (HasFailure()) return;
    ++deaths;
  }
  Reset();
  ASSERT_TRUE(DiesAt(writes, true, changes));
  ExpectOneOf(after, "death at the last write");
  EXPECT_GT(deaths, 20);
}

// --- random kills with several writers ---

// One writer's log: "B op id version" before each call, "E" after it
// returned; a restarted writer settles an unended op from the table first
// ("E" when it happened, "X" when not).
struct Op {
  char kind = 0;  // 'I'nsert, 'M'odify, 'D'elete
  int32_t id = 0;
  int version = 0;
};

class WriterLog {
 public:
  explicit WriterLog(const std::string& path) : path_(path) {}
  // The ops that happened and the one left open, if any.
  void Read(std::vector<Op>& done, Op* open) const {
    std::ifstream in(path_);
    std::string line;
    Op pending;
    bool isOpen = false;
    while (std::getline(in, line)) {
      if (in.eof()) break;  // a line cut short by the kill
      std::istringstream fields(line);
      char tag = 0;
      fields >> tag;
      if (tag == 'B') {
        fields >> pending.kind >> pending.id >> pending.version;
        isOpen = true;
      } else if (tag == 'E' && isOpen) {
        done.push_back(pending);
        isOpen = false;
      } else if (tag == 'X') {
        isOpen = false;
      }
    }
    if (open) *open = isOpen ? pending : Op{};
  }
  void Append(const std::string& line) const {
    const int fd = ::open(path_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return;
    const std::string text = line + "\n";
    if (::write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size())) ::_exit(98);
    ::close(fd);
  }

 private:
  std::string path_;
};

// The rows a writer's finished ops leave: id -> version.
std::map<int32_t, int> Replay(const std::vector<Op>& ops) {
  std::map<int32_t, int> rows;
  for (const Op& op : ops) {
    if (op.kind == 'D')
      rows.erase(op.id);
    else
      rows[op.id] = op.version;
  }
  return rows;
}

// The ops a writer has begun ("B" lines) over all its runs.
size_t BegunOps(const std::string& logPath) {
  std::ifstream in(logPath);
  size_t begun = 0;
  std::string line;
  while (std::getline(in, line)) {
    if (in.eof()) break;  // a line still being written
    if (!line.empty() && line[0] == 'B') ++begun;
  }
  return begun;
}

// Writes rows of its own (ids from base) until the stop file appears.
int RunWriter(const std::string& table, const std::string& logPath, const std::string& stopPath, int32_t base,
              unsigned seed, useconds_t pause) {
  WriterLog log(logPath);
  TDataFile t;
  t.SetFileName(table);
  t.LockWaitTime = 5;
  t.LockRetryCount = 255;
  t.Open();
  std::vector<Op> done;
  Op open;
  log.Read(done, &open);
  if (open.kind != 0) {
    const bool there = GotoId(t, open.id);
    int version = -1;
    if (there) {
      std::vector<uint8_t> buffer(static_cast<size_t>(t.LogicalRecordSize()));
      if (t.GetCurrentRecord(buffer.data(), false) != ec::None) throw std::runtime_error("not read");
      version = ReadRow(t, buffer.data()).score;
    }
    const bool happened = open.kind == 'D' ? !there : there && version == open.version;
    log.Append(happened ? "E" : "X");
    if (happened) done.push_back(open);
  }
  std::map<int32_t, int> rows = Replay(done);
  int32_t next = base;
  for (const Op& op : done) next = std::max(next, op.id + 1);
  std::mt19937 random(seed);
  while (!std::filesystem::exists(stopPath)) {
    Op op;
    const unsigned pick = random() % 10;
    if (rows.size() < 5 || pick < 4) {
      op = {'I', next++, 0};
    } else {
      auto it = rows.begin();
      std::advance(it, static_cast<long>(random() % rows.size()));
      op = {pick < 8 ? 'M' : 'D', it->first, it->second + 1};
    }
    log.Append(std::string("B ") + op.kind + " " + std::to_string(op.id) + " " + std::to_string(op.version));
    if (op.kind == 'I') InsertRow(t, VersionOf(op.id, 0));
    if (op.kind == 'M') ModifyRow(t, VersionOf(op.id, op.version));
    if (op.kind == 'D') DeleteRow(t, op.id);
    log.Append("E");
    ::usleep(pause);  // room for the others' locks
    if (op.kind == 'D')
      rows.erase(op.id);
    else
      rows[op.id] = op.version;
  }
  return 0;
}

TEST_F(WriterDeath, FourWritersOneKilledAtRandomMomentsLoseNoLoggedWriteAndTearNoRow) {
  const bool longer = std::getenv("ZELVO_LONG_KILL_TEST") != nullptr;
  const int kills = longer ? 2000 : 200;
  const std::string stop = dir_.Path("stop");
  auto logOf = [&](int w) { return dir_.Path("writer" + std::to_string(w) + ".log"); };
  auto start = [&](int w, unsigned seed) {
    return std::make_unique<ChildProcess>([&, w, seed](ChildProcess::Channel&) {
      return RunWriter(DataPath(), logOf(w), stop, 100000 * (w + 1), seed, w == 0 ? 0 : 100000);
    });
  };
  std::vector<std::unique_ptr<ChildProcess>> steady;
  for (int w = 1; w < 4; ++w) steady.push_back(start(w, 1000u + static_cast<unsigned>(w)));
  std::mt19937 random(42);
  size_t finished = 0;  // ops the victim's runs surely ended
  for (int k = 0; k < kills; ++k) {
    // Each run dies in its opening or a moment into its first or second
    // op, however fast the machine: its log says how far it got.
    const size_t begun = BegunOps(logOf(0));
    const size_t ops = random() % 3;
    auto victim = start(0, static_cast<unsigned>(k));
    while (BegunOps(logOf(0)) < begun + ops && !victim->Ended()) ::usleep(1000);
    ::usleep(static_cast<useconds_t>(random() % 3000));
    const int code = victim->Kill();
    ASSERT_TRUE(code == 128 + SIGKILL || code == 0) << "writer ended with " << code;
    if (ops > 1) finished += ops - 1;
  }
  std::ofstream(stop).put('s');
  for (auto& writer : steady) EXPECT_EQ(writer->Wait(), 0);
  // A last run of the killed writer settles its open op, then stops at once.
  EXPECT_EQ(start(0, 7)->Wait(), 0);

  std::map<int32_t, Row> expected = before_;
  for (int w = 0; w < 4; ++w) {
    std::vector<Op> done;
    Op open;
    WriterLog(logOf(w)).Read(done, &open);
    EXPECT_EQ(open.kind, 0) << "writer " << w;
    if (w == 0) {
      EXPECT_GE(done.size(), finished);
    }
    for (const auto& [id, version] : Replay(done)) expected[id] = VersionOf(id, version);
  }
  {
    TDataFile t;
    Open(t);
    const std::map<int32_t, Row> found = ById(AllRows(t));
    EXPECT_EQ(found.size(), expected.size());
    for (const auto& [id, row] : expected) {
      auto it = found.find(id);
      if (it == found.end()) {
        ADD_FAILURE() << "row " << id << " lost";
        continue;
      }
      EXPECT_EQ(it->second, row) << "row " << id << " torn or stale";
    }
    EXPECT_EQ(CheckTable(t), "");
  }
  EXPECT_EQ(repair_test::Repair(DataPath()), std::vector<std::string>{});
}

}  // namespace
