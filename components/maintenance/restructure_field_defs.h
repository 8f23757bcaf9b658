// TRestructureFieldDef / TRestructureFieldDefs: the field list a table is
// restructured to. Each definition names the stored field whose values it
// takes over through its FieldNo.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "classlib/dataset/field_type.h"

class TComponent;
class TRestructureFieldDefs;

class TRestructureFieldDef {
 public:
  // A free definition. Raises, before anything is kept: a refusal naming
  // the field for ftFixedChar and ftWideString, "Invalid field size"
  // (CheckFieldSize), a FieldNo outside 0 to 65535, or a default, minimum or
  // maximum text longer than 50 characters (cutting would change the rule).
  TRestructureFieldDef(std::string Name, TFieldType DataType, int Size, bool Required,
                       std::string DefaultValue, std::string MinValue, std::string MaxValue,
                       std::string Description, int FieldNo);

  // The list that holds this definition; nullptr for a free one.
  TRestructureFieldDefs* Owner() const { return owner_; }

  std::string Name;
  TFieldType DataType;
  bool Required;
  int Size;      // declared size (strings, bytes) or decimals (ftBCD)
  int FieldNo;   // the stored field whose values this one takes over
  std::string DefaultValue;
  std::string MinValue;
  std::string MaxValue;
  std::string Description;

 private:
  friend class TRestructureFieldDefs;
  TRestructureFieldDefs* owner_ = nullptr;  // not owned
};

// Raises what the constructor raises for the current values of Def (its
// fields are public and may have changed since).
void CheckRestructureFieldDef(const TRestructureFieldDef& Def);

// Invariants:
//   1. Every definition in the list is owned by it and has it as Owner().
//   2. No two names are equal without regard to case.
class TRestructureFieldDefs {
 public:
  // Table: the table component these definitions belong to (not owned; may
  // be nullptr).
  explicit TRestructureFieldDefs(TComponent* Table = nullptr) : table_(Table) {}
  ~TRestructureFieldDefs() { Clear(); }
  TRestructureFieldDefs(const TRestructureFieldDefs&) = delete;
  TRestructureFieldDefs& operator=(const TRestructureFieldDefs&) = delete;

  // Appends a new definition. An empty Name raises "Field name missing", a
  // name already present (any letter case) "Duplicate field name '%s'";
  // then the checks of the definition. Nothing is added on failure.
  TRestructureFieldDef* Add(const std::string& Name, TFieldType DataType, int Size, bool Required,
                            const std::string& DefaultValue, const std::string& MinValue,
                            const std::string& MaxValue, const std::string& Description,
                            int FieldNo);
  // As Add, placed at Index (0 to Count()).
  TRestructureFieldDef* Insert(int Index, const std::string& Name, TFieldType DataType, int Size,
                               bool Required, const std::string& DefaultValue,
                               const std::string& MinValue, const std::string& MaxValue,
                               const std::string& Description, int FieldNo);
  // Frees the definition at Index. Requires: 0 <= Index < Count().
  void Delete(int Index);
  // Frees every definition, last first.
  void Clear();

  int Count() const { return static_cast<int>(list_.size()); }
  // Requires: 0 <= Index < Count() (else "List index out of bounds").
  TRestructureFieldDef* GetItem(int Index) const;
  // Position of the first definition named Name without regard to case; -1 when none.
  int IndexOf(const std::string& Name) const;
  // The definition named Name; none raises "Field '%s' not found".
  TRestructureFieldDef* Find(const std::string& Name) const;
  TComponent* Table() const { return table_; }

 private:
  TComponent* table_;  // not owned
  std::vector<std::unique_ptr<TRestructureFieldDef>> list_;
};
