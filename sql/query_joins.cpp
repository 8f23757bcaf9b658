// Splitting the WHERE and ON conditions: join links between the sources,
// conditions of single tables (cursor filters at run time), conditions
// tested on each combination (ResidualWhere), and constant conditions left
// in Where.
#include <algorithm>
#include <set>

#include "engine/table/data_file.h"
#include "platform/win1252.h"
#include "sql/data_query.h"
#include "sql/expression_visit.h"
#include "sql/query_nodes.h"
#include "sql/sql_error.h"

namespace {

// The sources whose columns n reads (resolved columns only).
std::set<TSourceDataFile*> TablesOf(const ExpressionNode* n) {
  // A set of pointers, so a table read twice counts once, and a tree without resolved columns
  // gives an empty set. ClassifyWhere sorts conditions by the size of this set.
  std::set<TSourceDataFile*> tables;
  VisitExpression(n, [&](const ExpressionNode& x) {
    if (x.Kind == nkColumn && x.SourceTable)
      tables.insert(static_cast<TSourceDataFile*>(x.SourceTable));
    return VisitStep::Operands;
  });
  return tables;
}

// Moves the operands of every AND at the top of tree into out.
void Flatten(ExpressionPtr tree, std::vector<ExpressionPtr>& out) {
  std::vector<ExpressionPtr> stack;
  if (tree) stack.push_back(std::move(tree));
  while (!stack.empty()) {
    ExpressionPtr n = std::move(stack.back());
    stack.pop_back();
    if (n->Kind == nkBinary && n->Operator == opAnd) {
      // Right goes on the stack before left, so operands come out in written order: a AND (b AND
      // c) gives a, b, c. An OR is kept whole as one condition.
      stack.push_back(std::move(n->Right));
      stack.push_back(std::move(n->Left));
    } else {
      out.push_back(std::move(n));
    }
  }
}

// Takes target out of the AND tree at root; null when it is not there.
ExpressionPtr Detach(ExpressionPtr& root, const ExpressionNode* target) {
  // The target is found by address, not by content, and the search goes down through AND nodes
  // only. The AND above it is replaced by its other operand: taking b out of (a AND b) AND c
  // leaves a AND c.
  if (!root) return nullptr;
  if (root.get() == target) return std::move(root);
  if (root->Kind != nkBinary || root->Operator != opAnd) return nullptr;
  for (ExpressionPtr* side : {&root->Left, &root->Right}) {
    if (side->get() == target) {
      ExpressionPtr found = std::move(*side);
      // Both operands must be moved out before root is assigned, because that assignment destroys
      // the node that owns them.
      ExpressionPtr other = std::move(side == &root->Left ? root->Right : root->Left);
      root = std::move(other);
      return found;
    }
    if (ExpressionPtr found = Detach(*side, target)) return found;
  }
  return nullptr;
}

}  // namespace

bool IsComparison(const ExpressionNode& n) {
  // Depends on the comparison operators having consecutive codes from opEqual to opLessEqual; a
  // code placed between them would count as a comparison.
  return n.Kind == nkBinary && n.Operator >= opEqual && n.Operator <= opLessEqual;
}

bool HasColumn(const ExpressionNode* tree) {
  return AnyExpressionNode(tree, [](const ExpressionNode& n) { return n.Kind == nkColumn; });
}

bool ReadsCalculatedField(const ExpressionNode* tree) {
  return AnyExpressionNode(tree, [](const ExpressionNode& n) {
    // Field numbers start at 1. Unresolved columns, and numbers beyond the table's field count,
    // are ruled out before the descriptor is read.
    if (n.Kind != nkColumn || !n.SourceTable || n.FieldNumber == 0) return false;
    const TDataFile& table = *static_cast<TSourceDataFile*>(n.SourceTable)->DataFile;
    return n.FieldNumber <= table.FieldCount() &&
           table.GetFieldDesc(false, n.FieldNumber).calculated;
  });
}

