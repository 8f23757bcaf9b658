// Our SQL engine against a reference SQL engine on the same tables: seeded
// tables and SELECT statements (sql_generator.h), each run by both, the
// answers compared column by column: as multisets, or, with ORDER BY, as the
// same sequence of sort keys with the rows inside each tie as multisets.
// Numbers compare with a relative tolerance, texts with trailing blanks
// trimmed and empty as NULL.
//
// Our side is driven as the query component drives it: a statement with the
// table directory, Prepare, Execute, then the answer walked from its first
// row to its last, every column read. The reference is an in-memory database
// with case-sensitive LIKE.
//
// ZELVO_SQLDIFF_SEED and ZELVO_SQLDIFF_ROUNDS choose other seeds.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/table/data_file.h"
#include "engine/file_session.h"
#include "engine/format/le_codec.h"
#include "engine/varnel_engine_error.h"
#include "sql/data_query.h"
#include "sql_generator.h"
#include "sql_test_support.h"
#include "support/table_schema.h"
#include "support/temp_dir.h"

namespace {

using sqlgen::ColumnType;
using sqlgen::Row;
using sqlgen::Statement;
using sqlgen::TableDef;
using sqlgen::Value;

// --- values ---

Value Normal(Value v) {
  // "ab  " becomes "ab", and a text of blanks only becomes NULL. Texts read from either engine
  // pass through here, so Same can compare them byte for byte.
  if (v.kind == Value::Text) {
    while (!v.s.empty() && v.s.back() == ' ') v.s.pop_back();
    if (v.s.empty()) return Value{};
  }
  return v;
}

bool IsNumber(const Value& v) { return v.kind == Value::Int || v.kind == Value::Real; }
double AsDouble(const Value& v) { return v.kind == Value::Int ? static_cast<double>(v.i) : v.r; }

// Equality for answers, not for SQL: two NULLs are the same here, and the integer 3 equals the
// real 3.0.
bool Same(const Value& a, const Value& b) {
  if (IsNumber(a) && IsNumber(b)) {
    if (a.kind == Value::Int && b.kind == Value::Int) return a.i == b.i;
    const double x = AsDouble(a), y = AsDouble(b);
    // The floor of 1.0 makes the tolerance absolute for small numbers: 1e-9 around zero, but 0.002
    // for values near 2,000,000.
    return std::fabs(x - y) <= 1e-9 * std::max({1.0, std::fabs(x), std::fabs(y)});
  }
  if (a.kind != b.kind) return false;
  return a.kind == Value::Null || a.s == b.s;
}

// A total order for sorting answers: NULL, numbers, texts.
int Rank(const Value& v) { return v.kind == Value::Null ? 0 : IsNumber(v) ? 1 : 2; }
// Compares numbers exactly, without the tolerance of Same: std::sort needs a consistent order, and
// "nearly equal" does not carry over from one pair to the next.
bool Before(const Value& a, const Value& b) {
  if (Rank(a) != Rank(b)) return Rank(a) < Rank(b);
  if (IsNumber(a)) return AsDouble(a) < AsDouble(b);
  return a.s < b.s;
}
bool RowBefore(const Row& a, const Row& b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), Before);
}
bool SameRow(const Row& a, const Row& b) {
  // The size test has to come first, since std::equal with three iterators reads as many values
  // from b as a has.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), Same);
}

std::string Show(const Value& v) {
  switch (v.kind) {
    case Value::Null:
      return "NULL";
    case Value::Int:
      return std::to_string(v.i);
    case Value::Real: {
      char text[40];
      // 17 significant digits tell any two different doubles apart, so a small difference stays
      // visible in the message.
      std::snprintf(text, sizeof text, "%.17g", v.r);
      return text;
    }
    default:
      return "'" + v.s + "'";
  }
}
std::string Show(const Row& row) {
  std::string s = "(";
  for (size_t i = 0; i < row.size(); ++i) s += (i ? ", " : "") + Show(row[i]);
  return s + ")";
}
std::string Show(const std::vector<Row>& rows) {
  std::string s;
  // Prints at most 12 rows; from 13 on, a last line gives the total.
  for (size_t i = 0; i < rows.size() && i < 12; ++i) s += "    " + Show(rows[i]) + "\n";
  if (rows.size() > 12) s += "    ... " + std::to_string(rows.size()) + " rows\n";
  return s;
}

