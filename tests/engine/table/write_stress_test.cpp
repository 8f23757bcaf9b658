// Several processes inserting, editing and deleting rows of one shared table
// at once: afterwards every committed row is there exactly once with its
// memo, and the table holds together.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <random>
#include <sstream>

#include "support/child_process.h"
#include "write_fixture.h"

using namespace write_test;
using testing_support::ChildProcess;

namespace {

// Forks worker processes that each apply a random mix of inserts, edits and deletes to their own
// ID range of one shared table, retrying whenever a lock gets in the way. Each worker mirrors its
// committed rows in a map and writes that map to a text file when done. The parent releases the
// workers together, waits for them, merges the text files and requires the table on disk to hold
// exactly those rows.
constexpr int kProcesses = 4;
constexpr int kOperations = 2000;

// The fill letter depends on ID and version and the first letter on the version alone, so a stale
// or foreign memo usually shows. MemoOf(100000, 1, 5) gives "Bffff", since 100001 % 26 is 5. No
// tab or newline can occur, which the result file format relies on.
std::string MemoOf(int32_t id, int version, size_t size) {
  std::string memo(size, static_cast<char>('a' + (id + version) % 26));
  if (size > 0) memo[0] = static_cast<char>('A' + version % 26);
  return memo;
}

bool IsLockConflict(const EVarnelEngineError& e) {
  const int32_t code = e.ErrorCode();
  return code == ec::RecordLocked || code == ec::LockFailure || code == ec::TableLocked;
}

// Runs op until it gets past the other processes' locks.
template <typename Op>
void Retrying(Op op) {
  // Attempts 0 to 50 make 51 tries, and a conflict on the last one is passed on. Each try runs op
  // from its start, so op must position itself again.
  for (int attempt = 0;; ++attempt) {
    try {
      op();
      return;
    } catch (const EVarnelEngineError& e) {
      if (!IsLockConflict(e) || attempt == 50) throw;
    }
  }
}

class WriteStressTest : public WriteTest {
 protected:
  // One process's work on its own rows (ids from base up): the rows it
  // committed are written to its result file.
  int Worker(int index) {
    const std::string result = dir_.Path("rows" + std::to_string(index) + ".txt");
    try {
      std::mt19937 random(static_cast<unsigned>(1234 + index));
      std::map<int32_t, Row> rows;
      std::map<int32_t, int> versions;
      // Process 0 starts at 100000 and process 3 at 400000. An operation uses at most one new ID,
      // so 2000 of them cannot reach the next range.
      const int32_t base = (index + 1) * 100000;
      int32_t nextId = base;
      TDataFile t;
      Open(t);
      std::vector<uint8_t> buffer(static_cast<size_t>(t.LogicalRecordSize()));
      // Needs a non-empty map, because the modulo would otherwise divide by zero; the insert
      // branch guarantees this by taking over below five rows.
      auto pickRow = [&]() {
        auto it = rows.begin();
        std::advance(it, static_cast<long>(random() % rows.size()));
        return it->first;
      };
      for (int op = 0; op < kOperations; ++op) {
        // Once five rows exist, 0 to 4 inserts, 5 to 7 edits and 8 or 9 deletes.
        const unsigned kind = random() % 10;
        const size_t memoSize = random() % 4 == 0 ? 0 : random() % 1600;
        if (rows.size() < 5 || kind < 5) {
          const int32_t id = nextId++;
          const Row row{id, "p" + std::to_string(index) + "-" + std::to_string(id % 97), static_cast<int32_t>(random() % 50),
                        MemoOf(id, 0, memoSize)};
          Retrying([&] { InsertRow(t, row); });
          // Recorded only after the insert returned, so the map never holds an uncommitted row.
          rows[id] = row;
        } else if (kind < 8) {
          const int32_t id = pickRow();
          Row row = rows[id];
          const int version = ++versions[id];
          // Now and then the key itself moves.
          if (random() % 4 == 0) row.id = nextId++;
          row.name = "e" + std::to_string(version % 13);
          row.score = static_cast<int32_t>(random() % 50);
          // Uses row.id rather than id, as the key may just have moved.
          row.memo = MemoOf(row.id, version, memoSize);
          Retrying([&] {
            if (!GotoId(t, id)) throw std::runtime_error("own row missing: " + std::to_string(id));
            const EngineErrorCode code = t.GetCurrentRecord(buffer.data(), true);
            // This is not an engine error, so Retrying lets it through and the worker ends; no
            // other process edits this row.
            if (code != ec::None) throw std::runtime_error("cannot edit own row: " + std::to_string(code));
            FillBuffer(t, buffer.data(), row);
            try {
              t.ModifyRecord(buffer.data(), true);
            } catch (...) {
              CloseBlobs(t, buffer.data());
              // A refused modify keeps its record lock, so it is released before the next attempt.
              t.UnlockRecord(0);
              throw;
            }
            CloseBlobs(t, buffer.data());
          });
          // The old key goes first, since row.id may differ; if it is unchanged, the next line
          // puts the row back.
          rows.erase(id);
          rows[row.id] = row;
        } else {
          const int32_t id = pickRow();
          Retrying([&] {
            if (!GotoId(t, id)) throw std::runtime_error("own row missing: " + std::to_string(id));
            t.DeleteRecord();
          });
          rows.erase(id);
        }
      }
      std::ofstream out(result);
      for (const auto& [id, row] : rows)
        out << row.id << '\t' << row.name << '\t' << row.score << '\t' << row.memo << '\n';
      return 0;
    } catch (const std::exception& e) {
      // The message goes to a side file because the exit code alone cannot carry it; the parent
      // adds it to its failure text.
      std::ofstream(result + ".error") << e.what();
      return 3;
    }
  }

