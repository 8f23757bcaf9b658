// The engine for a test, the journal's table shapes (built with TableSchema,
// table_schema.h), and rows written straight through a cursor.
// Header-only; shared by the engine tests and those of the layers above.
//
//   EngineRunning engine;                       // the engine for the test
//   testing_support::JournalTableSpec().Create(dir.Path("type1.DAT"));
//   EngineRows rows(dir.Path("type1.DAT"));
//   rows.Insert({{2, "first"}, {4, "Note"}});  // field number -> value
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <cstring>
#include <map>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "engine/table/data_file.h"
#include "engine/file_session.h"
#include "engine/format/le_codec.h"
#include "engine/varnel_engine_error.h"
#include "support/engine_running.h"
#include "support/table_schema.h"


// Runs body and returns the engine error it raised; fails the test when it
// raises nothing (the result then has code 0).
inline EVarnelEngineError CatchEngineError(const std::function<void()>& body) {
  try {
    body();
  } catch (const EVarnelEngineError& e) {
    return e;
  }
  ADD_FAILURE() << "no engine error raised";
  return EVarnelEngineError(0);
}

// The code of the engine error body raises; 0 when it raises none.
inline int32_t EngineErrorCodeOf(const std::function<void()>& body) {
  try {
    body();
  } catch (const EVarnelEngineError& e) {
    return e.ErrorCode();
  }
  return 0;
}

namespace testing_support {

// One Integer field "Id" under the primary index.
inline TableSchema IdTableSpec() { return TableSchema().Field("Id", fcInteger).Primary({1}); }

// The journal's shape: JNum auto-increment, JText string 250, JDate date,
// Category string 40, Notes memo, Rating integer; the primary index on JNum
// and a non-unique, case-insensitive "JDate" on JDate.
inline TableSchema JournalTableSpec() {
  return TableSchema()
      .Field("JNum", fcInteger, 0, fsAutoInc)
      .Field("JText", fcString, 250)
      .Field("JDate", fcDate)
      .Field("Category", fcString, 40)
      .Field("Notes", fcBlob, 0, fsMemo)
      .Field("Rating", fcInteger)
      .Primary({1})
      .Index("JDate", {3}, kCaseInsensitive);
}

// Lines of groups: Id auto-increment, Grp integer, Seq integer, Name string
// 10; the primary index on Id, "ByGrpSeq" on (Grp, Seq), and "ByName", a
// non-unique, case-insensitive index on Name.
inline TableSchema LinesTableSpec() {
  return TableSchema()
      .Field("Id", fcInteger, 0, fsAutoInc)
      .Field("Grp", fcInteger)
      .Field("Seq", fcInteger)
      .Field("Name", fcString, 10)
      .Primary({1})
      .Index("ByGrpSeq", {2, 3})
      .Index("ByName", {4}, kCaseInsensitive);
}

// Writes rows through a shared cursor of its own. Values: an integer for
// integer, date (day number) and word fields, a double for float and
// timestamp fields, a text for strings and memos.
class EngineRows {
 public:
  using Value = std::variant<int32_t, std::string, double>;

  explicit EngineRows(const std::string& path) {
    table_.SetFileName(path);
    table_.Open();
  }
  ~EngineRows() { table_.Close(); }
  EngineRows(const EngineRows&) = delete;
  EngineRows& operator=(const EngineRows&) = delete;

  TDataFile& Table() { return table_; }

  // Inserts one row; answers its record ID.
  uint32_t Insert(const std::map<uint16_t, Value>& values) {
    std::vector<uint8_t> record(static_cast<size_t>(table_.GetRecordSize()));
    table_.InitRecord(record.data());
    for (const auto& [number, value] : values) {
      const FieldDescriptor& f = table_.GetFieldDesc(true, number);
      if (f.type == fcBlob) {
        const std::string& text = std::get<std::string>(value);
        if (table_.OpenBlob(true, number, record.data()) != 0) throw std::runtime_error("OpenBlob");
        if (table_.WriteBlob(true, number, record.data(), 0, text.data(), static_cast<int32_t>(text.size())) != 0)
          throw std::runtime_error("WriteBlob");
        continue;
      }
      std::vector<uint8_t> bytes(512, 0);
      if (const auto* text = std::get_if<std::string>(&value)) {
        std::memcpy(bytes.data(), text->data(), text->size());
      } else if (const auto* number = std::get_if<double>(&value)) {
        le::PutF64(bytes.data(), *number);
      } else if (f.storageSize == 2) {
        le::PutU16(bytes.data(), static_cast<uint16_t>(std::get<int32_t>(value)));
      } else {
        le::PutI32(bytes.data(), std::get<int32_t>(value));
      }
      table_.SetFieldValue(true, number, record.data(), bytes.data(), false);
    }
    table_.InsertRecord(record.data());
    return TDataFile::GetRecordIDOf(record.data());
  }

 private:
  TDataFile table_;
};

}  // namespace testing_support
