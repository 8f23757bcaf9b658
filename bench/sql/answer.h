// What an answer read whole comes to on either side: its row count, a
// checksum over every value of every row (the order of the rows does not
// count) and a checksum over the sequence of the ORDER BY column's values
// (the order does count; ties are equal values, so any order among them
// passes). Values are folded in one canonical form on both sides: NULL; an
// integer (dates as day numbers, booleans as 0 and 1, a real that is a
// whole number below 2^53); any other real as its 12 significant digits;
// text and BLOB bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace sqlbench {

struct Answer {
  int64_t rows = 0;
  uint64_t checksum = 0;
  uint64_t order = 0;

  void Add(const Answer& other) {
    rows += other.rows;
    checksum += other.checksum;
    order = order * 0x100000001B3ull + other.order;
  }
  bool operator==(const Answer& other) const = default;
  std::string Describe() const;  // "N rows, checksum X/Y"
};

// The receiver of one row's values, column by column. A reader of either
// side calls it; AnswerBuilder folds values into an Answer and the copier of
// engine tables binds them into SQLite.
class ValueSink {
 public:
  virtual ~ValueSink() = default;
  virtual void Null() = 0;
  virtual void Integer(int64_t value) = 0;
  virtual void Real(double value) = 0;
  virtual void Text(const char* bytes, size_t length) = 0;
  virtual void Blob(const void* bytes, size_t length) = 0;
};

// Builds an Answer row by row: BeginRow, one value per column, EndRow.
// sortColumn is the 0-based column the order checksum follows (-1: none).
class AnswerBuilder : public ValueSink {
 public:
  explicit AnswerBuilder(int sortColumn) : sortColumn_(sortColumn) {}

  void BeginRow();
  void EndRow();
  void Null() override;
  void Integer(int64_t value) override;
  void Real(double value) override;
  void Text(const char* bytes, size_t length) override;
  void Blob(const void* bytes, size_t length) override { Text(static_cast<const char*>(bytes), length); }
  const Answer& Result() const { return answer_; }

 private:
  void Fold(uint8_t tag, const void* bytes, size_t length);

  int sortColumn_;
  int column_ = 0;
  uint64_t row_ = 0;
  Answer answer_;
};

// The column an answer is ordered by: the name after the last ORDER BY of
// sql (any case, a correlation prefix dropped), lower case; empty without.
std::string OrderColumnName(const std::string& sql);

}  // namespace sqlbench
