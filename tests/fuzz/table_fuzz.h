// The body of the table fuzz target, shared by the libFuzzer target
// (table_fuzz.cpp) and its replay test (tests/engine/repair/repair_fuzz_test.cpp).
//
// The input is a list of mutations over the three files of a small table
// (six rows with memos and pictures, two of them deleted):
//   byte 0   file (value % 3: data, index, BLOB file) and kind (value / 3 % 4)
//   byte 1-2 offset (little-endian, taken modulo the file size + 1)
//   byte 3   length - 1 (modulo 32)
//   then     length bytes of data
// Kinds: 0 and 1 overwrite the bytes, 2 cuts the file at the offset, 3 writes
// a 32-bit value chosen by the first data byte (0, 1, -1, 512, the file size,
// the offset rounded to a block, a nearby offset, the data itself).
//
// Then the table is opened and scanned, repaired, and audited. Engine errors
// are expected anywhere (and conversion errors of damaged default texts while
// scanning); a crash, a hang, a sanitizer report, any other exception, or a
// repaired table that breaks an invariant are faults.
#pragma once

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "engine/table/data_file.h"
#include "engine/file_session.h"
#include "support/repair_table_support.h"
#include "platform/exceptions.h"

namespace table_fuzz {

// The pristine files of the small table, made once in dir.
inline const std::map<std::string, std::string>& Pristine(const std::string& dir) {
  static const std::map<std::string, std::string> files = [&] {
    const std::string path = dir + "/seed.DAT";
    repair_test::CreateTable(path);
    std::vector<repair_test::Row> rows;
    for (int i = 1; i <= 6; ++i) {
      repair_test::Row row;
      row.id = i;
      row.name = "Row" + std::to_string(i % 3);
      row.memo = std::string(static_cast<size_t>(i) * 300, static_cast<char>('a' + i));
      if (i % 2 == 0) row.pic = std::string(600, static_cast<char>('A' + i));
      row.deleted = i == 2 || i == 5;
      rows.push_back(row);
    }
    repair_test::AppendRows(path, rows);
    repair_test::Repair(path);
    std::map<std::string, std::string> out;
    for (const char* ext : {"DAT", "IDX", "BLB"}) out[ext] = repair_test::ReadFile(dir + "/seed." + ext);
    return out;
  }();
  return files;
}

inline void Mutate(std::map<std::string, std::string>& files, const uint8_t* data, size_t size) {
  static const char* const kFiles[] = {"DAT", "IDX", "BLB"};
  size_t at = 0;
  while (size - at >= 4) {
    std::string& file = files[kFiles[data[at] % 3]];
    const int kind = data[at] / 3 % 4;
    const size_t offset = (size_t{data[at + 1]} | size_t{data[at + 2]} << 8) % (file.size() + 1);
    const size_t length = data[at + 3] % 32 + 1;
    at += 4;
    const size_t n = std::min(length, size - at);
    const uint8_t* bytes = data + at;
    at += n;
    if (kind == 2) {
      file.resize(offset);
    } else if (kind == 3) {
      const uint8_t pick = n > 0 ? bytes[0] : 0;
      const uint32_t values[] = {0, 1, 0xFFFFFFFFu, 512, static_cast<uint32_t>(file.size()),
                                 static_cast<uint32_t>(offset / 512 * 512), static_cast<uint32_t>(offset + 18),
                                 n >= 5 ? uint32_t{bytes[1]} | uint32_t{bytes[2]} << 8 |
                                              uint32_t{bytes[3]} << 16 | uint32_t{bytes[4]} << 24
                                        : 7u};
      uint8_t value[4];
      le::PutU32(value, values[pick % 8]);
      if (file.size() < offset + 4) file.resize(offset + 4);
      std::memcpy(&file[offset], value, 4);
    } else {
      if (file.size() < offset + n) file.resize(offset + n);
      std::memcpy(&file[offset], bytes, n);
    }
  }
}

// Opens the table and reads every row in primary-key order with its BLOBs.
inline void Scan(const std::string& path) {
  TDataFile table;
  table.SetExclusive(true);
  table.SetReadOnly(true);
  table.SetFileName(path);
  table.Open();
  std::vector<uint8_t> buffer(static_cast<size_t>(table.LogicalRecordSize()));
  table.SelectIndex(0);
  table.First();
  for (int rows = 0; rows < 100000 && table.GetNextRecord(buffer.data()) == ec::None; ++rows) {
    for (uint16_t f = 1; f <= table.LogicalFieldCount(); ++f) {
      if (table.GetFieldDesc(true, f).type != fcBlob) continue;
      if (table.OpenBlob(true, f, buffer.data()) == ec::None) (void)table.CloseBlob(true, f, buffer.data());  // damage may refuse it too
    }
  }
}

// One input; dir is a directory of the caller's. Returns "" or the fault of
// a table that was repaired without error and yet breaks an invariant.
inline std::string RunOne(const uint8_t* data, size_t size, const std::string& dir) {
  std::map<std::string, std::string> files = Pristine(dir);
  Mutate(files, data, size);
  const std::string path = dir + "/t.DAT";
  for (const auto& [ext, bytes] : files) repair_test::WriteFile(dir + "/t." + ext, bytes);
  try {
    Scan(path);
  } catch (const Exception&) {
    // engine errors, and conversion errors of a damaged default value text
  }
  try {
    repair_test::Repair(path);
  } catch (const EVarnelEngineError&) {
    return {};
  }
  return repair_test::Audit(path);
}

}  // namespace table_fuzz
