/*
 * Implements assignment between objects and the storing of binary properties by name. Writing and
 * reading both call the object's DefineProperties, and the filer passed in decides which of the
 * two callbacks runs. Each property passes through a temporary memory stream on its way to or from
 * the map.
 */
#include "classlib/persistent.h"

#include "classlib/component.h"
#include "classlib/db_consts.h"
#include "classlib/format.h"
#include "classlib/memory_stream.h"
#include "platform/exceptions.h"

// A class that accepts certain sources overrides this and calls it for the rest; a null Source
// ends in the error with "(nil)" as its name.
void TPersistent::Assign(TPersistent* Source) {
  if (Source != nullptr) {
    Source->AssignTo(this);
    return;
  }
  throw EConvertError(Format(dbconsts::SAssignError, {"(nil)", ClassName()}));
}

void TPersistent::AssignTo(TPersistent* Dest) {
  throw EConvertError(Format(dbconsts::SAssignError, {ClassName(), Dest ? Dest->ClassName() : "(nil)"}));
}

void TPersistent::DefineProperties(TFiler&) {}

namespace {

class TPropertyWriter : public TFiler {
 public:
  TPropertyWriter(TPersistent* ancestor, TBinaryProperties& out) : TFiler(ancestor), out_(out) {}
  void DefineBinaryProperty(const std::string& Name, const TStreamProc&, const TStreamProc& WriteData,
                            bool HasData) override {
    if (!HasData || !WriteData) return;
    TMemoryStream stream;
    WriteData(stream);
    // A property with HasData set that writes nothing is still stored, with no bytes; a repeated
    // name replaces the earlier entry.
    out_[Name] = stream.Bytes();
  }

 private:
  TBinaryProperties& out_;
};

class TPropertyReader : public TFiler {
 public:
  explicit TPropertyReader(const TBinaryProperties& in) : TFiler(nullptr), in_(in) {}
  void DefineBinaryProperty(const std::string& Name, const TStreamProc& ReadData, const TStreamProc&,
                            bool) override {
    const auto it = in_.find(Name);
    if (it == in_.end() || !ReadData) return;
    TMemoryStream stream;
    if (!it->second.empty()) stream.WriteBuffer(it->second.data(), static_cast<int32_t>(it->second.size()));
    // WriteBuffer left the position at the end, where ReadData would find nothing to read.
    stream.SetPosition(0);
    ReadData(stream);
  }

 private:
  const TBinaryProperties& in_;
};

}  // namespace

TBinaryProperties WriteBinaryProperties(TPersistent& Object, TPersistent* Ancestor) {
  TBinaryProperties out;
  TPropertyWriter writer(Ancestor, out);
  auto* component = dynamic_cast<TComponent*>(&Object);
  // This has to be a named local: it lives until the function returns and so spans the
  // DefineProperties call.
  TComponentStateScope writing(component, csWriting);
  Object.DefineProperties(writer);
  return out;
}

void ReadBinaryProperties(TPersistent& Object, const TBinaryProperties& Properties) {
  TPropertyReader reader(Properties);
  Object.DefineProperties(reader);
}
