/*
 * Measures one memo save from start to end on a table made for the purpose. An exclusive cursor
 * creates the table and goes out of scope, then a second, shared cursor opens it and fills a
 * record buffer. The memo is written into that record before the record is inserted, and the table
 * is deleted afterwards, so the next call starts afresh.
 */
#include "bench/blob_save.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <vector>

#include "engine/format/le_codec.h"
#include "engine/table/data_file.h"

namespace bench {

double BlobSaveMillis(const std::string& directory, int megabytes) {
  std::filesystem::create_directories(directory);
  const std::string name = directory + "/memo" + std::to_string(megabytes) + ".DAT";
  {
    std::vector<FieldDescriptor> fields(2);
    fields[0].fieldNumber = 1;
    fields[0].name = "Id";
    fields[0].type = fcInteger;
    fields[1].fieldNumber = 2;
    fields[1].name = "Memo";
    fields[1].type = fcBlob;
    fields[1].subtype = fsMemo;
    std::vector<IndexDescriptor> indexes(1);
    indexes[0].fieldNumbers[0] = 1;
    TDataFile table;
    table.SetExclusive(true);
    table.SetFileName(name);
    table.CreateTable(0, 0, 1, 0, false, "", "", 512, fields, indexes);
  }
  TDataFile table;
  table.SetFileName(name);
  table.Open();
  std::vector<uint8_t> record(static_cast<size_t>(table.LogicalRecordSize()));
  table.InitRecord(record.data());
  uint8_t id[4];
  le::PutI32(id, 1);
  table.SetFieldValue(true, 1, record.data(), id, false);
  // Built before the clock starts, so filling it is not measured.
  const std::vector<char> piece(size_t{1} << 20, 'm');
  const auto start = std::chrono::steady_clock::now();
  if (table.OpenBlob(true, 2, record.data()) != ec::None) throw std::runtime_error("memo not opened");
  // The shift turns the piece number into a byte offset: piece 3 starts at 3145728. The offset is
  // an int, so megabytes may be at most 2048.
  for (int i = 0; i < megabytes; ++i)
    if (table.WriteBlob(true, 2, record.data(), i << 20, piece.data(), static_cast<int32_t>(piece.size())) != ec::None)
      throw std::runtime_error("memo not written");
  table.InsertRecord(record.data());
  // The clock stops after the insert; closing the BLOB and deleting the table are not measured.
  const auto end = std::chrono::steady_clock::now();
  if (table.CloseBlob(true, 2, record.data()) != ec::None) throw std::runtime_error("memo not closed");
  table.Close();
  table.DeleteTable();
  return std::chrono::duration<double, std::milli>(end - start).count();
}

}  // namespace bench
