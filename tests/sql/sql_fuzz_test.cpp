// Replays a seed corpus of statements and seeded random mutations of it
// through the lexer and the parsers. Every input must give a result or an
// SQL error (11949); anything else, a crash or a sanitizer report fails.
// Bounded by a number of inputs.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "fuzz/sql_fuzz.h"
#include "sql_test_support.h"

namespace {

// Feeds SQL text to sql_fuzz::Consume, which hands back an empty string when the outcome is
// acceptable and a description of the problem otherwise. The seeds below run once unchanged, then
// Fuzzer picks one at random and damages it, drawing on the same seeds and on a token list for
// material. All random choices come from a single generator, so adding, removing or reordering a
// draw changes every input after it. Seeds and tokens must stay non-empty, since an index is drawn
// from their size.
const std::vector<std::string> kSeeds = {
    "select * from type1 order by journaldate",
    "select category, count(type1num) from type1 group by category",
    "select * from type2 where done=false order by duedate",
    "SELECT DISTINCT a AS x, t.b y, SUM(c+1) FROM t1 t, \"d:\\x\\t2.dat\" u WHERE t.a = u.a",
    "SELECT * INTO MEMORY r FROM MEMORY t WITH LOCKS",
    "SELECT * FROM a LEFT OUTER JOIN b ON a.x = b.y RIGHT JOIN c ON c.k = a.k INNER JOIN d dd ON "
    "dd.q = a.q",
    "SELECT * FROM t WHERE a BETWEEN ? AND 5 AND b NOT IN (1, 2.5e-3, 'x''y') OR c LIKE '%z_'",
    "SELECT * FROM t WHERE x IS NOT NULL AND NOT (y IS NULL OR z <> ?) AND w >= 3 AND v <= 4",
    "SELECT SUBSTRING(name FROM 2 FOR 3), TRIM(BOTH ' ' FROM a), EXTRACT(YEAR FROM d) FROM t",
    "SELECT UPPER(a) || LOWER([b c]), a - b - c, a / b / c * d FROM t GROUP BY 1, t.a ORDER BY "
    "2 DESC, a ASCENDING",
    "SELECT/*comment*/*FROM t WHERE ((a = 1)) AND 'TRUE' = flag",
    "SELECT COUNT(*), AVG(q), MIN(q), MAX(q) FROM t",
    "SELECT * FROM t1 FULL OUTER JOIN t2 ON x = y",
    "SELECT * FROM t GROUP BY a HAVING count(*) > 1",
};

// Besides keywords, the list holds fragments that are broken on their own: unpaired quotes and
// brackets, half a comment, an exponent without digits, a number beyond signed 32 bits and bytes
// outside printable ASCII.
const std::vector<std::string> kTokens = {
    "SELECT", "FROM", "WHERE", "AND", "OR", "NOT", "IN", "LIKE", "BETWEEN", "IS", "NULL",
    "JOIN", "LEFT", "RIGHT", "INNER", "OUTER", "FULL", "ON", "GROUP", "ORDER", "BY", "WITH",
    "LOCKS", "INTO", "MEMORY", "AS", "DISTINCT", "ALL", "SUM", "COUNT", "SUBSTRING", "TRIM",
    "EXTRACT", "UPPER", "FOR", "BOTH", "YEAR", "TRUE", "(", ")", ",", ".", "*", "?", "'", "\"",
    "[", "]", "/*", "*/", "|", "||", "=", "<", ">", "-", "+", "/", "1", "1e-", "3000000000",
    "9.9.9", "x", "t.", "\xE9", "\x01", "\xFF",
};

class Fuzzer {
 public:
  explicit Fuzzer(uint32_t seed) : rng_(seed) {}

  std::string Mutate(std::string s) {
    const int steps = 1 + Pick(4);
    for (int i = 0; i < steps; ++i) {
      // The position may equal the length, so insertions can also append; an empty text leaves
      // only 0.
      const size_t at = s.empty() ? 0 : Pick(static_cast<int>(s.size()) + 1);
      switch (Pick(6)) {
        case 0:  // flip a byte
          // The modulo wraps a position at the very end back to byte 0, which keeps the index
          // valid.
          if (!s.empty()) s[at % s.size()] = static_cast<char>(Pick(256));
          break;
        case 1:  // insert a token
          s.insert(at, " " + kTokens[Pick(static_cast<int>(kTokens.size()))] + " ");
          break;
        case 2:  // delete a run
          if (at < s.size()) s.erase(at, 1 + Pick(16));
          break;
        case 3: {  // splice in a piece of another seed
          const std::string& other = kSeeds[Pick(static_cast<int>(kSeeds.size()))];
          const size_t from = Pick(static_cast<int>(other.size()));
          // substr stops at the end of the seed, so a piece may be shorter than the length drawn.
          s.insert(at, other.substr(from, 1 + Pick(40)));
          break;
        }
        case 4: {  // repeat a token many times (deep and long input)
          const std::string& t = kTokens[Pick(static_cast<int>(kTokens.size()))];
          std::string run;
          const int n = 1 + Pick(1200);
          for (int k = 0; k < n; ++k) run += t + " ";
          s.insert(at, run);
          break;
        }
        default:  // cut the text
          // Position 0 leaves an empty text, which the following steps and rounds must accept.
          s.resize(at);
          break;
      }
    }
    return s;
  }

  std::string Seed() { return kSeeds[Pick(static_cast<int>(kSeeds.size()))]; }
  uint8_t Permissions() { return static_cast<uint8_t>(Pick(16)); }

 private:
  // Needs n of at least 1, as the range 0 to n - 1 is otherwise invalid. The standard leaves the
  // distribution's algorithm open, so one seed can give other inputs under another standard
  // library.
  int Pick(int n) { return static_cast<int>(std::uniform_int_distribution<int>(0, n - 1)(rng_)); }
  std::mt19937 rng_;
};

std::string Printable(const std::string& s) {
  std::string out;
  for (char c : s.substr(0, 300)) {
    // Where char is signed, a byte such as 0xE9 is negative and would index before the digit
    // table; as unsigned it gives 14 and 9, printed as \xE9.
    const auto b = static_cast<unsigned char>(c);
    if (b >= 32 && b < 127) out += c;
    else out += "\\x" + std::string(1, "0123456789ABCDEF"[b >> 4]) + "0123456789ABCDEF"[b & 15];
  }
  return out;
}

class SqlFuzzTest : public sqltest::SqlTest {};

TEST_F(SqlFuzzTest, SeedsAndMutationsNeverCrash) {
  for (const std::string& seed : kSeeds) EXPECT_EQ(sql_fuzz::Consume(seed, pfPredicates), "") << seed;

  constexpr int kInputs = 20000;
  Fuzzer fuzzer(20240611);
  int failures = 0;
  for (int i = 0; i < kInputs && failures < 5; ++i) {
    std::string input = fuzzer.Seed();
    // Cycles through 1, 2 and 3 rounds of one to four steps each, so inputs range from lightly
    // damaged to heavily garbled.
    const int rounds = 1 + (i % 3);
    for (int r = 0; r < rounds; ++r) input = fuzzer.Mutate(input);
    const std::string problem = sql_fuzz::Consume(input, fuzzer.Permissions());
    if (!problem.empty()) {
      ++failures;
      // Does not end the test, so the loop goes on to collect up to five failing inputs in one
      // run.
      ADD_FAILURE() << problem << "\n  input: " << Printable(input);
    }
  }
}

}  // namespace
