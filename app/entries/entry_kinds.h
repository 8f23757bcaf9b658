// The four record kinds of the journal, one per record view: the view's
// ModeLabel caption, its table in the data module, the entry's number
// field, its counter in "defaults.dat" and the delete question.
#pragma once

#include <QString>

#include <array>

class TDatamodule1;
class TDataSet;

struct EntryKind {
  int View;                // 1..4
  const char* Mode;        // "Type1" .. "Type4"
  const char* NumberField; // "Type1Num" ..
  const char* CounterField;  // "NextType1Num" ..
  const char* DeleteQuestion;
};

// The four kinds, in view order.
const std::array<EntryKind, 4>& EntryKinds();
// The record kind of ModeLabel's caption; null for every other caption.
const EntryKind* EntryKindOf(const QString& mode);
// The kind's table in module.
TDataSet* KindTable(const TDatamodule1& module, const EntryKind& kind);
