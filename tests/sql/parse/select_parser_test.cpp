/*
 * Checks what the SELECT parser makes of a text: the model it fills, the message it refuses with,
 * and the file names it gives to sources. For accepted texts, Describe flattens the filled query
 * into one line, with Shape for conditions and JoinMarks for the join type of each comparison, so
 * a single string comparison covers the model. The flags that repeat what the lists say are
 * checked beside it. Each case uses a new query object, so no case depends on the one before.
 */
#include <gtest/gtest.h>

#include <string>

#include "sql/data_query.h"
#include "sql/sql_test_support.h"

namespace {

using sqltest::Parse;
using sqltest::Shape;
using sqltest::SqlMessage;
using sqltest::SqlTest;

// Join types of the comparisons of a tree, in prefix order.
std::string JoinMarks(const ExpressionNode* n) {
  // An absent child adds nothing, which ends the recursion at leaves and at operators with one
  // operand.
  if (!n) return "";
  // Gives one digit per comparison and goes no deeper, while AND, OR and NOT just pass on their
  // children's digits. The range test relies on the comparison operators lying next to each other
  // between opEqual and opLessEqual. In the LEFT and INNER join case the result is 2010: 2 for the
  // left join, 0 for b.z = 1, 1 for the inner join and 0 for the WHERE comparison.
  if (n->Kind == nkBinary && n->Operator >= opEqual && n->Operator <= opLessEqual)
    return std::to_string(n->JoinType);
  return JoinMarks(n->Left.get()) + JoinMarks(n->Right.get());
}

// A template so that GROUP BY and ORDER BY items can share it; it needs just the three members
// used here.
template <class Item>
std::string SortItem(const Item& item) {
  // Column number 0 means the item was given by name, so "2" in the text becomes #2 and a name
  // stays as it is.
  std::string s = item.ColumnNumber ? "#" + std::to_string(item.ColumnNumber) : item.ColumnName;
  return item.TableName.empty() ? s : item.TableName + "." + s;
}

// The model in one line: columns as [corr.]name or {expression} with
// =alias and /aggregate; sources in Sources order as number:file=correlation
// with the join type (/I /L /R) and ON condition kept with a joined table;
// then WHERE with its join marks, GROUP BY, ORDER BY and the flags.
std::string Describe(const TDataQuery& q) {
  std::string s = q.Distinct ? "distinct " : "";
  for (size_t i = 0; i < q.Columns.size(); ++i) {
    const TResultDataField& c = *q.Columns[i];
    if (i) s += ",";
    // An expression shows its source text in braces and has no correlation name in front, so {a+1}
    // cannot be taken for a column of that name.
    s += c.IsExpression ? "{" + c.ExpressionText + "}"
                        : (c.CorrelationName.empty() ? "" : c.CorrelationName + ".") + c.Name;
    if (!c.Alias.empty()) s += "=" + c.Alias;
    // The aggregate appears as its number, where 0 means none: SUM(q) gives q=total/1 and
    // count(type1num) gives type1num/5.
    if (c.Aggregate) s += "/" + std::to_string(c.Aggregate);
  }
  if (!q.IntoTable.empty()) s += std::string(" into ") + (q.IntoMemory ? "memory " : "") + q.IntoTable;
  s += " from";
  for (const auto& src : q.Sources) {
    s += std::string(" ") + (src->InMemory ? "mem:" : "") + std::to_string(src->TableNumber) + ":" +
         src->FileName + "=" + src->CorrelationName;
    // The join type picks its letter from the string: 1 is I, 2 is L and 3 is R. Type 0 never gets
    // that far, so the dash at its place is not printed.
    if (src->JoinType) s += std::string("/") + "-ILR"[src->JoinType] + Shape(src->JoinCondition);
  }
  // The marks stand behind the tree as a separate word, because Shape prints conditions without
  // their join types.
  if (q.Where) s += " where " + Shape(q.Where.get()) + " marks " + JoinMarks(q.Where.get());
  if (!q.GroupBy.empty()) {
    s += " group";
    for (const auto& g : q.GroupBy) s += " " + SortItem(*g);
  }
  if (!q.OrderBy.empty()) {
    s += " order";
    // Only a descending item is marked; ASC, ASCENDING and no word at all print alike.
    for (const auto& o : q.OrderBy) s += " " + SortItem(*o) + (o->Descending ? " desc" : "");
  }
  if (q.WithLocks) s += " locks";
  if (q.MultiTable) s += " multi";
  return s;
}

class SelectParserTest : public SqlTest {};

TEST_F(SelectParserTest, FillsTheModel) {
  // Some rows show words whose meaning depends on their place. Behind FROM, MEMORY marks the table
  // as mem:, but behind JOIN it is read as the table name, so JOIN MEMORY m gives 2:MEMORY=m. In
  // the three-table row with RIGHT JOIN, c is listed first yet keeps number 3. With both an ON
  // condition and a WHERE, the ON part becomes the left side of the AND.
  const struct {
    std::string sql;
    std::string model;
  } cases[] = {
      {"select category, count(type1num) from type1 group by category",
       "category=category,type1num/5 from 1:type1=type1 group category"},
      {"select * from type1 order by journaldate", "* from 1:type1=type1 order journaldate"},
      {"select * from type2 where done=false order by duedate",
       "* from 1:type2=type2 where (= done FALSE) marks 0 order duedate"},
      // Aliases.
      {"SELECT a x, b FROM t", "a=x,b=b from 1:t=t"},
      {"SELECT a AS t.x, b AS 'y z', c \"w\", d AS [v] FROM t", "a=x,b=y z,c=w,d=v from 1:t=t"},
      {"SELECT SUM(q) AS total, t.k FROM t GROUP BY 2", "q=total/1,t.k=k from 1:t=t group #2"},
      {"SELECT ALL DISTINCT a+1 FROM t", "distinct {a+1} from 1:t=t"},
      // INTO and MEMORY.
      {"SELECT * INTO MEMORY r FROM t", "* into memory r from 1:t=t"},
      {"SELECT * INTO 'res' FROM MEMORY t, u", "* into res from mem:1:t=t 2:u=u multi"},
      {"SELECT * FROM t JOIN MEMORY m ON t.a = m.a",
       "* from 1:t=t 2:MEMORY=m/I(= t.a m.a) where (= t.a m.a) marks 1 multi"},
      // Correlation names; reserved words end the table instead.
      {"SELECT * FROM t j WHERE j.x = 1", "* from 1:t=j where (= j.x 1) marks 0"},
      {"SELECT * FROM t WHERE x = 1", "* from 1:t=t where (= x 1) marks 0"},
      {"SELECT * FROM t GROUP BY a", "* from 1:t=t group a"},
      {"SELECT * FROM t WITH LOCKS", "* from 1:t=t locks"},
      {"SELECT * FROM \"d:\\x\\type1.dat\"", "* from 1:d:\\x\\type1.dat=type1"},
      // Joins: a right-joined table goes first and keeps its number; every ON
      // condition is ANDed into WHERE and kept with its table.
      {"SELECT * FROM t1 RIGHT OUTER JOIN t2 ON t1.a = t2.b",
       "* from 2:t2=t2/R(= t1.a t2.b) 1:t1=t1 where (= t1.a t2.b) marks 3 multi"},
      {"SELECT * FROM a LEFT JOIN b ON a.x = b.y AND b.z = 1 INNER JOIN c cc ON a.x = cc.x, d "
       "WHERE a.k = d.k",
       "* from 1:a=a 2:b=b/L(AND (= a.x b.y) (= b.z 1)) 3:c=cc/I(= a.x cc.x) 4:d=d where (AND "
       "(AND (AND (= a.x b.y) (= b.z 1)) (= a.x cc.x)) (= a.k d.k)) marks 2010 multi"},
      {"SELECT * FROM a, b RIGHT JOIN c ON NOT (b.x < c.y OR c.y = UPPER(b.z))",
       "* from 3:c=c/R(NOT (OR (< b.x c.y) (= c.y (UPPER b.z)))) 1:a=a 2:b=b where (NOT (OR (< "
       "b.x c.y) (= c.y (UPPER b.z)))) marks 33 multi"},
      // GROUP BY and ORDER BY items.
      {"SELECT a FROM t ORDER BY 1 DESC", "a=a from 1:t=t order #1 desc"},
      {"SELECT a FROM t ORDER BY t.name DESCENDING, b ASC, 'c' ASCENDING, x.5",
       "a=a from 1:t=t order t.name desc b c x.5"},
      {"SELECT a AS n FROM t ORDER BY n", "a=n from 1:t=t order n"},
      // FULL directly behind a table name is its correlation name.
      {"SELECT * FROM t1 FULL", "* from 1:t1=FULL"},
  };
  for (const auto& c : cases) {
    TDataQuery query;
    // Set before parsing because an INTO clause has to clear it; the check below expects it to
    // survive exactly when no result table is named.
    query.RequestLive = 1;
    Parse(query, c.sql);
    EXPECT_EQ(Describe(query), c.model) << c.sql;
    EXPECT_EQ(query.RequestLive != 0, query.IntoTable.empty()) << c.sql;
    // These flags must agree with the parts they announce in both directions: set when the part is
    // there and clear when it is not.
    EXPECT_EQ(query.HasWhere != 0, query.Where != nullptr) << c.sql;
    EXPECT_EQ(query.Aggregating != 0, !query.GroupBy.empty()) << c.sql;
    EXPECT_EQ(query.HasOrderBy != 0, !query.OrderBy.empty()) << c.sql;
  }
}

TEST_F(SelectParserTest, RefusesWithMessages) {
  // Builds lists long enough to pass a limit. The last item is added separately, since it takes no
  // comma: 15 repeats and one more make 16 ORDER BY items, 1023 and one more make 1024 columns.
  auto repeat = [](const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
  };
  // t0 and then t1 to t255 make 256 tables, one above the limit. The names differ so that the
  // duplicate name check does not answer first.
  std::string manyTables = "SELECT * FROM t0";
  for (int i = 1; i <= 255; ++i) manyTables += ", t" + std::to_string(i);
  // A message names the token the parser stood at, which may lie behind the word that looks wrong.
  // In "SELECT * t" the t is already consumed when FROM is looked for, so the message shows an
  // empty token. In "JOIN u WHERE x" the word WHERE is consumed before ON is expected, so it names
  // x. Duplicate names are found ignoring case, and the message quotes the later spelling.
  const struct {
    std::string sql;
    std::string message;
  } cases[] = {
      {"", "SELECT keyword expected, instead found ''"},
      {"/**//**/SELECT * FROM t", "SELECT keyword expected, instead found '/'"},
      {"UPDATE t", "SELECT keyword expected, instead found 'UPDATE'"},
      {"SELECT a AS , b FROM t", "Symbol or string expected after AS keyword, instead found ','"},
      {"SELECT a AS t.1 FROM t",
       "Symbol or string expected after table correlation name, instead found '1'"},
      {"SELECT * INTO 5 FROM t", "Result table name expected in INTO clause, instead found '5'"},
      {"SELECT * INTO MEMORY ( FROM t",
       "Result table name expected in INTO MEMORY clause, instead found '('"},
      {"SELECT * t", "FROM keyword expected, instead found ''"},
      {"SELECT * FROM 5", "Symbol or string expected after FROM keyword, instead found '5'"},
      {"SELECT * FROM t1 a, t2 a", "Duplicate table correlation name 'a' found in source tables"},
      {"SELECT * FROM t1, T1", "Duplicate table correlation name 'T1' found in source tables"},
      {"SELECT * FROM t1 JOIN t1 ON x = y", "Duplicate table correlation name 't1' found in source tables"},
      {"SELECT * FROM t INNER t2", "JOIN keyword expected after INNER keyword, instead found 't2'"},
      {"SELECT * FROM t LEFT OUTER t2",
       "JOIN keyword expected after LEFT or OUTER keyword, instead found 't2'"},
      {"SELECT * FROM t RIGHT t2", "JOIN keyword expected after RIGHT or OUTER keyword, instead found 't2'"},
      {"SELECT * FROM t JOIN 5", "Symbol or string expected after JOIN keyword, instead found '5'"},
      {"SELECT * FROM t JOIN u WHERE x", "ON keyword expected in JOIN clause, instead found 'x'"},
      {"SELECT * FROM t JOIN u ON x", "WHERE or JOIN clause must be a boolean expression"},
      {"SELECT * FROM t1 JOIN t2 ON t1.a = t2.a FULL OUTER JOIN t3 ON t1.a = t3.a",
       "Full outer joins are currently not supported in Varnel SQL SELECT statements"},
      {"SELECT * FROM t1 FULL OUTER JOIN t2 ON t1.a = t2.a",
       "End of SELECT statement expected, instead found 'OUTER'"},
      {"SELECT * FROM t1 x FULL JOIN t2 ON x.a = t2.a",
       "End of SELECT statement expected, instead found 'FULL'"},
      {"SELECT * FROM t GROUP a", "BY keyword expected after GROUP keyword, instead found 'a'"},
      {"SELECT * FROM t ORDER a", "BY keyword expected after ORDER keyword, instead found 'a'"},
      {"SELECT * FROM t GROUP BY (a)",
       "Column name or column number expected in GROUP BY clause, instead found '('"},
      {"SELECT * FROM t ORDER BY 1.5",
       "Column name or column number expected in ORDER BY clause, instead found '1.5'"},
      {"SELECT * FROM t ORDER BY 0", "Invalid column number '0' specified in ORDER BY clause"},
      {"SELECT * FROM t GROUP BY 70000", "Invalid column number '70000' specified in GROUP BY clause"},
      {"SELECT * FROM t WITH a", "LOCKS keyword expected after WITH keyword, instead found 'a'"},
      {"SELECT * FROM t GROUP BY a HAVING count(*) > 1",
       "End of SELECT statement expected, instead found 'HAVING'"},
      {"SELECT * FROM t;", "End of SELECT statement expected, instead found ';'"},
      {"SELECT a FROM t ORDER BY " + repeat("a, ", 15) + "a",
       "Maximum number of columns (15) in ORDER BY clause exceeded"},
      {"SELECT " + repeat("a, ", 1023) + "a FROM t", "Maximum number of result columns (1023) exceeded"},
      {manyTables, "Maximum number of source tables (255) exceeded"},
  };
  for (const auto& c : cases) {
    TDataQuery query;
    // The failure text is cut at 80 characters because the generated statements run to thousands.
    EXPECT_EQ(SqlMessage([&] { Parse(query, c.sql); }), c.message) << c.sql.substr(0, 80);
  }
}

TEST_F(SelectParserTest, SourceNamesComeFromTheDirectory) {
  // A directory that ends in a backslash is joined as it is, and one without a separator gets a
  // '/'. A table name that brings its own path, absolute or relative, is taken whole and the
  // directory is ignored.
  const struct {
    std::string directory, table, fileName;
  } cases[] = {
      {"C:\\data\\", "type1", "C:\\data\\type1"},
      {"data", "type1", "data/type1"},
      {"C:\\data\\", "D:\\x\\type1.dat", "D:\\x\\type1.dat"},
      {"data", "sub/type1.DAT", "sub/type1.DAT"},
  };
  for (const auto& c : cases) {
    TDataQuery query;
    query.SetDirectory(c.directory);
    // The name is quoted so that colons, slashes and dots stay part of one token.
    Parse(query, "SELECT * FROM \"" + c.table + "\"");
    EXPECT_EQ(query.Sources[0]->FileName, c.fileName) << c.table;
    // The default correlation name drops the path and the extension, whatever the extension's
    // case, so all four rows end up as type1.
    EXPECT_EQ(query.Sources[0]->CorrelationName, "type1") << c.table;
  }
}

}  // namespace
