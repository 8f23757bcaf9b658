// The nested loop over the sources: the first source drives, each other
// source is scanned once per record of its link's owner, through a filter
// bound to the owner's current values.
#include <algorithm>

#include "engine/table/data_file.h"
#include "engine/expr/expression_eval.h"
#include "sql/data_query.h"
#include "sql/query_nodes.h"
#include "sql/sql_error.h"

bool TDataQuery::BindLink(TSourceDataLink& link) {
  const ExpressionNode& c = *link.Condition;
  // The owner's side as it stands now; a NULL key matches nothing.
  EvaluationContext ctx;
  ctx.Context = this;
  ctx.ColumnValue = &TDataQuery::GetColumnValue;
  ExpressionValue key;
  EvaluateExpressionValue(*c.Left, ctx, key);
  if (key.IsNull) return false;
  ExpressionPtr tree = CoerceComparison(MirrorOperator(c.Operator), *c.Right, *c.Left);
  if (tree->Kind == nkConstant) {
    if (!IsTrueValue(*tree)) return false;
    tree = nullptr;  // every record of the target
  }
  TDataFile& target = *link.Target->DataFile;
  if (!tree) {
    if (link.Filter) {
      // The link's own filter: listed or not, the target is unfiltered now.
      (void)target.DropFilter(link.Filter);
      link.Filter = nullptr;
    }
    return true;
  }
  EngineErrorCode code;
  if (!link.Filter) {
    TFilterHandle handle;
    code = target.AddFilter(nullptr, nullptr, 0, std::move(tree), nullptr, true, handle);
    if (code == ec::None) {
      link.Filter = handle;
      code = target.ActivateFilter(handle);
    }
  } else {
    code = target.UpdateFilter(nullptr, 0, std::move(tree), link.Filter);
  }
  if (code != ec::None) target.Raise(code);
  return true;
}

void TDataQuery::EnumerateRows(const std::function<bool()>& visit) {
  if (Sources.empty() || noRows_) return;
  // Scan order: each source after the owner of its link.
  struct Level {
    TSourceDataFile* source;
    TSourceDataLink* link;
    size_t groupEnd = 0;  // outer link: the level after its NULL-extended side
  };
  std::vector<Level> levels;
  std::function<void(TSourceDataFile*, TSourceDataLink*)> order = [&](TSourceDataFile* s,
                                                                      TSourceDataLink* in) {
    levels.push_back({s, in});
    for (auto& l : s->Links) order(l->Target, l.get());
  };
  order(Sources.front().get(), nullptr);
  // An outer link's NULL-extended side must be the levels right after it.
  for (size_t i = 0; i < levels.size(); ++i) {
    TSourceDataLink* link = levels[i].link;
    if (!link || link->JoinType != jtLeftOuter) continue;
    const size_t n = std::max<size_t>(1, link->NullableSide.size());
    bool contiguous = i + n <= levels.size();
    for (size_t j = i; contiguous && j < i + n; ++j)
      contiguous = n == 1 ? j == i
                          : std::find(link->NullableSide.begin(), link->NullableSide.end(),
                                      levels[j].source) != link->NullableSide.end();
    if (!contiguous)
      RaiseSqlError("RIGHT JOIN over tables joined in this order is not supported in WHERE or JOIN clause");
    levels[i].groupEnd = i + n;
  }
  TDataFile& first = *Sources.front()->DataFile;
  const double total = first.GetRecordCount();
  int32_t counter = 0;
  aborted_ = false;

  // Outer links whose NULL-extended side is being read: at the level after
  // it, the side's combination is tested against the link's ON conditions.
  struct OpenGroup {
    size_t end;
    TSourceDataLink* link;
    bool* matched;
  };
  std::vector<OpenGroup> open;

  std::function<bool(size_t)> level = [&](size_t i) -> bool {
    for (auto it = open.rbegin(); it != open.rend(); ++it) {
      if (it->end != i) continue;
      if (it->link->BoundMatch && !EvaluateCondition(*it->link->BoundMatch)) return true;
      *it->matched = true;
    }
    if (i == levels.size()) {
      if (runResidual_ && !EvaluateCondition(*runResidual_)) return true;
      return visit();
    }
    const Level& lv = levels[i];
    TSourceDataFile* s = lv.source;
    TSourceDataLink* link = lv.link;
    TDataFile& table = *s->DataFile;
    bool candidates = true;
    if (link && link->Condition) candidates = BindLink(*link);
    const bool outer = link && link->JoinType == jtLeftOuter;
    bool matched = false;
    if (outer) open.push_back({lv.groupEnd, link, &matched});
    bool go = true;
    if (candidates) {
      table.First();
      while (go && table.GetNextRecord(s->RecordBuffer.data()) == 0) {
        s->NullExtended = 0;
        if (i == 0) {
          ++counter;
          const double percent = total > 0 ? counter * 100.0 / total : 100.0;
          DoProgress(counter, static_cast<uint16_t>(std::clamp(percent, 0.0, 100.0)), aborted_);
        }
        if (!level(i + 1) || aborted_) go = false;
      }
    }
    if (outer) open.pop_back();
    if (!go) return false;
    if (outer && !matched) {
      // The owner's row once, with the whole side all NULL.
      for (size_t j = i; j < lv.groupEnd; ++j) {
        TSourceDataFile* n = levels[j].source;
        std::fill(n->RecordBuffer.begin(), n->RecordBuffer.end(), 0);
        n->NullExtended = 1;
      }
      return level(lv.groupEnd);
    }
    return true;
  };
  level(0);
}
