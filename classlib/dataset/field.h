// TField: one column of a dataset as the program sees it. A field reads and
// writes its value in the dataset's record buffer of the moment, in native
// form (the engine's stored form of its type), through the dataset's
// GetFieldData / SetFieldData; the As... accessors convert.
//
// Kinds: data fields are bound by FieldName to a field definition at open;
// calculated and lookup fields live in the dataset's calculation area
// (Offset: their presence byte, then DataSize bytes), filled whenever a row is
// fetched (OnCalcFields; a lookup field asks LookupDataSet->Lookup).
//
// Ownership: a field is a component of its owner (the dataset for default
// fields, a data module or form for persistent ones). It belongs to at most
// one dataset's Fields (DataSet, not owned) and leaves it when freed, closing
// the dataset if it is open; the dataset frees its fields when it goes.
// LookupDataSet is not owned; a free notification clears it when that
// dataset goes.
//
// Writing: the field converts to native form first (a text that does not
// convert raises the platform's EConvertError and changes nothing), then the
// dataset's SetFieldData runs Validate (OnValidate sees the new value through
// the field) before storing, and sends the field-change event (the dataset's
// Modified flag, the links' RecordChanged(field), then OnChange).
//
// Reading a NULL value: AsString "", numbers 0, AsBoolean false, Value Null.
// A conversion the type does not support raises EDatabaseError "Cannot access
// field '<name>' as type <type>".
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "classlib/component.h"
#include "classlib/dataset/field_type.h"
#include "classlib/variant.h"

class TDataSet;
class TField;

enum TFieldKind { fkData, fkCalculated, fkLookup, fkInternalCalc };

using TFieldNotifyEvent = std::function<void(TField* Sender)>;

class TField : public TComponent {
 public:
  TField(TComponent* AOwner, TFieldType DataType);
  ~TField() override;

