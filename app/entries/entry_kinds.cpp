// The tables' headers come before any of Qt's (its keyword macros).
#include "components/table/varnel_table.h"

#include "app/entries/entry_kinds.h"

#include <array>

#include "app/data/datamodule.h"
#include "app/schema/table_schema.h"
#include "app/view_modes.h"

namespace {

// Rows are in view order, so view n uses index n - 1 of both kViewModes and kCounterFields; the
// three lists must keep the same order.
constexpr std::array<EntryKind, 4> kKinds = {{
    {1, kViewModes[0], "Type1Num", kCounterFields[0], "Delete This Journal Entry?"},
    {2, kViewModes[1], "Type2Num", kCounterFields[1], "Delete This Activity Entry?"},
    {3, kViewModes[2], "Type3Num", kCounterFields[2], "Delete This Resource Log Entry?"},
    {4, kViewModes[3], "Type4Num", kCounterFields[3], "Delete This Internet Link?"},
}};

}  // namespace

const std::array<EntryKind, 4>& EntryKinds() { return kKinds; }

// The comparison is case-sensitive. The result points into the constant table, so it stays valid
// for the whole program and is not to be freed.
const EntryKind* EntryKindOf(const QString& mode) {
  for (const EntryKind& kind : kKinds) {
    if (mode == QLatin1String(kind.Mode)) return &kind;
  }
  return nullptr;
}

// The data module keeps ownership of the table returned. View 4 has no case of its own and is
// served by the default.
TDataSet* KindTable(const TDatamodule1& module, const EntryKind& kind) {
  switch (kind.View) {
    case 1: return module.Type1Table;
    case 2: return module.Type2Table;
    case 3: return module.Type3Table;
    default: return module.Type4Table;
  }
}