// Takes copies because it sorts them. Equal sizes are also what the three-iterator std::equal
// below relies on.
bool SameMultiset(std::vector<Row> a, std::vector<Row> b) {
  if (a.size() != b.size()) return false;
  std::sort(a.begin(), a.end(), RowBefore);
  std::sort(b.begin(), b.end(), RowBefore);
  return std::equal(a.begin(), a.end(), b.begin(), SameRow);
}

// Empty when the answers agree, else what differs.
std::string Disagreement(const Statement& s, const std::vector<Row>& ours, const std::vector<Row>& ref) {
  // The row and column counts are checked first, as the loops below use the same index into both
  // answers.
  if (ours.size() != ref.size())
    return std::to_string(ours.size()) + " rows against " + std::to_string(ref.size());
  for (size_t i = 0; i < ours.size(); ++i)
    if (ours[i].size() != ref[i].size())
      return std::to_string(ours[i].size()) + " columns against " + std::to_string(ref[i].size());
  if (s.order.empty()) return SameMultiset(ours, ref) ? "" : "different rows";
  // k.column counts output columns from 0. The direction of the key plays no part: both answers
  // come sorted already, and only their key values are compared in place.
  auto keysEqual = [&](const Row& a, const Row& b) {
    for (const sqlgen::OrderKey& k : s.order)
      if (!Same(a[static_cast<size_t>(k.column)], b[static_cast<size_t>(k.column)])) return false;
    return true;
  };
  for (size_t i = 0; i < ours.size(); ++i)
    if (!keysEqual(ours[i], ref[i])) return "sort keys differ at row " + std::to_string(i + 1);
  // Walks the ties. With sort keys 1, 2, 2, 3 the ranges [i, j) are [0,1), [1,3) and [3,4). The
  // keys of both answers agree row by row at this point, so the bounds found in ref cut ours into
  // the same groups.
  for (size_t i = 0; i < ref.size();) {
    size_t j = i + 1;
    while (j < ref.size() && keysEqual(ref[i], ref[j])) ++j;
    const std::vector<Row> a(ours.begin() + static_cast<long>(i), ours.begin() + static_cast<long>(j));
    const std::vector<Row> b(ref.begin() + static_cast<long>(i), ref.begin() + static_cast<long>(j));
    if (!SameMultiset(a, b)) return "different rows among equal sort keys at row " + std::to_string(i + 1);
    // Continue at the first row with another key; j is at least i + 1, so the loop ends.
    i = j;
  }
  return "";
}

// --- the reference engine ---

class Reference {
 public:
  Reference() {
    if (sqlite3_open(":memory:", &db_) != SQLITE_OK) throw std::runtime_error("reference: cannot open");
    // SQLite's LIKE ignores the case of ASCII letters unless this is switched on.
    Exec("PRAGMA case_sensitive_like=ON");
  }
  // SQLite refuses to close a connection that still has open statements. The Prepared objects are
  // locals of Create and Run, so they are finalised before this.
  ~Reference() { sqlite3_close(db_); }
  // A copy would close the same connection a second time.
  Reference(const Reference&) = delete;
  Reference& operator=(const Reference&) = delete;

