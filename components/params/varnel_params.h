// TVarnelParams: the parameter list of a query, kept in form data as the
// binary property "Data".
//
// "Data" (little-endian), written as version 1, read as 1 or 2:
//
//   u16 version (1 | 2)
//   count: u16 (v1) | u32 (v2)
//   per parameter, in list order:
//     name length: u8 (v1) | u32 (v2), then the name's bytes (no terminator)
//     u8 parameter type, u8 data type (TFieldType)
//     when the data type is not ftUnknown:
//       value size: u16 (v1) | u32 (v2), at most 2048; then the native value
//     u8 null flag, u8 bound flag
//
// Ownership: the list owns its parameters.
// Invariants:
//   1. Every parameter in the list has this list as its ParamList().
#pragma once

#include <string>
#include <vector>

#include "classlib/persistent.h"
#include "components/params/varnel_param.h"

class TStream;

class TVarnelParams : public TPersistent {
 public:
  static constexpr int MaxDataSize = 2048;  // bytes of one stored value

  TVarnelParams() = default;
  ~TVarnelParams() override;  // frees every parameter

  int Count() const { return static_cast<int>(items_.size()); }
  // The first parameter named (without regard to case) as the one at Index,
  // so that repeated names resolve to the first. Requires: 0 <= Index <
  // Count() (else "List index out of bounds").
  TVarnelParam* GetItem(int Index) const;
  // The parameter at Index itself.
  TVarnelParam* At(int Index) const;
  // The first parameter named Name (without regard to case); none raises
  // "Parameter '%s' not found".
  TVarnelParam* ParamByName(const std::string& Name) const;
  // nullptr when none.
  TVarnelParam* FindParam(const std::string& Name) const;
  // A new parameter, appended: name, data type and parameter type given.
  TVarnelParam* CreateParam(TFieldType FldType, const std::string& ParamName, TParamType ParamType);
  // Appends Param and owns it (taking it from any list it was in).
  void AddParam(TVarnelParam* Param);
  // Takes Param out; the caller owns it then.
  void RemoveParam(TVarnelParam* Param);
  // Frees the parameters, last first.
  void Clear();

  // From a TVarnelParams: the same parameters, copied; otherwise the class
  // library's rule.
  void Assign(TPersistent* Source) override;
  // Each own parameter takes the value of the first of Other's whose name
  // is exactly equal; the others keep theirs.
  void AssignValues(const TVarnelParams& Other);
  bool IsEqual(const TVarnelParams& Other) const;

  // "Data" as above. The writer raises, writing nothing, for a value of more
  // than 2048 bytes ("Parameter '%s', cannot save data larger than %d
  // bytes"), a name of more than 255 characters or more than 65535
  // parameters. The reader clears the list first and raises "Unable to load
  // bind parameters" for another version, a count, name or value the stream
  // does not hold, a value above 2048 bytes or of the wrong size for its
  // type, and an unknown data type; the parameters read so far stay.
  void ReadBinaryData(TStream& Stream);
  void WriteBinaryData(TStream& Stream) const;

 protected:
  void AssignTo(TPersistent* Dest) override;
  // "Data", written when the list is not empty (no ancestor) or differs
  // from the ancestor's list.
  void DefineProperties(TFiler& Filer) override;

 private:
  friend class TVarnelParam;
  void Detach(TVarnelParam* Param);

  std::vector<TVarnelParam*> items_;  // owned
};