ExpressionPtr BooleanConstant(bool value) {
  auto n = std::make_unique<ExpressionNode>();
  n->Kind = nkConstant;
  n->Text = value ? "TRUE" : "FALSE";
  n->DataType = fcBoolean;
  n->Size = 2;
  SetValueU16(*n, value ? ExpressionTrue : 0);
  return n;
}

ExpressionPtr BooleanNode(uint32_t kind, uint32_t op, std::string text, ExpressionPtr left,
                          ExpressionPtr right) {
  auto n = std::make_unique<ExpressionNode>();
  n->Kind = kind;
  n->Operator = op;
  n->Text = std::move(text);
  n->DataType = fcBoolean;
  n->Size = 2;
  n->Left = std::move(left);
  n->Right = std::move(right);
  return n;
}

// Null stands for no condition, so a list can be joined into one tree starting from an empty
// pointer.
ExpressionPtr AndNodes(ExpressionPtr a, ExpressionPtr b) {
  if (!a) return b;
  if (!b) return a;
  return BooleanNode(nkBinary, opAnd, "AND", std::move(a), std::move(b));
}

// For exchanging the two operands, not for negation: a < b becomes b > a, while equality and
// inequality stay as they are.
uint32_t MirrorOperator(uint32_t op) {
  switch (op) {
    case opGreater: return opLess;
    case opLess: return opGreater;
    case opGreaterEqual: return opLessEqual;
    case opLessEqual: return opGreaterEqual;
    default: return op;
  }
}

void TDataQuery::ResolveNames(ExpressionNode& tree) {
  VisitExpression(&tree, [this](ExpressionNode& n) {
    // A quoted text names a column when a source has one of that name.
    const bool quotedName = n.Kind == nkConstant && n.DataType == fcString && !n.IsParameter &&
                            (n.QuoteChar == '"' || n.QuoteChar == '[');
    if ((n.Kind == nkColumn && n.ColumnName != "*") || quotedName) {
      // The lookup works on a scratch node, so n is unchanged when nothing is found: a quoted text
      // then remains a string constant, and an unknown column raises no error here.
      ExpressionNode probe;
      probe.ColumnName = quotedName ? std::string(GetValueText(n)) : n.ColumnName;
      probe.CorrelationName = n.CorrelationName;
      if (!probe.ColumnName.empty() && ResolveColumn(this, probe)) {
        n.Kind = nkColumn;
        n.ColumnName = probe.ColumnName;
        n.CorrelationName = probe.CorrelationName;
        n.FieldNumber = probe.FieldNumber;
        n.SourceTable = probe.SourceTable;
      }
    }
    return VisitStep::Operands;
  });
}