  void Exec(const std::string& sql) {
    char* error = nullptr;
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
      // SQLite allocated the message, so it is copied into a string before being freed.
      std::string message = error ? error : "?";
      sqlite3_free(error);
      throw std::runtime_error("reference: " + message + " in " + sql);
    }
  }

  void Create(const TableDef& t) {
    // The two statements grow together, one column and one "?" at a time: t2 gives "INSERT INTO t2
    // VALUES (?, ?, ?". The closing bracket is added where each is used. The keys and indexes of t
    // are not declared here.
    std::string create = "CREATE TABLE " + t.name + " (", insert = "INSERT INTO " + t.name + " VALUES (";
    for (size_t c = 0; c < t.columns.size(); ++c) {
      const ColumnType type = t.columns[c].type;
      create += (c ? ", " : "") + t.columns[c].name +
                (type == ColumnType::Float  ? " REAL"
                 : type == ColumnType::Text ? " TEXT"
                                            : " INTEGER");
      insert += c ? ", ?" : "?";
    }
    Exec(create + ")");
    for (const Row& row : t.rows) {
      // One statement per row, finalised at the end of each pass.
      Prepared p(db_, insert + ")");
      for (size_t c = 0; c < row.size(); ++c) {
        // SQLite numbers parameters from 1.
        const int n = static_cast<int>(c) + 1;
        const Value& v = row[c];
        // A Null value matches none of the three kinds and binds nothing; SQLite takes an unbound
        // parameter as NULL.
        if (v.kind == Value::Int) sqlite3_bind_int64(p.get(), n, v.i);
        if (v.kind == Value::Real) sqlite3_bind_double(p.get(), n, v.r);
        if (v.kind == Value::Text) sqlite3_bind_text(p.get(), n, v.s.c_str(), -1, SQLITE_TRANSIENT);
      }
      if (sqlite3_step(p.get()) != SQLITE_DONE) throw std::runtime_error("reference: insert failed");
    }
  }

  std::vector<Row> Run(const std::string& sql) {
    Prepared p(db_, sql);
    std::vector<Row> rows;
    int status;
    while ((status = sqlite3_step(p.get())) == SQLITE_ROW) {
      Row row;
      for (int c = 0; c < sqlite3_column_count(p.get()); ++c) {
        // The type is asked for each value, not once for each column: in SQLite, rows of one
        // result column can hold different types.
        switch (sqlite3_column_type(p.get(), c)) {
          case SQLITE_INTEGER:
            row.push_back(Value::Of(sqlite3_column_int64(p.get(), c)));
            break;
          case SQLITE_FLOAT:
            row.push_back(Value::OfReal(sqlite3_column_double(p.get(), c)));
            break;
          case SQLITE_NULL:
            row.push_back(Value{});
            break;
          default:
            row.push_back(
                Normal(Value::OfText(reinterpret_cast<const char*>(sqlite3_column_text(p.get(), c)))));
        }
      }
      rows.push_back(std::move(row));
    }
    // The loop also ends on an error. Only SQLITE_DONE means that the answer is complete, so
    // otherwise the rows gathered so far are dropped.
    if (status != SQLITE_DONE) throw std::runtime_error(std::string("reference: ") + sqlite3_errmsg(db_));
    return rows;
  }

 private:
  // Finalises its statement.
  class Prepared {
   public:
    Prepared(sqlite3* db, const std::string& sql) {
      // When this throws, the destructor does not run, but nothing is left to finalise: SQLite
      // sets the statement to null if preparing fails.
      if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement_, nullptr) != SQLITE_OK)
        throw std::runtime_error(std::string("reference: ") + sqlite3_errmsg(db) + " in " + sql);
    }
    ~Prepared() { sqlite3_finalize(statement_); }
    Prepared(const Prepared&) = delete;
    Prepared& operator=(const Prepared&) = delete;
    sqlite3_stmt* get() const { return statement_; }

   private:
    sqlite3_stmt* statement_ = nullptr;
  };

  sqlite3* db_ = nullptr;
};

// --- our engine ---

FieldTypeCode OurType(ColumnType t) {
  switch (t) {
    case ColumnType::Integer:
      return fcInteger;
    case ColumnType::SmallInt:
      return fcSmallInt;
    case ColumnType::Float:
      return fcFloat;
    case ColumnType::Text:
      return fcString;
    // Every type not named above is stored as a boolean; the default branch in CreateOurs writes
    // the matching two bytes, 1 or 0.
    default:
      return fcBoolean;
  }
}

