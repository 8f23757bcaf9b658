// TBlobField: a value of any length (memo text, picture, binary), read and
// written only through the dataset's BLOB streams (CreateBlobStream); the
// record buffer holds nothing of it the field can use (DataSize 0).
// TMemoField (ftMemo) and TGraphicField (ftGraphic) are its kinds; the other
// BLOB types are TBlobFields of that type.
//
// Modified: set by a BLOB stream that wrote the value during an edit; the
// dataset's post or cancel then closes the BLOB (FreeBuffers) and clears it.
// A memo takes its lines from a string list, each followed by CR LF.
#pragma once

#include <string>

#include "classlib/dataset/field.h"

class TStream;

class TBlobField : public TField {
 public:
  // Requires: IsBlobType(BlobType).
  explicit TBlobField(TComponent* AOwner, TFieldType BlobType = ftBlob);

  int DataSize() const override { return 0; }
  bool IsBlob() const override { return true; }

  bool Modified() const { return modified_; }
  void SetModified(bool Value) { modified_ = Value; }
  void FreeBuffers() override;

  // The whole value through one stream.
  std::string AsString() override;
  void SetAsString(const std::string& Value) override;
  // Empties the value (a write stream that writes nothing).
  void Clear() override;

  // The whole of Stream (from its start) becomes the value.
  void LoadFromStream(TStream& Stream);
  // The value is written at Stream's position.
  void SaveToStream(TStream& Stream);
  void LoadFromFile(const std::string& FileName);
  void SaveToFile(const std::string& FileName);

  // From a string list: its Text; from another field: its value.
  void Assign(TPersistent* Source) override;

 protected:
  // To a string list: the value split into lines.
  void AssignTo(TPersistent* Dest) override;
  Variant GetVarValue() override { return Variant(AsString()); }
  void SetVarValue(const Variant& Value) override { SetAsString(Value.AsString()); }
  bool IsValidSize(int Value) const override { return Value >= 0; }

 private:
  bool modified_ = false;
};

class TMemoField : public TBlobField {
 public:
  explicit TMemoField(TComponent* AOwner) : TBlobField(AOwner, ftMemo) {}
};

class TGraphicField : public TBlobField {
 public:
  explicit TGraphicField(TComponent* AOwner) : TBlobField(AOwner, ftGraphic) {}
};
