// Tables on disk and statements run over them, with answers rendered as
// text rows ("NULL" for a missing value) for the query tests.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <variant>
#include <vector>

#include "engine/table/data_file.h"
#include "sql/data_query.h"
#include "sql_test_support.h"
#include "support/table_schema.h"
#include "support/temp_dir.h"

namespace sqltest {

struct Col {
  std::string name;
  FieldTypeCode type;
  uint8_t size = 0;
  FieldSubtypeCode subtype = fsNone;
  std::string defaultValue{};
  std::string expression{};  // a calculated field's expression text
};

// nullptr_t: NULL; int64_t: any integer type or boolean; double; string.
using Cell = std::variant<std::nullptr_t, int64_t, double, std::string>;
using Row = std::vector<Cell>;

class QueryTest : public SqlTest {
 protected:
  QueryTest() { GetEngineSession()->PrivateDirectory = dir_.Path(""); }

  // The primary index keys field 1: a table whose first column is not an
  // AutoInc one gets a leading AutoInc "id" (rows then give the other
  // columns only, and index field numbers count without it).
  void MakeTable(const std::string& name, std::vector<Col> cols, const std::vector<Row>& givenRows,
                 std::vector<std::vector<uint16_t>> indexes = {}) {
    std::vector<Row> rows = givenRows;
    if (cols.empty() || cols[0].subtype != fsAutoInc) {
      cols.insert(cols.begin(), Col{"id", fcInteger, 0, fsAutoInc, ""});
      for (Row& r : rows) r.insert(r.begin(), int64_t{0});
      for (auto& ix : indexes)
        for (auto& f : ix) ++f;
    }
    testing_support::TableSchema spec;
    for (const Col& c : cols) {
      spec.Field(c.name, c.type, c.size, c.subtype);
      spec.fields.back().defaultValue = c.defaultValue;
      if (!c.expression.empty()) spec.Calculated(c.expression);
    }
    spec.Primary({1});
    for (const auto& fieldsOfIndex : indexes)
      spec.Index("ix" + std::to_string(spec.indexes.size()), fieldsOfIndex, kDuplicates);
    spec.Create(dir_.Path(name));
    TDataFile t;
    t.SetExclusive(true);
    t.SetFileName(dir_.Path(name));
    t.KeepNonFinite = true;  // rows may hold what an older program stored: NaN, infinities
    t.Open();
    std::vector<uint8_t> rec(static_cast<size_t>(t.GetRecordSize()));
    for (const Row& r : rows) {
      t.InitRecord(rec.data());
      for (size_t i = 0; i < r.size(); ++i) {
        const FieldDescriptor& f = t.GetFieldDesc(true, static_cast<uint16_t>(i + 1));
        if (f.IsAutoInc()) continue;
        ExpressionValue v;
        if (std::holds_alternative<std::nullptr_t>(r[i])) {
          t.SetFieldValue(true, f.fieldNumber, rec.data(), nullptr, false);
          continue;
        }
        switch (f.type) {
          case fcString: SetValueText(v, std::get<std::string>(r[i])); break;
          case fcSmallInt: SetValueI16(v, static_cast<int16_t>(std::get<int64_t>(r[i]))); break;
          case fcWord:
          case fcBoolean: SetValueU16(v, static_cast<uint16_t>(std::get<int64_t>(r[i]))); break;
          case fcInteger:
          case fcDate: SetValueI32(v, static_cast<int32_t>(std::get<int64_t>(r[i]))); break;
          case fcFloat:
          case fcTimestamp:
            SetValueF64(v, std::holds_alternative<double>(r[i])
                               ? std::get<double>(r[i])
                               : static_cast<double>(std::get<int64_t>(r[i])));
            break;
          default: break;
        }
        t.SetFieldValue(true, f.fieldNumber, rec.data(), v.Value.data(), false);
      }
      t.InsertRecord(rec.data());
    }
  }

  // Prepares sql over the test folder.
  std::unique_ptr<TDataQuery> Prepare(const std::string& sql, bool live = false) {
    auto q = std::make_unique<TDataQuery>();
    q->RequestLive = live ? 1 : 0;
    q->SetDirectory(dir_.Path("") );
    EXPECT_EQ(q->Prepare(sql), 0);
    return q;
  }

  static std::string Render(TDataFile& cursor, const uint8_t* rec, uint16_t n) {
    const FieldDescriptor& f = cursor.GetFieldDesc(true, n);
    ExpressionValue v;
    bool isNull = true;
    cursor.GetFieldValue(true, n, rec, v.Value.data(), isNull);
    if (isNull) return "NULL";
    switch (f.type) {
      case fcString: return std::string(GetValueText(v));
      case fcSmallInt: return std::to_string(GetValueI16(v));
      case fcWord: return std::to_string(GetValueU16(v));
      case fcBoolean: return GetValueU16(v) ? "T" : "F";
      case fcInteger:
      case fcDate: return std::to_string(GetValueI32(v));
      case fcFloat:
      case fcTimestamp: {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.10g", GetValueF64(v));
        return buf;
      }
      default: return "?";
    }
  }

  // The answer's rows in cursor order, fields joined by "|".
  static std::vector<std::string> Rows(TDataFile& cursor) {
    std::vector<std::string> out;
    std::vector<uint8_t> rec(static_cast<size_t>(cursor.GetRecordSize()));
    cursor.First();
    while (cursor.GetNextRecord(rec.data()) == 0) {
      std::string line;
      for (uint16_t n = 1; n <= cursor.GetLogicalFieldCount(); ++n)
        line += (n > 1 ? "|" : "") + Render(cursor, rec.data(), n);
      out.push_back(line);
    }
    return out;
  }

  std::vector<std::string> Run(const std::string& sql, bool live = false) {
    auto q = Prepare(sql, live);
    TDataFile* cursor = nullptr;
    EXPECT_EQ(q->Execute(cursor), 0);
    return cursor ? Rows(*cursor) : std::vector<std::string>{};
  }

  static std::vector<std::string> Names(TDataFile& cursor) {
    std::vector<std::string> out;
    for (uint16_t n = 1; n <= cursor.GetLogicalFieldCount(); ++n)
      out.push_back(cursor.GetFieldDesc(true, n).name);
    return out;
  }

  // Files of the folder whose name starts with TMP (any case).
  std::vector<std::string> TempFiles() const {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(dir_.Path("")))
      if (strncasecmp(e.path().filename().c_str(), "TMP", 3) == 0)
        out.push_back(e.path().filename().string());
    return out;
  }

  testing_support::TempDir dir_;
};

}  // namespace sqltest
