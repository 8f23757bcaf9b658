// The nested loop over the sources: the first source drives, each other
// source is scanned once per record of its link's owner, through a filter
// bound to the owner's current values.
#include <algorithm>

#include "engine/data_file.h"
#include "engine/expression_eval.h"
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
      target.DropFilter(link.Filter);
      link.Filter = nullptr;
    }
    return true;
  }
  EngineErrorCode code;
  if (!link.Filter) {
    void* handle = nullptr;
    code = target.AddFilter(nullptr, nullptr, 0, tree.get(), true, nullptr, true, handle);
    if (code == ec::None) {
      tree.release();
      link.Filter = handle;
      code = target.ActivateFilter(handle);
    }
  } else {
    code = target.UpdateFilter(nullptr, 0, tree.get(), true, link.Filter);
    if (code == ec::None) tree.release();
  }
  if (code != ec::None) target.Raise(code);
  return true;
}

void TDataQuery::EnumerateRows(const std::function<bool()>& visit) {
  if (Sources.empty() || noRows_) return;
  // Scan order: each source after the owner of its link.
  std::vector<std::pair<TSourceDataFile*, TSourceDataLink*>> levels;
  std::function<void(TSourceDataFile*, TSourceDataLink*)> order = [&](TSourceDataFile* s,
                                                                      TSourceDataLink* in) {
    levels.emplace_back(s, in);
    for (auto& l : s->Links) order(l->Target, l.get());
  };
  order(Sources.front().get(), nullptr);
  TDataFile& first = *Sources.front()->DataFile;
  const double total = first.GetRecordCount();
  int32_t counter = 0;
  aborted_ = false;

  std::function<bool(size_t)> level = [&](size_t i) -> bool {
    if (i == levels.size()) {
      if (runResidual_ && !EvaluateCondition(*runResidual_)) return true;
      return visit();
    }
    auto [s, link] = levels[i];
    TDataFile& table = *s->DataFile;
    bool candidates = true;
    if (link && link->Condition) candidates = BindLink(*link);
    bool matched = false;
    if (candidates) {
      table.First();
      while (table.GetNextRecord(s->RecordBuffer.data()) == 0) {
        s->NullExtended = 0;
        if (i == 0) {
          ++counter;
          const double percent = total > 0 ? counter * 100.0 / total : 100.0;
          DoProgress(counter, static_cast<uint16_t>(std::clamp(percent, 0.0, 100.0)), aborted_);
        }
        if (link && link->BoundMatch && !EvaluateCondition(*link->BoundMatch)) continue;
        matched = true;
        if (!level(i + 1)) return false;
        if (aborted_) return false;
      }
    }
    if (!matched && link && link->JoinType == jtLeftOuter) {
      // The owner's row once, with this side all NULL.
      std::fill(s->RecordBuffer.begin(), s->RecordBuffer.end(), 0);
      s->NullExtended = 1;
      return level(i + 1);
    }
    return true;
  };
  level(0);
}
