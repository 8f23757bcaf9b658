// The tables' headers come before any of Qt's (its keyword macros).
#include "components/table/varnel_table.h"

#include "app/entries/entry_kinds.h"

#include <array>

#include "app/data/datamodule.h"

namespace {

constexpr std::array<EntryKind, 4> kKinds = {{
    {1, "Type1", "Type1Num", "NextType1Num", "Delete This Journal Entry?"},
    {2, "Type2", "Type2Num", "NextType2Num", "Delete This Activity Entry?"},
    {3, "Type3", "Type3Num", "NextType3Num", "Delete This Resource Log Entry?"},
    {4, "Type4", "Type4Num", "NextType4Num", "Delete This Internet Link?"},
}};

}  // namespace

const EntryKind* EntryKindOf(const QString& mode) {
  for (const EntryKind& kind : kKinds) {
    if (mode == QLatin1String(kind.Mode)) return &kind;
  }
  return nullptr;
}

TDataSet* KindTable(const TDatamodule1& module, const EntryKind& kind) {
  switch (kind.View) {
    case 1: return module.Type1Table;
    case 2: return module.Type2Table;
    case 3: return module.Type3Table;
    default: return module.Type4Table;
  }
}
