/*
 * Builds a locate condition through TFilterExpr, without any filter text, and returns its blob.
 */
#include "components/filter/locate_filter.h"

#include "classlib/database_error.h"
#include "classlib/db_consts.h"
#include "components/filter/filter_expr.h"
#include "engine/expr/expression_node.h"

std::vector<uint8_t> LocateFilterBlob(const TFilterFieldSource& Fields,
                                      const std::vector<std::string>& FieldNames,
                                      const Variant& Values, bool CaseInsensitive, bool PartialKey) {
  if (FieldNames.empty()) DatabaseError(dbconsts::SExprIncorrect);
  TFilterOptions options;
  if (CaseInsensitive) options.Include(foCaseInsensitive);
  TFilterExpr filter(Fields, options);
  TExprNode* root = nullptr;
  TExprNode* last = nullptr;
  for (size_t i = 0; i < FieldNames.size(); ++i) {
    const Variant& value = FieldNames.size() == 1 ? Values : Values[static_cast<int>(i)];
    last = filter.NewCompareNode(FieldNames[i], opEqual, value);
    // The AND tree leans left: n fields reach height n + 1, so MaxExpressionDepth also limits the
    // number of fields.
    root = root ? filter.NewNode(enOperator, opAnd, Variant(), root, last) : last;
  }
  // Has an effect only if the last field is a string with a non-empty value.
  if (PartialKey) last->Partial = 1;
  filter.GetFilterData(root);
  // Returned as a copy, since the filter and its buffer end here.
  return filter.Blob();
}