// Creates t in directory through the storage engine and inserts its rows.
void CreateOurs(const std::string& directory, const TableDef& t) {
  testing_support::TableSchema spec;
  for (const auto& column : t.columns) spec.Field(column.name, OurType(column.type), static_cast<uint8_t>(column.size));
  // TableDef counts columns from 0 and the engine counts fields from 1, so a primary of 1 means
  // field 2. The same shift is made for index columns and SetFieldValue.
  spec.Primary({static_cast<uint16_t>(t.primary + 1)});
  for (size_t x = 0; x < t.indexes.size(); ++x) {
    std::vector<uint16_t> keyFields;
    for (int column : t.indexes[x].columns) keyFields.push_back(static_cast<uint16_t>(column + 1));
    spec.Index("ix" + std::to_string(x + 1), keyFields,
               (t.indexes[x].caseInsensitive ? kCaseInsensitive : 0u) | (t.indexes[x].descending ? kDescending : 0u));
  }
  // StrayFiles expects this name, and ".IDX" beside it, for each table.
  const std::string path = directory + "/" + t.name + ".DAT";
  spec.Create(path);
  TDataFile table;
  table.SetExclusive(true);
  table.SetFileName(path);
  table.Open();
  std::vector<uint8_t> record(static_cast<size_t>(table.LogicalRecordSize()));
  for (const Row& row : t.rows) {
    // The buffer is used again for each row, so it is reset before the values go in.
    table.InitRecord(record.data());
    for (size_t c = 0; c < row.size(); ++c) {
      // Zeroed for each value and one byte longer than the longest text copied, 255, so a text
      // always ends in a zero byte.
      uint8_t bytes[256] = {};
      const Value& v = row[c];
      switch (t.columns[c].type) {
        case ColumnType::Integer:
          le::PutI32(bytes, static_cast<int32_t>(v.i));
          break;
        case ColumnType::SmallInt:
          // The cast keeps the bits of a negative number: -1 is written as FF FF, and ReadValue
          // gets -1 back through its int16_t cast.
          le::PutU16(bytes, static_cast<uint16_t>(v.i));
          break;
        case ColumnType::Float:
          le::PutF64(bytes, v.r);
          break;
        case ColumnType::Text:
          std::memcpy(bytes, v.s.data(), std::min<size_t>(v.s.size(), 255));
          break;
        default:
          le::PutU16(bytes, v.i ? 1 : 0);
          break;
      }
      table.SetFieldValue(true, static_cast<uint16_t>(c + 1), record.data(),
                          v.kind == Value::Null ? nullptr : bytes, false);
    }
    table.InsertRecord(record.data());
  }
  // Ends the exclusive use before a statement opens the table.
  table.Close();
}

Value ReadValue(TDataFile& cursor, uint16_t field, const uint8_t* record) {
  uint8_t bytes[256] = {};
  // Taken as NULL unless GetFieldValue says otherwise.
  bool isNull = true;
  cursor.GetFieldValue(true, field, record, bytes, isNull);
  if (isNull) return Value{};
  switch (cursor.GetFieldDesc(true, field).type) {
    case fcString:
      return Normal(Value::OfText(reinterpret_cast<const char*>(bytes)));
    case fcInteger:
      return Value::Of(le::GetI32(bytes));
    case fcSmallInt:
      return Value::Of(static_cast<int16_t>(le::GetU16(bytes)));
    case fcWord:
      return Value::Of(le::GetU16(bytes));
    case fcBoolean:
      return Value::Of(le::GetU16(bytes) != 0 ? 1 : 0);
    case fcFloat:
      return Value::OfReal(le::GetF64(bytes));
    default:
      // A value of another type turns into a text with the type's number, so it shows up as a
      // difference rather than being read with the wrong width.
      return Value::OfText("?type " + std::to_string(cursor.GetFieldDesc(true, field).type));
  }
}

// Parameter values packed as the query component packs them, each typed
// as the constant it stands for.
ParamRecord ParamsOf(const std::vector<std::string>& literals) {
  // Each parameter is stored as a byte 1 followed by its value, and its descriptor's offset points
  // at that byte while storageSize counts only the value. For 5 and 'ab' the record is 01 05 00 00
  // 00, then 01 "ab" 00: offsets 0 and 5, sizes 4 and 3.
  ParamRecord p;
  p.Count = static_cast<uint16_t>(literals.size());
  for (size_t i = 0; i < literals.size(); ++i) {
    const std::string& k = literals[i];
    std::vector<uint8_t> bytes(8, 0);
    FieldDescriptor d;
    // The order of the tests matters: quotes are looked for before a decimal point, so '1.5' in
    // quotes stays a text. What is left is read as an integer. A literal must not be empty, as
    // k.front() needs a character.
    if (k == "TRUE" || k == "FALSE") {
      d.type = fcBoolean;
      bytes.resize(2);
      le::PutU16(bytes.data(), k == "TRUE" ? 1 : 0);
    } else if (k.front() == '\'') {
      d.type = fcString;
      // Drops the surrounding quotes and adds the closing zero byte.
      bytes.assign(k.begin() + 1, k.end() - 1);
      bytes.push_back(0);
    } else if (k.find('.') != std::string::npos) {
      d.type = fcFloat;
      le::PutF64(bytes.data(), std::stod(k));
    } else {
      d.type = fcInteger;
      bytes.resize(4);
      le::PutI32(bytes.data(), std::stoi(k));
    }
    d.fieldNumber = static_cast<uint16_t>(i + 1);
    d.storageSize = static_cast<uint8_t>(bytes.size());
    // Taken before this parameter's bytes are appended, so it is where they begin.
    d.offset = static_cast<uint16_t>(p.Record.size());
    p.Descriptors.push_back(d);
    p.Record.push_back(1);
    p.Record.insert(p.Record.end(), bytes.begin(), bytes.end());
  }
  return p;
}