  std::vector<Row> Expected() {
    std::vector<Row> rows;
    for (int i = 0; i < kProcesses; ++i) {
      std::ifstream in(dir_.Path("rows" + std::to_string(i) + ".txt"));
      std::string line;
      while (std::getline(in, line)) {
        std::istringstream fields(line);
        Row row;
        std::string id, score;
        std::getline(fields, id, '\t');
        std::getline(fields, row.name, '\t');
        std::getline(fields, score, '\t');
        // Reads to the end of the line, so an empty memo yields an empty string.
        std::getline(fields, row.memo);
        row.id = std::stoi(id);
        row.score = std::stoi(score);
        rows.push_back(row);
      }
    }
    std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.id < b.id; });
    return rows;
  }
};

TEST_F(WriteStressTest, ConcurrentWritersLoseNothing) {
  CreateJournal();
  std::vector<std::unique_ptr<ChildProcess>> workers;
  for (int i = 0; i < kProcesses; ++i) {
    workers.push_back(std::make_unique<ChildProcess>([this, i](ChildProcess::Channel& ch) {
      // Workers block here until the parent has started all of them, so that their writes overlap.
      if (ch.Receive() != 'g') return 1;
      return Worker(i);
    }));
  }
  for (auto& w : workers) w->Send('g');
  for (int i = 0; i < kProcesses; ++i) {
    const int code = workers[static_cast<size_t>(i)]->Wait();
    std::ifstream error(dir_.Path("rows" + std::to_string(i) + ".txt.error"));
    std::string message((std::istreambuf_iterator<char>(error)), std::istreambuf_iterator<char>());
    EXPECT_EQ(code, 0) << "process " << i << ": " << message;
  }
  const std::vector<Row> expected = Expected();
  // Without this, an empty table would match empty result files and the comparison would prove
  // nothing.
  ASSERT_FALSE(expected.empty());
  EXPECT_EQ(RowsOnDisk(), expected);
  EXPECT_EQ(CheckOnDisk(), "");
}

}  // namespace