  // --- Binding ---------------------------------------------------------------
  TDataSet* DataSet() const { return dataSet_; }
  // Joins Value's Fields (leaving the previous dataset). Requires: both
  // datasets closed ("Cannot perform this operation on an open dataset").
  void SetDataSet(TDataSet* Value);
  const std::string& FieldName() const { return fieldName_; }
  void SetFieldName(const std::string& Value);
  // The field definition's number once bound (1 and up); 0 or less for
  // calculated and lookup fields.
  int FieldNo() const { return fieldNo_; }
  TFieldType DataType() const { return dataType_; }
  // Declared size: characters of a string, bytes of a bytes field, decimals
  // of a BCD field; 0 for the other types. Refused outside the type's range
  // with "Invalid field size".
  int Size() const { return size_; }
  void SetSize(int Value);
  // Bytes of the native value in a record buffer (0 for BLOB fields).
  virtual int DataSize() const = 0;
  // Calculated and lookup fields: offset of the presence byte in the
  // calculation area (set by binding).
  int Offset() const { return offset_; }
  TFieldKind FieldKind() const { return fieldKind_; }
  void SetFieldKind(TFieldKind Value);
  bool Calculated() const { return fieldKind_ == fkCalculated; }
  bool Lookup() const { return fieldKind_ == fkLookup; }
  bool Required() const { return required_; }
  void SetRequired(bool Value) { required_ = Value; }
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool Value) { readOnly_ = Value; }
  const std::string& DisplayLabel() const { return displayLabel_; }
  void SetDisplayLabel(const std::string& Value) { displayLabel_ = Value; }
  // DisplayLabel when set, else FieldName: the name messages use.
  std::string DisplayName() const;
  // Not read-only, not a lookup field, and the dataset can modify.
  bool CanModify() const;
  virtual bool IsBlob() const { return false; }

  // --- Lookup fields -----------------------------------------------------------
  // KeyFields: this dataset's fields (';'-separated) whose values are looked
  // up in LookupDataSet's LookupKeyFields; the value is its LookupResultField.
  const std::string& KeyFields() const { return keyFields_; }
  void SetKeyFields(const std::string& Value) { keyFields_ = Value; }
  TDataSet* LookupDataSet() const { return lookupDataSet_; }
  void SetLookupDataSet(TDataSet* Value);
  const std::string& LookupKeyFields() const { return lookupKeyFields_; }
  void SetLookupKeyFields(const std::string& Value) { lookupKeyFields_ = Value; }
  const std::string& LookupResultField() const { return lookupResultField_; }
  void SetLookupResultField(const std::string& Value) { lookupResultField_ = Value; }

  // --- Value -------------------------------------------------------------------
  bool IsNull();
  virtual void Clear();
  Variant Value();
  // Empty or Null clears; otherwise the value is converted to the type.
  void SetValue(const Variant& Value);

  virtual std::string AsString();
  virtual void SetAsString(const std::string& Value);
  virtual int32_t AsInteger();
  virtual void SetAsInteger(int32_t Value);
  virtual double AsFloat();
  virtual void SetAsFloat(double Value);
  virtual Currency AsCurrency();
  virtual void SetAsCurrency(Currency Value);
  virtual bool AsBoolean();
  virtual void SetAsBoolean(bool Value);
  virtual TDateTime AsDateTime();
  virtual void SetAsDateTime(TDateTime Value);
  // The text an edit control shows and writes: the same as AsString.
  std::string Text() { return AsString(); }
  void SetText(const std::string& Value) { SetAsString(Value); }
  std::string DisplayText() { return AsString(); }

  // From another field: its Value.
  void Assign(TPersistent* Source) override;

  // --- Native data -------------------------------------------------------------
  // Copies the native value into Buffer (DataSize bytes; Buffer may be
  // nullptr to ask only for NULL); false when NULL. While OnValidate runs,
  // the value being validated.
  bool GetData(void* Buffer);
  // Writes the native value (nullptr: NULL) through the dataset.
  void SetData(const void* Buffer);
  // Runs OnValidate with Buffer as the field's value (for the dataset's
  // SetFieldData, before it stores).
  void Validate(const void* Buffer);
  // Runs OnChange (for the dataset's field-change event).
  void Change();
  // Ends the field's part in an edit: a BLOB field marked modified is closed
  // in the dataset (CloseBlob) and unmarked.
  virtual void FreeBuffers() {}

  TFieldNotifyEvent OnValidate;
  TFieldNotifyEvent OnChange;

 protected:
  // The value as a variant of the field's kind; called only when not NULL.
  virtual Variant GetVarValue() = 0;
  // Converts a variant (not Empty or Null) to the field's type and writes it.
  virtual void SetVarValue(const Variant& Value) = 0;
  // The size rule of the type: the base accepts only 0.
  virtual bool IsValidSize(int Value) const { return Value == 0; }
  [[noreturn]] void AccessError(const char* TypeName) const;
  // Raises "<value> is not a valid value for field ..." with the range.
  [[noreturn]] void RangeError(const std::string& Value, const std::string& Min,
                               const std::string& Max) const;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  // Size without checks, for constructors of sized types.
  void InitSize(int Value) { size_ = Value; }

 private:
  friend class TDataSet;
  friend class TFields;
  void CheckInactive() const;

  TDataSet* dataSet_ = nullptr;        // not owned
  std::string fieldName_;
  TFieldType dataType_;
  int fieldNo_ = 0;                    // set by TDataSet::BindFields
  int offset_ = 0;                     // set by TDataSet::BindFields
  int size_ = 0;
  TFieldKind fieldKind_ = fkData;
  bool required_ = false;
  bool readOnly_ = false;
  std::string displayLabel_;
  std::string keyFields_;
  TDataSet* lookupDataSet_ = nullptr;  // not owned (free notification)
  std::string lookupKeyFields_;
  std::string lookupResultField_;
  bool validating_ = false;
  const void* validateBuffer_ = nullptr;  // the value OnValidate sees, not owned
};
