// A seeded generator of small tables and of SELECT statements that our SQL
// engine and a reference SQL engine must answer alike. Each statement comes
// in two spellings of one question: ours and the reference's.
//
// The statements stay where both engines agree by design:
// - our expressions use two-valued logic (a NULL operand makes a comparison
//   or LIKE false, NULL = NULL is true), so NOT, <>, NOT IN, NOT BETWEEN,
//   NOT LIKE, arithmetic, || and column-to-column = only touch columns that
//   can never be NULL (an outer-joined table's columns can);
// - no empty strings, no text with blanks at either end, no quotes; string
//   results are compared with trailing blanks trimmed and empty as NULL (the
//   reference spelling wraps string expressions accordingly);
// - no "/" between integers, MIN and MAX on numbers only, small values so
//   that no 32-bit result overflows and no float leaves the finite range
//   (an overflow makes our value NULL, the reference computes in 64 bits and
//   lets a float run to infinity), and no NaN (the reference stores none);
// - GROUP BY and ORDER BY name result columns, every plain column beside
//   aggregates is grouped, one join comparison per joined table (further
//   comparisons across tables only inside OR), and a table on the outer side
//   of a left join owns no further join.
#pragma once

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace sqlgen {

enum class ColumnType { Integer, SmallInt, Float, Text, Boolean };

struct ColumnDef {
  std::string name;
  ColumnType type = ColumnType::Integer;
  bool nullable = false;
  int size = 0;  // declared size of a text column
};

// One value of a cell or of an answer.
struct Value {
  enum Kind : uint8_t { Null, Int, Real, Text } kind = Null;
  int64_t i = 0;
  double r = 0;
  std::string s;

  static Value Of(int64_t v) { return {Int, v, 0, {}}; }
  static Value OfReal(double v) { return {Real, 0, v, {}}; }
  static Value OfText(std::string v) { return {Text, 0, 0, std::move(v)}; }
};
using Row = std::vector<Value>;

struct SecondaryIndex {
  std::vector<int> columns;  // column places
  bool caseInsensitive = false;
  bool descending = false;
};

struct TableDef {
  std::string name;
  std::vector<ColumnDef> columns;
  int primary = 0;  // place of "id", the unique primary key
  std::vector<SecondaryIndex> indexes;
  std::vector<Row> rows;
};

struct OrderKey {
  int column = 0;  // result column, from 0
  bool descending = false;
};

struct Statement {
  std::string ours;
  std::string reference;
  bool live = false;            // ask for a live answer
  std::vector<OrderKey> order;  // empty: the answer is a multiset
  // Values of our "?" markers in text order, each written as the constant
  // the reference spelling has in its place ('text', 12, 2.5, TRUE).
  std::vector<std::string> params = {};
};

class Generator {
 public:
  explicit Generator(uint32_t seed) : rng_(seed) {}

  // Three tables t1, t2, t3 with their rows.
  std::vector<TableDef> MakeSchema() {
    tables_.clear();
    int fresh = 0;
    for (int t = 1; t <= 3; ++t) {
      TableDef table;
      table.name = "t" + std::to_string(t);
      const ColumnType keyType = Chance(70) ? ColumnType::Integer : ColumnType::SmallInt;
      table.columns.push_back({"k", keyType, Chance(40), 0});
      const int extra = Between(3, 6);
      for (int c = 0; c < extra; ++c) {
        ColumnDef col;
        col.type = static_cast<ColumnType>(Between(0, 4));
        if (col.type == ColumnType::Boolean && Chance(50)) col.type = ColumnType::Text;
        col.nullable = Chance(40);
        col.size = col.type == ColumnType::Text ? Between(8, 20) : 0;
        // Some names recur in other tables, so unqualified names are
        // sometimes ambiguous and sometimes not.
        std::string name;
        for (const TableDef& other : tables_)
          for (const ColumnDef& o : other.columns)
            if (name.empty() && o.type == col.type && o.name != "k" && o.name != "id" &&
                !HasColumn(table, o.name) && Chance(35))
              name = o.name;
        if (name.empty()) name = std::string(1, TypeLetter(col.type)) + std::to_string(++fresh);
        col.name = name;
        table.columns.push_back(col);
      }
      // "id" at any place, so the first field may be nullable.
      table.primary = Between(0, static_cast<int>(table.columns.size()));
      table.columns.insert(table.columns.begin() + table.primary, {"id", ColumnType::Integer, false, 0});
      const int indexes = Between(0, 3);
      for (int x = 0; x < indexes; ++x) {
        SecondaryIndex index;
        const int fields = Chance(75) ? 1 : 2;
        for (int f = 0; f < fields; ++f) {
          int c = Between(0, static_cast<int>(table.columns.size()) - 1);
          if (std::find(index.columns.begin(), index.columns.end(), c) == index.columns.end())
            index.columns.push_back(c);
        }
        index.caseInsensitive = Chance(40);
        index.descending = Chance(25);
        table.indexes.push_back(index);
      }
      const int rows = Chance(5) ? 0 : Chance(8) ? Between(100, 250) : Between(1, 35);
      std::vector<int> ids(static_cast<size_t>(rows));
      for (int r = 0; r < rows; ++r) ids[static_cast<size_t>(r)] = r + 1;
      std::shuffle(ids.begin(), ids.end(), rng_);
      for (int r = 0; r < rows; ++r) {
        Row row;
        for (size_t c = 0; c < table.columns.size(); ++c) {
          const ColumnDef& col = table.columns[c];
          if (static_cast<int>(c) == table.primary)
            row.push_back(Value::Of(ids[static_cast<size_t>(r)]));
          else if (col.nullable && Chance(25))
            row.push_back(Value{});
          else
            row.push_back(RandomValue(col));
        }
        table.rows.push_back(std::move(row));
      }
      tables_.push_back(std::move(table));
    }
    return tables_;
  }

  Statement Next() {
    Reset();
    const int shape = Between(1, 100);
    if (shape <= 55) {
      AddSource(Between(0, 2), false);
    } else {
      MakeJoins();
    }
    const bool grouped = Chance(35);
    if (grouped)
      GroupedSelect();
    else
      PlainSelect();
    return Finish();
  }

 private:
  // --- one statement's state ---
  struct Source {
    int table = 0;
    std::string corr;               // how columns are qualified
    std::string fromOurs, fromRef;  // its FROM text, join included
    bool outer = false;             // on the outer side of an outer join: its columns may be NULL
  };
  struct ColRef {
    int source = 0;
    int column = 0;
  };
  // An expression in both spellings.
  struct Expr {
    std::string ours, ref;
    ColumnType type = ColumnType::Integer;  // Integer, Float, Text or Boolean
    bool mayBeNull = false;
    bool plain = false;  // a bare column
    ColRef col;
  };
  // One result column.
  struct Item {
    Expr expr;
    std::string alias;
    int aggregate = 0;  // 0 none, else the kind below
    bool grouped = false;
  };

  void Reset() {
    sources_.clear();
    items_.clear();
    where_.clear();
    groupOurs_.clear();
    groupRef_.clear();
    order_.clear();
    orderOurs_.clear();
    orderRef_.clear();
    distinct_ = star_ = live_ = false;
    starSource_ = -1;
    aliasCount_ = 0;
    params_.clear();
  }

  // --- randomness ---
  int Between(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
  bool Chance(int percent) { return Between(1, 100) <= percent; }
  template <class T>
  const T& Pick(const std::vector<T>& v) {
    return v[static_cast<size_t>(Between(0, static_cast<int>(v.size()) - 1))];
  }

  static char TypeLetter(ColumnType t) {
    switch (t) {
      case ColumnType::Integer:
        return 'n';
      case ColumnType::SmallInt:
        return 'm';
      case ColumnType::Float:
        return 'f';
      case ColumnType::Text:
        return 's';
      default:
        return 'b';
    }
  }
  static std::string Lower(std::string text) {
    for (char& ch : text) ch = ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch + 32) : ch;
    return text;
  }
  static bool HasColumn(const TableDef& t, const std::string& name) {
    for (const ColumnDef& c : t.columns)
      if (c.name == name) return true;
    return false;
  }
  static bool IsNumber(ColumnType t) {
    return t == ColumnType::Integer || t == ColumnType::SmallInt || t == ColumnType::Float;
  }

  static const std::vector<std::string>& Words() {
    static const std::vector<std::string> words = {
        "apple", "Apple", "APPLE", "apricot", "banana", "band", "bandana", "Ban",     "cherry", "ch",
        "x",     "abc",   "abd",   "ab",      "Zed",    "zed",  "a b",     "mid dle", "b_c",    "50%",
        "kiwi",  "KIWI",  "melon", "lemon",   "lime",   "li",   "oak",     "Oak tree"};
    return words;
  }

  Value RandomValue(const ColumnDef& col) {
    switch (col.type) {
      case ColumnType::Integer:
        return Value::Of(Chance(8) ? Between(-1000, 1000) : Between(-3, 12));
      case ColumnType::SmallInt:
        return Value::Of(Chance(5)   ? Between(20000, 32000)
                         : Chance(8) ? Between(-300, 300)
                                     : Between(-3, 12));
      case ColumnType::Float:
        return Value::OfReal(Between(-20, 60) * 0.25);
      case ColumnType::Text: {
        std::string w = Pick(Words());
        if (static_cast<int>(w.size()) > col.size) w.resize(static_cast<size_t>(col.size));
        return Value::OfText(w);
      }
      default:
        return Value::Of(Between(0, 1));
    }
  }

  // --- sources ---
  const TableDef& TableOf(int source) const {
    return tables_[static_cast<size_t>(sources_[static_cast<size_t>(source)].table)];
  }
  const ColumnDef& ColumnOf(const ColRef& c) const {
    return TableOf(c.source).columns[static_cast<size_t>(c.column)];
  }
  bool MayBeNull(const ColRef& c) const {
    return ColumnOf(c).nullable || sources_[static_cast<size_t>(c.source)].outer;
  }

  // Appends a source; its FROM text is set by the caller for joined ones.
  int AddSource(int table, bool outer) {
    Source s;
    s.table = table;
    std::string name = tables_[static_cast<size_t>(table)].name;
    if (Chance(10)) name[0] = 'T';  // table names ignore case
    bool taken = false;
    for (const Source& o : sources_) taken = taken || Lower(o.corr) == Lower(name);
    if (taken || Chance(40)) {
      s.corr = std::string(1, static_cast<char>('a' + sources_.size()));
      s.fromOurs = s.fromRef = name + " " + s.corr;
    } else {
      s.corr = name;
      s.fromOurs = s.fromRef = name;
    }
    s.outer = outer;
    sources_.push_back(s);
    return static_cast<int>(sources_.size()) - 1;
  }

  // A column reference in both spellings; unqualified when the name is
  // unambiguous and chance says so.
  Expr Column(const ColRef& c) {
    const ColumnDef& col = ColumnOf(c);
    int owners = 0;
    for (size_t s = 0; s < sources_.size(); ++s)
      owners += HasColumn(TableOf(static_cast<int>(s)), col.name) ? 1 : 0;
    const bool qualify = sources_.size() > 1 ? owners > 1 || Chance(75) : Chance(15);
    // Names ignore case, and a quoted name is the column it names.
    std::string name = col.name;
    if (Chance(10)) name[0] = static_cast<char>(name[0] - 32);
    if (!qualify && Chance(10)) name = "\"" + name + "\"";
    Expr e;
    e.ours = e.ref = qualify ? sources_[static_cast<size_t>(c.source)].corr + "." + name : name;
    e.type = col.type == ColumnType::SmallInt ? ColumnType::Integer : col.type;
    e.mayBeNull = MayBeNull(c);
    e.plain = true;
    e.col = c;
    return e;
  }

  std::vector<ColRef> Columns(bool (*want)(ColumnType), bool notNullOnly, int onlySource = -1) const {
    std::vector<ColRef> out;
    for (size_t s = 0; s < sources_.size(); ++s) {
      if (onlySource >= 0 && static_cast<int>(s) != onlySource) continue;
      const TableDef& t = TableOf(static_cast<int>(s));
      for (size_t c = 0; c < t.columns.size(); ++c) {
        ColRef r{static_cast<int>(s), static_cast<int>(c)};
        if (want(t.columns[c].type) && !(notNullOnly && MayBeNull(r))) out.push_back(r);
      }
    }
    return out;
  }
  static bool AnyType(ColumnType) { return true; }
  static bool NumberType(ColumnType t) { return IsNumber(t); }
  static bool TextType(ColumnType t) { return t == ColumnType::Text; }

  // FROM t1 [LEFT] JOIN t2 ON ... [ [LEFT] JOIN t3 ON ...], or the comma
  // form with the join comparison in WHERE.
  void MakeJoins() {
    const int count = Chance(25) ? 3 : 2;
    commaJoin_ = Chance(20);
    // Every table first, so unqualified names are judged against all.
    std::vector<int> owners(static_cast<size_t>(count), -1);
    std::vector<bool> lefts(static_cast<size_t>(count), false);
    AddSource(Between(0, 2), false);
    // The last join may be a RIGHT JOIN: its table drives, every table
    // written before it is the outer side (entered through the first one).
    const bool lastRight = !commaJoin_ && Chance(15);
    for (int j = 1; j < count; ++j) {
      const bool right = lastRight && j == count - 1;
      const bool left = !commaJoin_ && !right && Chance(50);
      // The owner: an earlier table not on the outer side of a left join.
      std::vector<int> candidates;
      for (int s = 0; s < j; ++s)
        if (!sources_[static_cast<size_t>(s)].outer) candidates.push_back(s);
      owners[static_cast<size_t>(j)] = right ? 0 : Pick(candidates);
      lefts[static_cast<size_t>(j)] = left;
      AddSource(Between(0, 2), left);
    }
    if (lastRight)
      for (int s = 0; s + 1 < count; ++s) sources_[static_cast<size_t>(s)].outer = true;
    for (int j = 1; j < count; ++j) {
      const bool right = lastRight && j == count - 1;
      const bool left = lefts[static_cast<size_t>(j)];
      const int owner = owners[static_cast<size_t>(j)];
      const int target = j;
      // Join keys of comparable types.
      const TableDef& ot = TableOf(owner);
      const TableDef& tt = TableOf(target);
      std::vector<std::pair<int, int>> pairs;
      for (size_t a = 0; a < ot.columns.size(); ++a)
        for (size_t b = 0; b < tt.columns.size(); ++b) {
          ColumnType x = ot.columns[a].type, y = tt.columns[b].type;
          if ((IsNumber(x) && IsNumber(y)) || (x == ColumnType::Text && y == ColumnType::Text))
            pairs.push_back({static_cast<int>(a), static_cast<int>(b)});
        }
      std::pair<int, int> key{0, 0};
      for (const auto& p : pairs)  // prefer k = k
        if (ot.columns[static_cast<size_t>(p.first)].name == "k" &&
            tt.columns[static_cast<size_t>(p.second)].name == "k")
          key = p;
      if (Chance(40) || ot.columns[static_cast<size_t>(key.first)].name != "k") key = Pick(pairs);
      // The owner's side sometimes written second.
      Expr a = Column({owner, key.first}), b = Column({target, key.second});
      const bool swap = Chance(30);
      std::string on = swap ? b.ours + " = " + a.ours : a.ours + " = " + b.ours;
      std::string onRef = swap ? b.ref + " = " + a.ref : a.ref + " = " + b.ref;
      if (commaJoin_) {
        joinWhere_.push_back({on, onRef});
        continue;
      }
      // Further conditions of one of the two tables inside ON.
      if (!right && Chance(30)) {
        const bool targetSide = Chance(60);
        const bool saved = sources_[static_cast<size_t>(target)].outer;
        // Before the join the target's rows are whole.
        sources_[static_cast<size_t>(target)].outer = false;
        Expr c = Condition(targetSide ? target : owner, 1);
        sources_[static_cast<size_t>(target)].outer = saved;
        on += " AND " + c.ours;
        onRef += " AND " + c.ref;
      }
      Source& t = sources_[static_cast<size_t>(target)];
      const std::string word = right  ? (Chance(50) ? "RIGHT JOIN " : "RIGHT OUTER JOIN ")
                               : left ? (Chance(50) ? "LEFT JOIN " : "LEFT OUTER JOIN ")
                                      : (Chance(50) ? "JOIN " : "INNER JOIN ");
      t.fromOurs = word + t.fromOurs + " ON " + on;
      t.fromRef = word + t.fromRef + " ON " + onRef;
    }
  }

  // --- constants ---
  // A constant of a condition in both spellings: sometimes our side gets a
  // parameter marker bound to the same value.
  std::pair<std::string, std::string> Bound(const std::string& literal) {
    if (!Chance(15)) return {literal, literal};
    params_.push_back(literal);
    return {"?", literal};
  }

  std::string Constant(const ColumnDef& col) {
    switch (col.type) {
      case ColumnType::Integer:
      case ColumnType::SmallInt: {
        const int r = Between(1, 100);
        if (r <= 12) return std::to_string(Between(0, 11)) + ".5";  // between two whole numbers
        if (r <= 16) return col.type == ColumnType::SmallInt ? "70000" : "3000000000.5";
        if (r <= 20) return std::to_string(Between(0, 10)) + ".0";
        return std::to_string(Between(0, 12));
      }
      case ColumnType::Float: {
        static const char* fractions[] = {".0", ".25", ".5", ".75"};
        if (Chance(40)) return std::to_string(Between(0, 12));
        return std::to_string(Between(0, 12)) + fractions[Between(0, 3)];
      }
      case ColumnType::Text: {
        std::string w = Pick(Words());
        if (Chance(30)) {
          std::string prefix = w.substr(0, static_cast<size_t>(Between(1, static_cast<int>(w.size()))));
          if (prefix.back() != ' ') w = prefix;
        }
        return "'" + w + "'";
      }
      default:
        return Chance(50) ? "TRUE" : "FALSE";
    }
  }

  std::string LikePattern() {
    std::string w = Pick(Words());
    switch (Between(1, 6)) {
      case 1:
        return "'" + w.substr(0, static_cast<size_t>(Between(1, static_cast<int>(w.size())))) + "%'";
      case 2:
        return "'%" + w.substr(static_cast<size_t>(Between(0, static_cast<int>(w.size()) - 1))) + "'";
      case 3: {
        std::string p = w;
        p[static_cast<size_t>(Between(0, static_cast<int>(p.size()) - 1))] = '_';
        return "'" + p + (Chance(50) ? "%'" : "'");
      }
      case 4:
        return "'%" + std::string(1, w[0]) + "%'";
      case 5:
        return "'" + w + "'";
      default:
        return "'%'";
    }
  }

  // --- conditions ---
  // A condition over the columns of one source (onlySource >= 0) or of
  // all; safe tells whether it may stand under NOT.
  Expr Condition(int onlySource, int depth) {
    if (depth < 3 && Chance(35)) {
      Expr l = Condition(onlySource, depth + 1), r = Condition(onlySource, depth + 1);
      const char* op = Chance(45) ? " AND " : " OR ";
      Expr e;
      e.ours = "(" + l.ours + op + r.ours + ")";
      e.ref = "(" + l.ref + op + r.ref + ")";
      e.type = ColumnType::Boolean;
      e.mayBeNull = l.mayBeNull || r.mayBeNull;
      if (!e.mayBeNull && Chance(15)) {
        e.ours = "NOT " + e.ours;  // already in parentheses
        e.ref = "NOT " + e.ref;
      }
      return e;
    }
    Expr a = Atom(onlySource);
    if (!a.mayBeNull && Chance(12)) {
      a.ours = "NOT (" + a.ours + ")";
      a.ref = "NOT (" + a.ref + ")";
    }
    return a;
  }

  // One comparison or predicate. mayBeNull here means "three-valued in the
  // reference", so it must not stand under NOT.
  Expr Atom(int onlySource) {
    for (;;) {
      const int kind = Between(1, 100);
      if (kind <= 3) {  // a condition of no column
        static const std::vector<std::string> constant = {"1 = 1", "1 = 2", "2 > 1",
                                                          "TRUE",  "FALSE", "1 <> 1"};
        Expr e;
        e.ours = e.ref = Pick(constant);
        e.type = ColumnType::Boolean;
        return e;
      }
      std::vector<ColRef> all = Columns(AnyType, false, onlySource);
      const ColRef c = Pick(all);
      const ColumnDef& col = ColumnOf(c);
      Expr x = Column(c);
      const bool nullable = x.mayBeNull;
      Expr e;
      e.type = ColumnType::Boolean;
      e.mayBeNull = nullable;
      if (kind <= 12) {  // IS [NOT] NULL: two-valued everywhere
        const bool no = Chance(50);
        e.ours = e.ref = x.ours + (no ? " IS NOT NULL" : " IS NULL");
        e.mayBeNull = false;
        return e;
      }
      if (col.type == ColumnType::Boolean) {
        const bool neg = !nullable && Chance(25);
        const auto k = Bound(Constant(col));
        e.ours = x.ours + (neg ? " <> " : " = ") + k.first;
        e.ref = x.ref + (neg ? " <> " : " = ") + k.second;
        return e;
      }
      if (kind <= 50) {  // comparison with a constant
        static const std::vector<std::string> ops = {"=", "<>", "<", "<=", ">", ">="};
        std::string op = Pick(ops);
        if (nullable && op == "<>") op = "=";
        const auto k = Bound(Constant(col));
        e.ours = x.ours + " " + op + " " + k.first;
        e.ref = x.ref + " " + op + " " + k.second;
        return e;
      }
      if (kind <= 60) {  // BETWEEN
        const bool neg = !nullable && Chance(25);
        const auto lo = Bound(Constant(col));
        const auto hi = Bound(Constant(col));
        const std::string word = neg ? " NOT BETWEEN " : " BETWEEN ";
        e.ours = x.ours + word + lo.first + " AND " + hi.first;
        e.ref = x.ref + word + lo.second + " AND " + hi.second;
        return e;
      }
      if (kind <= 70) {  // IN
        const bool neg = !nullable && Chance(25);
        std::string list, listRef;
        const int n = Between(1, 4);
        for (int i = 0; i < n; ++i) {
          const auto k = Bound(Constant(col));
          list += (i ? ", " : "") + k.first;
          listRef += (i ? ", " : "") + k.second;
        }
        const std::string word = neg ? " NOT IN (" : " IN (";
        e.ours = x.ours + word + list + ")";
        e.ref = x.ref + word + listRef + ")";
        return e;
      }
      if (kind <= 80) {  // LIKE; NOT LIKE on a text that is never NULL
        if (col.type != ColumnType::Text) continue;
        const bool neg = !nullable && Chance(25);
        const auto k = Bound(LikePattern());
        e.ours = x.ours + (neg ? " NOT LIKE " : " LIKE ") + k.first;
        e.ref = x.ref + (neg ? " NOT LIKE " : " LIKE ") + k.second;
        return e;
      }
      if (kind <= 90) {  // two columns of one table, never NULL
        std::vector<ColRef> peers;
        for (const ColRef& o : Columns(AnyType, true, c.source)) {
          const ColumnType t = ColumnOf(o).type;
          if ((IsNumber(t) && IsNumber(col.type)) || (t == ColumnType::Text && col.type == ColumnType::Text))
            peers.push_back(o);
        }
        if (nullable || peers.empty()) continue;
        static const std::vector<std::string> ops = {"=", "<>", "<", "<=", ">", ">="};
        Expr y = Column(Pick(peers));
        const std::string op = Pick(ops);
        e.ours = x.ours + " " + op + " " + y.ours;
        e.ref = x.ref + " " + op + " " + y.ref;
        e.mayBeNull = false;
        return e;
      }
      // a computed value compared with a constant
      if (nullable) continue;
      if (col.type == ColumnType::Text) {
        Expr f = TextFunction(x);
        if (f.mayBeNull) continue;  // SUBSTRING and TRIM may give an empty text
        const auto k = Bound(Constant(col));
        e.ours = f.ours + " = " + k.first;
        e.ref = f.ref + " = " + k.second;
        e.mayBeNull = false;
        return e;
      }
      Expr a = Arithmetic(c.source);
      if (a.ours.empty()) continue;
      static const std::vector<std::string> ops = {"=", "<", "<=", ">", ">="};
      const std::string op = Pick(ops);
      const auto k = Bound(std::to_string(Between(0, 20)));
      e.ours = a.ours + " " + op + " " + k.first;
      e.ref = a.ref + " " + op + " " + k.second;
      e.mayBeNull = a.type == ColumnType::Float;  // a float division by 0 is NULL
      return e;
    }
  }

  // UPPER, LOWER, SUBSTRING, TRIM of a text (NULL in, NULL out).
  // mayBeNull is set when the result can be NULL or empty.
  Expr TextFunction(const Expr& x) {
    Expr e;
    e.type = ColumnType::Text;
    e.mayBeNull = x.mayBeNull;
    switch (Between(1, 5)) {
      case 1:
        e.ours = "UPPER(" + x.ours + ")";
        e.ref = "upper(" + x.ref + ")";
        break;
      case 2:
        e.ours = "LOWER(" + x.ours + ")";
        e.ref = "lower(" + x.ref + ")";
        break;
      case 3: {
        const std::string from = std::to_string(Between(1, 4));
        if (Chance(60)) {
          const std::string count = std::to_string(Between(1, 5));
          e.ours = "SUBSTRING(" + x.ours + " FROM " + from + " FOR " + count + ")";
          e.ref = "substr(" + x.ref + ", " + from + ", " + count + ")";
        } else {
          e.ours = "SUBSTRING(" + x.ours + " FROM " + from + ")";
          e.ref = "substr(" + x.ref + ", " + from + ")";
        }
        e.mayBeNull = true;
        break;
      }
      default: {
        static const std::vector<std::string> chars = {"a", "b", "x", "A", "e", " "};
        const std::string ch = Pick(chars);
        static const std::vector<std::pair<std::string, std::string>> how = {
            {"BOTH", "trim"}, {"LEADING", "ltrim"}, {"TRAILING", "rtrim"}};
        const auto& h = Pick(how);
        e.ours = "TRIM(" + h.first + " '" + ch + "' FROM " + x.ours + ")";
        e.ref = h.second + "(" + x.ref + ", '" + ch + "')";
        e.mayBeNull = true;
        break;
      }
    }
    return e;
  }

  // + - * / over numbers that are never NULL (one source, or any);
  // empty when there are none.
  Expr Arithmetic(int onlySource) {
    std::vector<ColRef> nums = Columns(NumberType, true, onlySource);
    if (nums.empty()) return {};
    Expr x = Column(Pick(nums));
    Expr y;
    if (Chance(35)) {
      const bool real = Chance(30);
      y.ours = y.ref = real ? std::to_string(Between(1, 4)) + ".5" : std::to_string(Between(0, 9));
      y.type = real ? ColumnType::Float : ColumnType::Integer;
    } else {
      y = Column(Pick(nums));
    }
    if (Chance(50)) std::swap(x, y);
    std::vector<std::string> ops = {"+", "-", "*"};
    if (x.type == ColumnType::Float || y.type == ColumnType::Float) ops.push_back("/");
    const std::string op = Pick(ops);
    Expr e;
    e.ours = "(" + x.ours + " " + op + " " + y.ours + ")";
    e.ref = "(" + x.ref + " " + op + " " + y.ref + ")";
    e.type =
        x.type == ColumnType::Float || y.type == ColumnType::Float ? ColumnType::Float : ColumnType::Integer;
    e.mayBeNull = op == "/";
    return e;
  }

  // A computed text: a function of a column or a concatenation.
  Expr TextExpression() {
    std::vector<ColRef> texts = Columns(TextType, false);
    if (texts.empty()) return {};
    std::vector<ColRef> solid = Columns(TextType, true);
    if (!solid.empty() && Chance(35)) {
      Expr a = Column(Pick(solid));
      Expr b;
      if (Chance(40)) {
        b.ours = b.ref = "'-" + Pick(Words()).substr(0, 3) + "'";
      } else {
        b = Column(Pick(solid));
      }
      Expr e;
      e.ours = a.ours + " || " + b.ours;
      e.ref = a.ref + " || " + b.ref;
      e.type = ColumnType::Text;
      if (Chance(30)) return TextFunction(e);
      return e;
    }
    return TextFunction(Column(Pick(texts)));
  }

  // --- select lists ---
  std::string NewAlias() { return "e" + std::to_string(++aliasCount_); }

  void PlainSelect() {
    if (Chance(12)) {
      star_ = true;
      // corr.* names one table's columns.
      if (sources_.size() > 1 && Chance(40)) starSource_ = Between(0, static_cast<int>(sources_.size()) - 1);
    } else {
      const int n = Between(1, 5);
      for (int i = 0; i < n; ++i) {
        Item item;
        const int r = Between(1, 100);
        if (r <= 65) {
          item.expr = Column(Pick(Columns(AnyType, false)));
          if (Chance(15)) item.alias = NewAlias();
        } else if (r <= 85) {
          item.expr = TextExpression();
          if (item.expr.ours.empty())
            item.expr = Column(Pick(Columns(AnyType, false)));
          else
            item.alias = Chance(70) ? NewAlias() : "";
        } else {
          item.expr = Arithmetic(-1);
          if (item.expr.ours.empty())
            item.expr = Column(Pick(Columns(AnyType, false)));
          else
            item.alias = Chance(70) ? NewAlias() : "";
        }
        items_.push_back(item);
      }
      distinct_ = Chance(25);
    }
    // DISTINCT keys hold at most 15 columns.
    if (star_) distinct_ = StarColumns() <= 15 && Chance(20);
    live_ = sources_.size() == 1 && !distinct_ && Chance(50);
    if (Chance(50)) WhereClause();
    if (Chance(50)) OrderClause();
  }

  void GroupedSelect() {
    const bool allAggregates = Chance(30);
    std::vector<Item> groups, aggs;
    if (!allAggregates) {
      const int n = Chance(70) ? 1 : 2;
      for (int i = 0; i < n; ++i) {
        Item item;
        if (Chance(80)) {
          item.expr = Column(Pick(Columns(AnyType, false)));
          if (Chance(15)) item.alias = NewAlias();
        } else {
          item.expr = TextExpression();
          if (item.expr.ours.empty())
            item.expr = Column(Pick(Columns(AnyType, false)));
          else
            item.alias = NewAlias();
        }
        item.grouped = true;
        groups.push_back(item);
      }
    }
    const int n = Between(1, 3);
    for (int i = 0; i < n; ++i) aggs.push_back(Aggregate());
    // Groups and aggregates in any order.
    items_ = groups;
    for (Item& a : aggs) items_.insert(items_.begin() + Between(0, static_cast<int>(items_.size())), a);
    // GROUP BY names the grouped result columns.
    std::vector<int> places;
    for (size_t i = 0; i < items_.size(); ++i)
      if (items_[i].grouped) places.push_back(static_cast<int>(i));
    std::shuffle(places.begin(), places.end(), rng_);
    for (int p : places) {
      const Item& g = items_[static_cast<size_t>(p)];
      groupOurs_ += (groupOurs_.empty() ? "" : ", ") + Reference(p);
      groupRef_ += (groupRef_.empty() ? "" : ", ") + RefExpression(g);
    }
    if (Chance(50)) WhereClause();
    if (Chance(45)) OrderClause();
  }

  Item Aggregate() {
    Item item;
    const int kind = Between(1, 6);
    item.aggregate = kind;
    item.expr.type = ColumnType::Integer;
    if (kind == 1) {  // COUNT(*)
      item.expr.ours = item.expr.ref = "COUNT(*)";
    } else if (kind == 2) {  // COUNT(column)
      Expr c = Column(Pick(Columns(AnyType, false)));
      item.expr.ours = "COUNT(" + c.ours + ")";
      item.expr.ref = "count(" + c.ref + ")";
    } else {
      static const char* names[] = {"SUM", "AVG", "MIN", "MAX"};
      const std::string name = names[kind - 3];
      std::vector<ColRef> nums = Columns(NumberType, false);
      if (nums.empty()) {
        item.aggregate = 1;
        item.expr.ours = item.expr.ref = "COUNT(*)";
      } else {
        Expr c = Column(Pick(nums));
        // A sum of products could pass the 32-bit range of our SUM.
        if (name != "SUM" && Chance(12)) {
          Expr a = Arithmetic(-1);
          if (!a.ours.empty() && !a.mayBeNull) c = a;
        }
        item.expr.ours = name + "(" + c.ours + ")";
        item.expr.ref = name + "(" + c.ref + ")";
        item.expr.type = name == "AVG" ? ColumnType::Float : c.type;
      }
    }
    item.expr.mayBeNull = true;
    if (Chance(35)) item.alias = NewAlias();
    return item;
  }

  // How our statement names result column p in GROUP BY or ORDER BY: its
  // number, its alias, or its column name when that is unambiguous.
  std::string Reference(int p) {
    const Item& item = items_[static_cast<size_t>(p)];
    const int r = Between(1, 100);
    if (r <= 25) return std::to_string(p + 1);
    if (!item.alias.empty()) return item.alias;
    if (!item.expr.plain) return std::to_string(p + 1);
    const ColumnDef& col = ColumnOf(item.expr.col);
    // Another plain column with this name (or an alias equal to it) earlier
    // in the list would be found first.
    bool clash = false;
    for (int q = 0; q < p; ++q) {
      const Item& o = items_[static_cast<size_t>(q)];
      if (o.alias == col.name) clash = true;
      if (o.expr.plain && o.alias.empty() && o.aggregate == 0 && ColumnOf(o.expr.col).name == col.name)
        clash = true;
    }
    if (sources_.size() > 1 || clash || Chance(30)) {
      // Qualified: correlation name and column name.
      bool twin = false;
      for (int q = 0; q < p; ++q) {
        const Item& o = items_[static_cast<size_t>(q)];
        if (o.expr.plain && o.aggregate == 0 && o.expr.col.source == item.expr.col.source &&
            ColumnOf(o.expr.col).name == col.name)
          twin = true;
      }
      if (twin) return std::to_string(p + 1);
      return sources_[static_cast<size_t>(item.expr.col.source)].corr + "." + col.name;
    }
    return col.name;
  }

  // The reference spelling of a select item's value (strings normalised).
  static std::string RefExpression(const Item& item) {
    if (item.expr.type == ColumnType::Text && !item.expr.plain)
      return "NULLIF(rtrim(" + item.expr.ref + ", ' '), '')";
    return item.expr.ref;
  }

  void WhereClause() {
    // Across tables only inside OR: a second join comparison is refused.
    // (= with two NULLs is true for us; < is false for both engines.)
    // Written first, so markers stay in text order.
    std::string crossOurs, crossRef;
    if (sources_.size() > 1 && Chance(25)) {
      const bool equal = Chance(50);
      std::vector<ColRef> a = Columns(NumberType, equal, 0);
      std::vector<ColRef> b = Columns(NumberType, equal, static_cast<int>(sources_.size()) - 1);
      if (!a.empty() && !b.empty()) {
        Expr x = Column(Pick(a)), y = Column(Pick(b));
        Expr other = Condition(-1, 2);
        const std::string op = equal ? " = " : " < ";
        crossOurs = "(" + x.ours + op + y.ours + " OR " + other.ours + ") AND ";
        crossRef = "(" + x.ref + op + y.ref + " OR " + other.ref + ") AND ";
      }
    }
    Expr c = Condition(-1, 0);
    where_.push_back({crossOurs + c.ours, crossRef + c.ref});
  }

  int StarColumns() const {
    int count = 0;
    for (size_t i = 0; i < sources_.size(); ++i)
      if (starSource_ < 0 || starSource_ == static_cast<int>(i))
        count += static_cast<int>(TableOf(static_cast<int>(i)).columns.size());
    return count;
  }

  void OrderClause() {
    if (star_) {
      const int count = StarColumns();
      const int n = Between(1, 2);
      for (int i = 0; i < n; ++i) {
        OrderKey k{Between(0, count - 1), Chance(30)};
        order_.push_back(k);
        const std::string text = std::to_string(k.column + 1) + (k.descending ? " DESC" : "");
        orderOurs_ += (orderOurs_.empty() ? "" : ", ") + text;
        orderRef_ += (orderRef_.empty() ? "" : ", ") + text;
      }
      return;
    }
    const int n = std::min(static_cast<int>(items_.size()), Between(1, 3));
    std::vector<int> places(items_.size());
    for (size_t i = 0; i < places.size(); ++i) places[i] = static_cast<int>(i);
    std::shuffle(places.begin(), places.end(), rng_);
    for (int i = 0; i < n; ++i) {
      const int p = places[static_cast<size_t>(i)];
      const bool desc = Chance(30);
      order_.push_back({p, desc});
      const char* dir = desc ? (Chance(50) ? " DESC" : " DESCENDING") : (Chance(20) ? " ASC" : "");
      orderOurs_ += (orderOurs_.empty() ? "" : ", ") + Reference(p) + dir;
      orderRef_ += (orderRef_.empty() ? "" : ", ") + std::to_string(p + 1) + (desc ? " DESC" : "");
    }
  }

  Statement Finish() {
    Statement s;
    std::string ours = "SELECT ", ref = "SELECT ";
    if (distinct_) {
      ours += "DISTINCT ";
      ref += "DISTINCT ";
    }
    if (star_) {
      const std::string star = starSource_ < 0 ? "*" : sources_[static_cast<size_t>(starSource_)].corr + ".*";
      ours += star;
      ref += star;
    } else {
      for (size_t i = 0; i < items_.size(); ++i) {
        const Item& item = items_[i];
        ours += (i ? ", " : "") + item.expr.ours + (item.alias.empty() ? "" : " AS " + item.alias);
        ref += (i ? ", " : "") + RefExpression(item);
      }
    }
    ours += " FROM ";
    ref += " FROM ";
    for (size_t i = 0; i < sources_.size(); ++i) {
      const std::string sep = i == 0 ? "" : commaJoin_ ? ", " : " ";
      ours += sep + sources_[i].fromOurs;
      ref += sep + sources_[i].fromRef;
    }
    std::vector<std::pair<std::string, std::string>> conditions = joinWhere_;
    conditions.insert(conditions.end(), where_.begin(), where_.end());
    for (size_t i = 0; i < conditions.size(); ++i) {
      ours += (i ? " AND " : " WHERE ") + conditions[i].first;
      ref += (i ? " AND " : " WHERE ") + conditions[i].second;
    }
    if (!groupOurs_.empty()) {
      ours += " GROUP BY " + groupOurs_;
      ref += " GROUP BY " + groupRef_;
    }
    if (!orderOurs_.empty()) {
      ours += " ORDER BY " + orderOurs_;
      ref += " ORDER BY " + orderRef_;
    }
    if (Chance(5)) ours += " WITH LOCKS";  // holds the tables for the run only
    s.ours = ours;
    s.reference = ref;
    s.live = live_;
    s.order = order_;
    s.params = params_;
    joinWhere_.clear();
    commaJoin_ = false;
    return s;
  }

  std::mt19937 rng_;
  std::vector<TableDef> tables_;
  std::vector<Source> sources_;
  std::vector<Item> items_;
  std::vector<std::pair<std::string, std::string>> where_, joinWhere_;
  std::string groupOurs_, groupRef_, orderOurs_, orderRef_;
  std::vector<OrderKey> order_;
  bool distinct_ = false, star_ = false, live_ = false, commaJoin_ = false;
  int starSource_ = -1;  // the table of corr.*, or -1 for *
  int aliasCount_ = 0;
  std::vector<std::string> params_;
};

}  // namespace sqlgen
