// A repair test: a fresh table of rows with memos and pictures, built below
// the write operations and repaired once, so that it starts sound.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "support/repair_table_support.h"
#include "engine/engine_fixture.h"
#include "support/temp_dir.h"

class RepairTest : public EngineTest {
 protected:
  void SetUp() override { repair_test::CreateTable(path_); }

  // Removes the table's files and creates it again, empty.
  void Recreate(bool encrypted = false) {
    for (const char* extension : {"DAT", "IDX", "BLB"}) std::filesystem::remove(File(extension));
    repair_test::CreateTable(path_, encrypted);
  }

  // count rows: ids 1.., four names, memos of 0 to 1200 bytes, a picture on
  // every third row; rows in deleted are deleted (their BLOBs still chained).
  static std::vector<repair_test::Row> MakeRows(int count, std::vector<int> deleted = {}) {
    static const int kMemoSizes[] = {0, 10, 494, 495, 1200};
    std::vector<repair_test::Row> rows;
    for (int i = 1; i <= count; ++i) {
      repair_test::Row row;
      row.id = i;
      row.name = "Name" + std::to_string(i % 4);
      row.memo = Text(kMemoSizes[i % 5], i);
      if (i % 3 == 0) row.pic = Text(700, 1000 + i);
      for (int d : deleted) row.deleted |= d == i;
      rows.push_back(row);
    }
    return rows;
  }
  static std::string Text(size_t n, int seed) {
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 131 + static_cast<size_t>(seed) * 7) & 0xFF);
    return s;
  }
  static std::vector<repair_test::Row> Live(const std::vector<repair_test::Row>& rows) {
    std::vector<repair_test::Row> live;
    for (const auto& row : rows)
      if (!row.deleted) live.push_back(row);
    return live;
  }

  // Appends rows, repairs (which must report nothing) and checks the result.
  void Build(const std::vector<repair_test::Row>& rows) {
    repair_test::AppendRows(path_, rows);
    ASSERT_EQ(repair_test::Repair(path_), std::vector<std::string>{});
    std::vector<repair_test::Row> live;
    ASSERT_EQ(repair_test::Audit(path_, &live), "");
    ASSERT_EQ(live, Live(rows));
  }

  // A new table in place of the one at path_, holding rows (as Build).
  void BuildAfresh(const std::vector<repair_test::Row>& rows) {
    Recreate();
    Build(rows);
  }

  std::string File(const std::string& extension) const { return dir_.Path("t." + extension); }
  std::map<std::string, std::string> Snapshot() const {
    std::map<std::string, std::string> files;
    for (const char* ext : {"DAT", "IDX", "BLB"}) files[ext] = repair_test::ReadFile(File(ext));
    return files;
  }
  std::vector<std::string> Repair() { return repair_test::Repair(path_); }

  testing_support::TempDir dir_;
  std::string path_ = dir_.Path("t.DAT");
};
