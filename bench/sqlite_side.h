// The SQLite side: the table t(id INTEGER PRIMARY KEY, name TEXT, d INTEGER,
// memo BLOB) with indexes on (name COLLATE NOCASE) and (d), in one database
// file. Every connection is pinned: journal_mode=DELETE, synchronous=OFF
// (FULL when durable),
// mmap_size=0, cache_size=-1024; exclusive use adds locking_mode=EXCLUSIVE
// and runs the writes of a workload in one transaction, shared use runs in
// autocommit. Statements are prepared once per connection.
#pragma once

#include <memory>
#include <string>

#include "bench/bench_side.h"

struct sqlite3;
struct sqlite3_stmt;

namespace bench {

class SqliteSide : public BenchSide {
 public:
  explicit SqliteSide(std::string directory);
  ~SqliteSide() override;

  // The cache_size a fresh connection has before it is pinned.
  static int DefaultCacheSize();

  void CreateTable() override;
  void SaveTable() override;
  void RestoreTable() override;
  void SetDurable(bool durable) override;
  void Open(bool exclusive) override;
  void Close() override;
  Work BulkInsert(const std::vector<BenchRow>& rows) override;
  Work SingleInserts(const std::vector<BenchRow>& rows) override;
  Work Lookups(const std::vector<int32_t>& ids) override;
  Work NameWalk() override;
  Work DateWalk(int32_t low, int32_t high) override;
  Work Deletes(const std::vector<int32_t>& ids) override;
  Work OpenFirstClose(int times) override;
  void ResetMemory() override;
  int64_t MemoryPeak() override;

 private:
  void Exec(const char* sql);
  sqlite3_stmt* Prepare(const char* sql);
  void Pin(bool exclusive);
  Work InsertAll(const std::vector<BenchRow>& rows);
  Work ReadRows(sqlite3_stmt* statement);

  std::string path_;
  std::string savedPath_;
  sqlite3* db_ = nullptr;
  bool exclusive_ = false;
  bool durable_ = false;
};

}  // namespace bench
