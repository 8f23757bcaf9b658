// TFieldDef / TFieldDefs: what a dataset's source says its columns are. A
// dataset fills its FieldDefs (InternalInitFieldDefs) and binds its fields to
// them by name at open; default fields are made from them.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "classlib/dataset/field_type.h"

class TComponent;
class TDataSet;
class TField;

class TFieldDef {
 public:
  TFieldDef(std::string Name, TFieldType DataType, int Size, bool Required, int FieldNo)
      : Name(std::move(Name)), DataType(DataType), Size(Size), Required(Required), FieldNo(FieldNo) {}

  std::string Name;
  TFieldType DataType;
  int Size;                        // characters, bytes or BCD decimals; 0 otherwise
  bool Required;
  int FieldNo;                     // the source's number of the column (1 and up)
  int Precision = 0;               // BCD digits
  bool InternalCalcField = false;  // computed by the source itself

  // A new field of the class of DataType with this definition's name, size
  // and flags, owned by AOwner and not yet in a dataset. A type without field
  // class raises "Field '%s' is of type %s, for which there is no field class".
  TField* CreateField(TComponent* AOwner) const;
};

class TFieldDefs {
 public:
  // DataSet: the dataset whose definitions these are (not owned).
  explicit TFieldDefs(TDataSet* DataSet) : dataSet_(DataSet) {}

  // Appends a definition numbered Count() + 1. An empty name raises "Field
  // name missing", a name already present (any letter case) "Duplicate field
  // name '%s'".
  TFieldDef* Add(const std::string& Name, TFieldType DataType, int Size = 0, bool Required = false);
  void Clear() { items_.clear(); }
  int Count() const { return static_cast<int>(items_.size()); }
  // Requires: 0 <= Index < Count() (else "List index out of bounds").
  TFieldDef* Items(int Index) const;
  // Position of the definition named Name, compared without regard to case; -1 when none.
  int IndexOf(const std::string& Name) const;
  // The definition named Name; none raises "Field '%s' not found".
  TFieldDef* Find(const std::string& Name) const;
  // Asks the dataset to read its definitions again (InitFieldDefs).
  void Update();
  TDataSet* DataSet() const { return dataSet_; }

 private:
  TDataSet* dataSet_;
  std::vector<std::unique_ptr<TFieldDef>> items_;
};
