/*
 * Implements the part of a field that does not depend on its type: its tie to a dataset, its
 * settings, NULL handling and the raw path to the record buffer. GetData and SetData hand over to
 * the dataset, except that during validation GetData answers from the pending buffer. Name, size,
 * kind and dataset may change only while the dataset is closed.
 */
#include "classlib/dataset/field.h"

#include <cstring>

#include "classlib/database_error.h"
#include "classlib/dataset/dataset.h"
#include "classlib/db_consts.h"

TField::TField(TComponent* AOwner, TFieldType DataType) : TComponent(AOwner), dataType_(DataType) {}

TField::~TField() {
  Destroying();
  if (dataSet_ == nullptr) return;
  // A field that goes takes its dataset down: the dataset's rows and links
  // must not outlive one of the fields they were bound with.
  TDataSet* dataSet = dataSet_;
  // Leaves the list before Close runs, so the closing dataset does not reach, through its list, a
  // field whose derived part is already destroyed.
  dataSet->fields_.Remove(this);
  dataSet_ = nullptr;
  if (dataSet->Active()) {
    try {
      dataSet->Close();
    } catch (...) {
      // A destructor never throws; the close was best effort.
    }
  }
}

void TField::CheckInactive() const {
  if (dataSet_ != nullptr) dataSet_->CheckInactive();
}

void TField::SetDataSet(TDataSet* Value) {
  if (Value == dataSet_) return;
  // Both datasets are checked before anything changes, so a refusal leaves the field where it was.
  CheckInactive();
  if (Value != nullptr) Value->CheckInactive();
  if (dataSet_ != nullptr) dataSet_->fields_.Remove(this);
  dataSet_ = Value;
  if (dataSet_ != nullptr) dataSet_->fields_.Add(this);
}

void TField::SetFieldName(const std::string& Value) {
  CheckInactive();
  fieldName_ = Value;
}

void TField::SetSize(int Value) {
  CheckInactive();
  if (!IsValidSize(Value)) DatabaseError(dbconsts::SInvalidFieldSize);
  size_ = Value;
}

void TField::SetFieldKind(TFieldKind Value) {
  CheckInactive();
  fieldKind_ = Value;
}

std::string TField::DisplayName() const { return displayLabel_.empty() ? fieldName_ : displayLabel_; }

bool TField::CanModify() const {
  // fkInternalCalc is not refused here, unlike the other computed kinds.
  if (readOnly_ || fieldKind_ == fkLookup || fieldKind_ == fkCalculated) return false;
  return dataSet_ != nullptr && dataSet_->CanModify();
}

void TField::SetLookupDataSet(TDataSet* Value) {
  if (Value == lookupDataSet_) return;
  CheckInactive();
  if (lookupDataSet_ != nullptr) RemoveFreeNotification(lookupDataSet_);
  lookupDataSet_ = Value;
  if (lookupDataSet_ != nullptr) FreeNotification(lookupDataSet_);
}

void TField::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation == TOperation::opRemove && AComponent == lookupDataSet_) lookupDataSet_ = nullptr;
}

bool TField::IsNull() { return !GetData(nullptr); }

void TField::Clear() { SetData(nullptr); }

Variant TField::Value() {
  // Tested first because GetVarValue has no way to report NULL: a date field would answer with
  // date-time 0.
  if (IsNull()) return Variant::Null();
  return GetVarValue();
}

void TField::SetValue(const Variant& Value) {
  if (Value.IsClear()) {
    Clear();
    return;
  }
  SetVarValue(Value);
}

// The base refuses all of these conversions; a derived class overrides those its type supports, as
// TDateTimeField does for text, float and date-time.
std::string TField::AsString() { AccessError("String"); }
void TField::SetAsString(const std::string&) { AccessError("String"); }
int32_t TField::AsInteger() { AccessError("Integer"); }
void TField::SetAsInteger(int32_t) { AccessError("Integer"); }
double TField::AsFloat() { AccessError("Float"); }
void TField::SetAsFloat(double) { AccessError("Float"); }
Currency TField::AsCurrency() { AccessError("Currency"); }
void TField::SetAsCurrency(Currency) { AccessError("Currency"); }
bool TField::AsBoolean() { AccessError("Boolean"); }
void TField::SetAsBoolean(bool) { AccessError("Boolean"); }
TDateTime TField::AsDateTime() { AccessError("DateTime"); }
void TField::SetAsDateTime(TDateTime) { AccessError("DateTime"); }

void TField::Assign(TPersistent* Source) {
  // Copies the value only, not the name, size or kind; a NULL source clears this field.
  if (auto* other = dynamic_cast<TField*>(Source)) {
    SetValue(other->Value());
    return;
  }
  TComponent::Assign(Source);
}

bool TField::GetData(void* Buffer) {
  if (validating_) {
    if (validateBuffer_ == nullptr) return false;
    // DataSize is 0 for BLOB fields, so nothing is copied for them and only the presence of a
    // value is reported.
    if (Buffer != nullptr && DataSize() > 0) std::memcpy(Buffer, validateBuffer_, static_cast<size_t>(DataSize()));
    return true;
  }
  if (dataSet_ == nullptr) DatabaseErrorFmt(dbconsts::SFieldDataSetMissing, {DisplayName()});
  return dataSet_->GetFieldData(this, Buffer);
}

void TField::SetData(const void* Buffer) {
  if (dataSet_ == nullptr) DatabaseErrorFmt(dbconsts::SFieldDataSetMissing, {DisplayName()});
  dataSet_->SetFieldData(this, Buffer);
}

void TField::Validate(const void* Buffer) {
  if (!OnValidate) return;
  // Resets the state even when OnValidate raises; otherwise later reads would keep coming from the
  // caller's buffer, which may be gone by then.
  struct Reset {
    TField& f;
    ~Reset() {
      f.validating_ = false;
      f.validateBuffer_ = nullptr;
    }
  } reset{*this};
  validating_ = true;
  validateBuffer_ = Buffer;
  OnValidate(this);
}

void TField::Change() {
  if (OnChange) OnChange(this);
}

void TField::AccessError(const char* TypeName) const {
  DatabaseErrorFmt(dbconsts::SFieldAccessError, {DisplayName(), TypeName});
}

void TField::RangeError(const std::string& Value, const std::string& Min, const std::string& Max) const {
  DatabaseErrorFmt(dbconsts::SFieldRangeError, {Value, DisplayName(), Min, Max});
}