// The answer of our engine; engine errors become std::runtime_error.
std::vector<Row> RunOurs(const std::string& directory, const Statement& s) {
  std::vector<Row> rows;
  try {
    // The query, and the cursor it owns, end with this block. The answer is therefore copied out
    // as Values, which stay valid after it.
    TDataQuery query;
    query.RequestLive = s.live ? 1 : 0;
    query.SetDirectory(directory + "/");
    if (query.Prepare(s.ours) != 0) throw std::runtime_error("Prepare refused the statement");
    // Values go in between Prepare and Execute, and only for a statement that has parameters.
    if (!s.params.empty() && query.SetParams(ParamsOf(s.params)) != 0)
      throw std::runtime_error("SetParams refused the values");
    TDataFile* cursor = nullptr;
    if (query.Execute(cursor) != 0 || cursor == nullptr) throw std::runtime_error("Execute gave no answer");
    std::vector<uint8_t> record(static_cast<size_t>(cursor->GetRecordSize()));
    const uint16_t columns = cursor->GetLogicalFieldCount();
    cursor->First();
    while (cursor->GetNextRecord(record.data()) == ec::None) {
      Row row;
      for (uint16_t f = 1; f <= columns; ++f) row.push_back(ReadValue(*cursor, f, record.data()));
      rows.push_back(std::move(row));
    }
  } catch (const EVarnelEngineError& e) {
    // The status code alone does not say what went wrong; the text is in the session, if there is
    // one.
    TFileSession* session = CurrentEngineSession();
    throw std::runtime_error("engine error " + std::to_string(e.ErrorCode()) + ": " +
                             (session ? session->Message : std::string()));
  }
  return rows;
}

// --- the comparison ---

// Both engines over one set of tables: ours in a fresh directory, which is
// also the current directory, so temporary results land there too.
class BothEngines {
 public:
  explicit BothEngines(const std::vector<TableDef>& tables) : tables_(tables) {
    for (const TableDef& t : tables) {
      // Both engines are filled from the same definition, so any difference lies in how they store
      // or answer.
      CreateOurs(dir_.path(), t);
      reference_.Create(t);
    }
  }

  // Empty when both answer s alike, else the statement and both answers.
  std::string Check(const Statement& s) {
    std::vector<Row> ref;
    try {
      // The reference runs first. If it refuses the statement, ours is not tried, and the refusal
      // itself is reported as a problem.
      ref = reference_.Run(s.reference);
    } catch (const std::exception& e) {
      return std::string("the reference refused the statement: ") + e.what() + "\n  ours: " + s.ours;
    }
    // Declared outside the try so that the message can show the rows when the answers differ.
    // After an engine error it is still empty.
    std::vector<Row> ours;
    std::string problem;
    try {
      ours = RunOurs(dir_.path(), s);
      problem = Disagreement(s, ours, ref);
    } catch (const std::exception& e) {
      problem = e.what();
    }
    if (problem.empty()) return "";
    return problem + (s.live ? " (live requested)" : "") + "\n  ours:      " + s.ours +
           "\n  reference: " + s.reference + "\n  our rows:\n" + Show(ours) + "  reference rows:\n" +
           Show(ref);
  }

  // The tables' own files, and nothing a statement left behind.
  std::vector<std::string> StrayFiles() const {
    std::vector<std::string> stray;
    for (const std::string& name : dir_.List()) {
      bool table = false;
      // A name belongs if it is the .DAT or .IDX file of any of the tables; for t1 that is t1.DAT
      // and t1.IDX.
      for (const TableDef& t : tables_) table = table || name == t.name + ".DAT" || name == t.name + ".IDX";
      if (!table) stray.push_back(name);
    }
    return stray;
  }

 private:
  std::vector<TableDef> tables_;
  testing_support::TempDir dir_;
  // Must stay after dir_, whose path it needs. Members are destroyed in reverse order, so it also
  // ends before the directory does.
  testing_support::ScopedCurrentDirectory cwd_{dir_.path()};
  Reference reference_;
};

int EnvOr(const char* name, int fallback) {
  const char* text = std::getenv(name);
  // Unset and empty both give the fallback; a text that atoi cannot read counts as 0.
  return text && *text ? std::atoi(text) : fallback;
}

class SqlDifferential : public sqltest::SqlTest {};

