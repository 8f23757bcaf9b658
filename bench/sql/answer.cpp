/*
 * Reduces an answer to a row count and two checksums, so that two answers can be compared without
 * keeping their rows. Each value is hashed in Fold, which feeds the hash of the current row and,
 * for the sort column, the order checksum; EndRow then adds the finished row to the total.
 * BeginRow must come before a row's first value, since it resets the column counter and the row
 * hash.
 */
#include "bench/sql/answer.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace sqlbench {
namespace {

constexpr uint64_t kOffset = 1469598103934665603ull;
constexpr uint64_t kPrime = 1099511628211ull;

uint64_t Fnv(uint64_t h, const void* bytes, size_t length) {
  const auto* p = static_cast<const uint8_t*>(bytes);
  for (size_t i = 0; i < length; ++i) h = (h ^ p[i]) * kPrime;
  return h;
}

// Spreads a row's hash so that a sum of them keeps every bit in play.
uint64_t Mix(uint64_t h) {
  h ^= h >> 33;
  h *= 0xff51afd7ed558ccdull;
  h ^= h >> 33;
  h *= 0xc4ceb9fe1a85ec53ull;
  return h ^ (h >> 33);
}

}  // namespace

std::string Answer::Describe() const {
  char text[96];
  std::snprintf(text, sizeof text, "%lld rows, checksum %016llx/%016llx", static_cast<long long>(rows),
                static_cast<unsigned long long>(checksum), static_cast<unsigned long long>(order));
  return text;
}

void AnswerBuilder::BeginRow() {
  column_ = 0;
  row_ = kOffset;
}

void AnswerBuilder::EndRow() {
  ++answer_.rows;
  // Addition gives the same total in any row order, wrapping on overflow, and a duplicate row
  // still changes it, where an XOR would cancel the pair.
  answer_.checksum += Mix(row_);
}

void AnswerBuilder::Fold(uint8_t tag, const void* bytes, size_t length) {
  // The tag is hashed ahead of the bytes, so NULL and an empty text differ although both have
  // length 0.
  uint64_t value = Fnv(Fnv(kOffset, &tag, 1), bytes, length);
  row_ = (row_ ^ value) * kPrime;
  // Multiplying before adding makes the sequence count: a then b gives a * kPrime + b, b then a
  // gives b * kPrime + a.
  if (column_ == sortColumn_) answer_.order = answer_.order * kPrime + value;
  ++column_;
}

void AnswerBuilder::Null() { Fold('N', nullptr, 0); }

void AnswerBuilder::Integer(int64_t value) {
  uint8_t bytes[8];
  // Shifting fixes the byte order as lowest first whatever the machine: 258 becomes 2, 1 and six
  // zeros.
  for (int i = 0; i < 8; ++i) bytes[i] = static_cast<uint8_t>(static_cast<uint64_t>(value) >> (8 * i));
  Fold('I', bytes, sizeof bytes);
}

void AnswerBuilder::Real(double value) {
  if (std::isfinite(value) && value == std::floor(value) && std::fabs(value) < 9007199254740992.0) {
    Integer(static_cast<int64_t>(value));
    return;
  }
  char text[40];
  // Twelve digits hide rounding noise in the last places: 0.30000000000000004 becomes 0.3.
  const auto end = std::to_chars(text, text + sizeof text, value, std::chars_format::general, 12).ptr;
  Fold('R', text, static_cast<size_t>(end - text));
}

void AnswerBuilder::Text(const char* bytes, size_t length) { Fold('T', bytes, length); }

std::string OrderColumnName(const std::string& sql) {
  std::string lower;
  for (char c : sql) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const size_t order = lower.rfind("order by");
  if (order == std::string::npos) return {};
  size_t i = order + 8;
  while (i < lower.size() && std::isspace(static_cast<unsigned char>(lower[i]))) ++i;
  std::string name;
  for (; i < lower.size() && (std::isalnum(static_cast<unsigned char>(lower[i])) || lower[i] == '_' || lower[i] == '.');
       ++i) {
    name += lower[i];
    // Drops the prefix read so far: "ORDER BY a.Name DESC" collects "a.", clears it, collects
    // "name" and stops at the space.
    if (lower[i] == '.') name.clear();
  }
  return name;
}

}  // namespace sqlbench
