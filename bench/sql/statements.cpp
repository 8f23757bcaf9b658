/*
 * Builds the lists of named SQL statements that are run against the engine and against SQLite.
 * ItemCatalog writes its texts here, while JournalCatalog wraps those that JournalStatements
 * supplies. Most entries go through Same, which gives both sides one identical text; point_select
 * carries many texts, and select_into differs between the sides. Catalog::Find then looks an entry
 * up by name.
 */
#include "bench/sql/statements.h"

#include <stdexcept>

#include "bench/journal/journal_statements.h"

namespace sqlbench {
namespace {

constexpr int kPointKeys = 64;  // a point select runs over this many keys in turn

// The last member, into, stays empty: the statement leaves no table behind to read and drop.
Statement Same(const std::string& name, const std::string& sql) { return {name, {sql}, {sql}, {}}; }

}  // namespace

// A linear search in which the first match wins. The reference points into this catalog's vector,
// so it is valid only while the catalog lives and its list is unchanged.
const Statement& Catalog::Find(const std::string& name) const {
  for (const Statement& s : statements)
    if (s.name == name) return s;
  throw std::runtime_error("no statement " + name + " among the " + group + " statements");
}

Catalog ItemCatalog(int rows) {
  Catalog c;
  c.group = "items";
  c.warmEngine = c.warmSqlite = "SELECT * FROM aisles";
  Statement point{"point_select", {}, {}, {}};
  for (int k = 0; k < kPointKeys; ++k) {
    // Keys spread over the table, a different one each run.
    const long long id = 1 + (static_cast<long long>(k) * 7919 * 104729) % rows;
    const std::string sql = "SELECT * FROM items WHERE id = " + std::to_string(id);
    // Both lists get the same text at the same index, so run k asks both sides for the same key.
    point.engine.push_back(sql);
    point.sqlite.push_back(sql);
  }
  c.statements.push_back(point);
  // The range is half-open: a price of exactly 110 is left out.
  c.statements.push_back(
      Same("range_order_indexed", "SELECT * FROM items WHERE price >= 100 AND price < 110 ORDER BY price"));
  c.statements.push_back(Same("order_unindexed", "SELECT * FROM items ORDER BY name"));
  c.statements.push_back(Same("where_unindexed", "SELECT * FROM items WHERE quantity < 10"));
  c.statements.push_back(Same("like_prefix", "SELECT * FROM items WHERE name LIKE 'q%'"));
  c.statements.push_back(Same("like_suffix", "SELECT * FROM items WHERE name LIKE '%q'"));
  c.statements.push_back(Same("group_aggregates",
                              "SELECT category, COUNT(*), SUM(quantity), MIN(price), MAX(price), AVG(price) "
                              "FROM items GROUP BY category"));
  c.statements.push_back(Same("group_join",
                              "SELECT c.name, COUNT(*), SUM(i.quantity) FROM items i "
                              "JOIN categories c ON i.category = c.id GROUP BY c.name"));
  // The aliases keep the three name columns apart in the answer.
  c.statements.push_back(Same("join3",
                              "SELECT i.id, i.name, c.name AS category_name, a.name AS aisle_name FROM items i "
                              "JOIN categories c ON i.category = c.id JOIN aisles a ON c.aisle = a.id"));
  // Unlike group_join, items whose category has no match stay in, grouped under a null name.
  c.statements.push_back(Same("left_join_group",
                              "SELECT c.name, COUNT(*), AVG(i.price) FROM items i "
                              "LEFT JOIN categories c ON i.category = c.id GROUP BY c.name"));
  c.statements.push_back(Same("distinct2", "SELECT DISTINCT category, quantity FROM items"));
  c.statements.push_back(Same("count_all", "SELECT COUNT(*) FROM items"));
  c.statements.push_back(Same("select_all", "SELECT * FROM items"));
  // Written out rather than made with Same because the two sides spell it differently. The last
  // member must match the table name in both texts.
  c.statements.push_back({"select_into",
                          {"SELECT * INTO picked FROM items WHERE category = 3"},
                          {"CREATE TABLE picked AS SELECT * FROM items WHERE category = 3"},
                          "picked"});
  return c;
}

Catalog JournalCatalog() {
  Catalog c;
  c.group = "journal";
  c.warmEngine = c.warmSqlite = "SELECT * FROM defaults";
  for (const journal_sql::NamedStatement& s : journal_sql::JournalStatements()) c.statements.push_back(Same(s.name, s.sql));
  return c;
}

}  // namespace sqlbench