// Two small tables with NULLs, mixed-case texts and secondary indexes.
std::vector<TableDef> FixedTables() {
  TableDef t1{"t1",
              {{"id", ColumnType::Integer, false, 0},
               {"k", ColumnType::Integer, true, 0},
               {"s", ColumnType::Text, false, 12},
               {"n", ColumnType::SmallInt, true, 0},
               {"f", ColumnType::Float, false, 0}},
              0,
              {{{2}, true, false}, {{1}, false, false}},
              {}};
  const char* words[] = {"apple", "Apple", "banana", "band", "cherry", "kiwi"};
  // Row 5 is k NULL, s "kiwi", n 10, f 3.75. k is NULL in rows 5 and 10, n in every third row, and
  // each word occurs twice.
  for (int i = 1; i <= 12; ++i)
    t1.rows.push_back({Value::Of(i), i % 5 == 0 ? Value{} : Value::Of(i % 4), Value::OfText(words[i % 6]),
                       i % 3 == 0 ? Value{} : Value::Of(i * 2), Value::OfReal(i * 0.75)});
  // The primary key is on the second column here, so key field and first field differ.
  TableDef t2{"t2",
              {{"k", ColumnType::Integer, true, 0},
               {"id", ColumnType::Integer, false, 0},
               {"v", ColumnType::Integer, true, 0}},
              1,
              {{{0}, false, false}},
              {}};
  // k runs 1, 2, 0, 1, 2, NULL, so a join on it meets repeated, single and missing keys; v is NULL
  // in the even rows.
  for (int i = 1; i <= 6; ++i)
    t2.rows.push_back(
        {i == 6 ? Value{} : Value::Of(i % 3), Value::Of(i), i % 2 ? Value::Of(i * 10) : Value{}});
  return {t1, t2};
}

// Statements that were once answered differently.
TEST_F(SqlDifferential, StatementsOnceAnsweredDifferently) {
  struct Case {
    std::string sql;  // both spellings alike
    // Counts columns from 0, so the ORDER BY 1 below goes with column 0.
    std::vector<sqlgen::OrderKey> order;
  };
  // With n twice the id, and NULL at multiples of 3, the first statement gives ids 4, 5, 7, 8, 10
  // and 11. The second gives 2, 3, 5, 8, 9 and 10: the words in b, and the rows without k.
  const std::vector<Case> cases = {
      // A quoted name in WHERE or ON is the column it names.
      {"SELECT id FROM t1 WHERE \"n\" > 7", {}},
      {"SELECT id, s FROM t1 WHERE \"s\" LIKE 'b%' OR \"k\" IS NULL ORDER BY 1", {{0, false}}},
      {"SELECT t1.id, t2.v FROM t1 JOIN t2 ON \"f\" = t2.k", {}},
  };
  BothEngines engines(FixedTables());
  // The tables are built once, as a SELECT leaves them unchanged; each statement runs without and
  // with a live result requested.
  for (const Case& c : cases)
    for (bool live : {false, true}) {
      const std::string problem = engines.Check({c.sql, c.sql, live, c.order});
      EXPECT_TRUE(problem.empty()) << problem;
    }
}

TEST_F(SqlDifferential, GeneratedStatementsAgree) {
  const int first = EnvOr("ZELVO_SQLDIFF_SEED", 1);
  const int rounds = EnvOr("ZELVO_SQLDIFF_ROUNDS", 10);
  int failures = 0;
  for (int seed = first; seed < first + rounds; ++seed) {
    // Each seed has its own generator, tables and directory. A failure can therefore be repeated
    // alone by setting the seed variable to the number in its message and the rounds to 1.
    sqlgen::Generator generator(static_cast<uint32_t>(seed));
    BothEngines engines(generator.MakeSchema());
    // With the default 10 rounds this makes 500 statements.
    for (int n = 1; n <= 50; ++n) {
      const std::string problem = engines.Check(generator.Next());
      // Every difference is counted, but only the first 40 are printed.
      if (!problem.empty() && ++failures <= 40)
        ADD_FAILURE() << "seed " << seed << " statement " << n << ": " << problem;
    }
    // The queries of this round are all destroyed by now, so their temporary results must be gone
    // from the directory.
    EXPECT_EQ(engines.StrayFiles(), std::vector<std::string>()) << "seed " << seed;
  }
  EXPECT_EQ(failures, 0) << "statements answered differently";
}

}  // namespace
