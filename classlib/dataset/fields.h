// TFields: the fields of one dataset, in order. The list does not own its
// fields (see TField for who does); fields join and leave it through
// TField::SetDataSet and their destructor.
#pragma once

#include <string>
#include <vector>

class TField;

class TFields {
 public:
  int Count() const { return static_cast<int>(list_.size()); }
  // Requires: 0 <= Index < Count() (else "List index out of bounds").
  TField* Fields(int Index) const;
  TField* operator[](int Index) const { return Fields(Index); }
  int IndexOf(const TField* Field) const;
  // The first field named Name, compared without regard to case; nullptr when none.
  TField* FindField(const std::string& Name) const;
  // As FindField; a missing name raises "Field '%s' not found".
  TField* FieldByName(const std::string& Name) const;
  // The field bound to field definition number FieldNo, or nullptr.
  TField* FieldByNumber(int FieldNo) const;

  std::vector<TField*>::const_iterator begin() const { return list_.begin(); }
  std::vector<TField*>::const_iterator end() const { return list_.end(); }

 private:
  friend class TField;
  friend class TDataSet;
  void Add(TField* Field);
  void Remove(TField* Field);

  std::vector<TField*> list_;  // not owned
};
