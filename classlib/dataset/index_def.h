// TIndexDef / TIndexDefs: the indexes a dataset's source offers, with the
// searches that pick one for a list of fields. A descendant that has indexes
// owns a TIndexDefs and fills it in its UpdateIndexDefs.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "classlib/set.h"

class TDataSet;

enum TIndexOption { ixPrimary, ixUnique, ixDescending, ixCaseInsensitive };
using TIndexOptions = TSet<TIndexOption>;

class TIndexDef {
 public:
  TIndexDef(std::string Name, std::string Fields, TIndexOptions Options)
      : Name(std::move(Name)), Fields(std::move(Fields)), Options(Options) {}

  std::string Name;      // empty for a primary index without name
  std::string Fields;    // key fields, ';'-separated, in key order
  TIndexOptions Options;
};

class TIndexDefs {
 public:
  // DataSet: the dataset whose indexes these are (not owned).
  explicit TIndexDefs(TDataSet* DataSet) : dataSet_(DataSet) {}

  TIndexDef* Add(const std::string& Name, const std::string& Fields, TIndexOptions Options);
  void Clear() { items_.clear(); }
  int Count() const { return static_cast<int>(items_.size()); }
  // Requires: 0 <= Index < Count() (else "List index out of bounds").
  TIndexDef* Items(int Index) const;

  // Out of date until the dataset has read them (its UpdateIndexDefs sets it).
  bool Updated() const { return updated_; }
  void SetUpdated(bool Value) { updated_ = Value; }
  // Asks the dataset to bring the definitions up to date (UpdateIndexDefs).
  void Update();

  // An index for the field list Fields: first one whose key fields are exactly
  // those names (compared without regard to case), else one whose key fields
  // begin with them (whole names). With CaseInsensitive only case-insensitive
  // indexes count. nullptr when none, and for an empty list.
  TIndexDef* GetIndexForFields(const std::string& Fields, bool CaseInsensitive) const;
  // The same search without the case rule; none raises "No index for fields '%s'".
  TIndexDef* FindIndexForFields(const std::string& Fields) const;

 private:
  TDataSet* dataSet_;
  std::vector<std::unique_ptr<TIndexDef>> items_;
  bool updated_ = false;
};