// The order of steps matters. Names are resolved first, since TablesOf sees resolved columns only;
// ON conditions of outer joins leave the tree before it is flattened; outer links are made before
// inner ones; and the Nullable flags must be complete before the remaining conditions are placed.
void TDataQuery::ClassifyWhere() {
  if (!Where) return;
  ResolveNames(*Where);
  // Outer joins keep their ON conditions apart.
  struct OuterJoin {
    TSourceDataFile* joined;
    std::vector<ExpressionPtr> on;
  };
  std::vector<OuterJoin> outer;
  for (auto& s : Sources) {
    if ((s->JoinType == jtLeftOuter || s->JoinType == jtRightOuter) && s->JoinCondition) {
      OuterJoin o{s.get(), {}};
      // JoinCondition points into the Where tree. An ON condition that belongs to an outer join
      // must not stay there, or it would be applied like a WHERE condition and drop rows the join
      // has to keep. ON conditions of inner joins do stay, as they mean the same in either place.
      Flatten(Detach(Where, s->JoinCondition), o.on);
      outer.push_back(std::move(o));
    }
  }
  std::vector<ExpressionPtr> pool;
  Flatten(std::move(Where), pool);

  // Each source but the first is combined with the one before it unless a
  // join condition names it.
  for (size_t i = 0; i + 1 < Sources.size(); ++i)
    Sources[i]->Links.push_back(
        std::make_unique<TSourceDataLink>(Sources[i].get(), Sources[i + 1].get(), nullptr, jtNone));
  auto incoming = [this](TSourceDataFile* target, bool typedOnly) -> TSourceDataLink* {
    for (auto& s : Sources)
      for (auto& l : s->Links)
        if (l->Target == target && (!typedOnly || l->JoinType != jtNone)) return l.get();
    return nullptr;
  };
  auto addLink = [&](TSourceDataFile* owner, uint8_t type, TSourceDataFile* target,
                     ExpressionPtr condition) -> TSourceDataLink* {
    // A table can be the target of one typed link at most. The untyped link from the same owner,
    // made for neighbouring sources, is reused below rather than doubled.
    if (incoming(target, true))
      RaiseSqlError(
          "Internal join error - table correlation name is target of multiple join conditions in "
          "WHERE or JOIN clause");
    for (auto& l : owner->Links)
      if (l->Target == target) {
        l->JoinType = type;
        l->Condition = std::move(condition);
        return l.get();
      }
    owner->Links.push_back(std::make_unique<TSourceDataLink>(owner, target, std::move(condition), type));
    return owner->Links.back().get();
  };
  // owner.col op target.col with the owner on the left; null when n is no
  // such comparison between two tables.
  auto joinSides = [](ExpressionNode& n, TSourceDataFile*& owner, TSourceDataFile*& target) {
    if (!IsComparison(n) || !HasColumn(n.Left.get()) || !HasColumn(n.Right.get())) return false;
    auto l = TablesOf(n.Left.get());
    auto r = TablesOf(n.Right.get());
    if (l.size() > 1 || r.size() > 1)
      RaiseSqlError(
          "The join condition cannot contain multiple table correlation names in either the left "
          "or right operand in WHERE or JOIN clause");
    if (l.size() != 1 || r.size() != 1 || *l.begin() == *r.begin()) return false;
    owner = *l.begin();
    target = *r.begin();
    // Links must run from an earlier source to a later one. With A before B, B.x > A.y is
    // rewritten as A.y < B.x. The rewritten form stays even when false is returned, which is
    // harmless because its meaning is the same.
    if (owner->Position > target->Position) {
      std::swap(n.Left, n.Right);
      n.Operator = MirrorOperator(n.Operator);
      std::swap(owner, target);
    }
    // The target is filtered by its side: a calculated one is no link.
    return !ReadsCalculatedField(n.Right.get());
  };

  for (OuterJoin& o : outer) {
    const bool right = o.joined->JoinType == jtRightOuter;
    // The tables written before a RIGHT JOIN form its NULL-extended side.
    std::vector<TSourceDataFile*> leftSide;
    for (auto& s : Sources)
      if (s->TableNumber < o.joined->TableNumber) leftSide.push_back(s.get());
    // Sorted by position, so that the front is the table through which this side is entered.
    std::sort(leftSide.begin(), leftSide.end(),
              [](auto* x, auto* y) { return x->Position < y->Position; });
    TSourceDataFile* preserved = nullptr;
    TSourceDataFile* nullable = nullptr;
    ExpressionPtr comparison;
    for (auto& c : o.on) {
      TSourceDataFile *owner = nullptr, *target = nullptr;
      // The first suitable comparison becomes the link's condition. Moving it out leaves a null
      // entry in the list, which the loop over the leftover conditions skips.
      if (!c || comparison || !joinSides(*c, owner, target)) continue;
      if (owner != o.joined && target != o.joined) continue;
      TSourceDataFile* other = owner == o.joined ? target : owner;
      // The side is entered through its first table; the others' conditions
      // are tested once the side's combination is read.
      if (right && (leftSide.empty() || other != leftSide.front())) continue;
      preserved = right ? o.joined : other;
      nullable = right ? other : o.joined;
      comparison = std::move(c);
    }
    if (!comparison) {
      if (right) {
        if (leftSide.empty())
          RaiseSqlError("Internal join error attempting to validate table correlation names involved in join");
        preserved = o.joined;
        nullable = leftSide.front();
      } else {
        if (o.joined->Position == 1)
          RaiseSqlError("Internal join error attempting to validate table correlation names involved in join");
        nullable = o.joined;
        // Positions start at 1, so the source before the one at position 3 is Sources[1]. Without
        // a usable comparison the link has no condition of its own, and the ON conditions go to
        // the loop below.
        preserved = Sources[nullable->Position - 2].get();
      }
    }
    // The preserved table has to be read first, since the link is followed from it to the nullable
    // one.
    if (preserved->Position > nullable->Position)
      RaiseSqlError("Join condition of table correlation name '" + o.joined->CorrelationName +
                    "' refers to a table that is joined after it in WHERE or JOIN clause");
    TSourceDataLink* link = addLink(preserved, jtLeftOuter, nullable, std::move(comparison));
    link->NullableSide = {nullable};
    if (right)
      for (TSourceDataFile* s : leftSide)
        if (s != nullable) link->NullableSide.push_back(s);
    for (auto& c : o.on) {
      if (!c) continue;
      // In A LEFT JOIN B ON A.id = B.id AND B.x > 5 AND A.y = 1, the first condition is the link,
      // the second filters B, and the third becomes part of MatchCondition. Filtering A by the
      // third would lose rows of A that must appear with NULLs.
      auto tables = TablesOf(c.get());
      if (tables.size() == 1 && *tables.begin() == nullable && !ReadsCalculatedField(c.get()))
        nullable->Conditions.push_back(std::move(c));
      else
        link->MatchCondition = AndNodes(std::move(link->MatchCondition), std::move(c));
    }
  }

  // Comparisons between two tables become inner links.
  std::vector<ExpressionPtr> rest;
  for (auto& c : pool) {
    TSourceDataFile *owner = nullptr, *target = nullptr;
    if (joinSides(*c, owner, target)) {
      // A comparison whose target already has an outer link goes to rest, because it comes from
      // WHERE and has to be tested after NULL extension. If the target has an inner link already,
      // addLink raises.
      TSourceDataLink* typed = incoming(target, true);
      if (!typed || typed->JoinType == jtInner) {
        addLink(owner, jtInner, target, std::move(c));
        continue;
      }
    }
    rest.push_back(std::move(c));
  }
  // Untyped links to a table that a join condition names go.
  for (auto& s : Sources)
    std::erase_if(s->Links, [&](const auto& l) {
      // The untyped link served only to combine neighbours; keeping it beside a typed one would
      // give the target two ways in.
      return l->JoinType == jtNone && incoming(l->Target, true) != nullptr;
    });
  // The NULL-extended side: targets of outer links and everything below them.
  for (auto& s : Sources) {
    // One pass in source order is enough, because links lead to later sources and an owner's flag
    // is settled before its links are read. With A LEFT JOIN B and an inner link from B to C, C
    // becomes nullable through B.
    for (auto& l : s->Links) {
      if (l->JoinType == jtLeftOuter || s->Nullable) l->Target->Nullable = 1;
      for (TSourceDataFile* n : l->NullableSide) n->Nullable = 1;
    }
  }
  HasResidualWhere = 0;
  for (auto& c : rest) {
    auto tables = TablesOf(c.get());
    // Where was emptied when the pool was built, so it now collects just the conditions that read
    // no table. CheckConditions evaluates them once for the whole run.
    if (tables.empty()) {
      Where = AndNodes(std::move(Where), std::move(c));
    } else if (tables.size() == 1 && !(*tables.begin())->Nullable &&
               !ReadsCalculatedField(c.get())) {
      (*tables.begin())->Conditions.push_back(std::move(c));
    } else {
      // Conditions on a nullable table end up here. Used as a cursor filter, B.x = 5 would hide
      // rows of B before the join, and their partners would return as NULL-extended rows instead
      // of being dropped.
      ResidualWhere = AndNodes(std::move(ResidualWhere), std::move(c));
      HasResidualWhere = 1;
    }
  }
  HasWhere = Where ? 1 : 0;
}
