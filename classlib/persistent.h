// TPersistent: an object that can take its value from another one (Assign)
// and keep binary properties in stored form data (DefineProperties).
//
// Form data itself has no file format here: the forms of this system are
// built in code. What stays is the filer protocol a persistent object uses
// for its own binary properties, with the ancestor to compare against:
//
//   TBinaryProperties data = WriteBinaryProperties(params);      // "Data" -> bytes
//   ReadBinaryProperties(otherParams, data);
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "classlib/object.h"

class TPersistent;
class TStream;

using TStreamProc = std::function<void(TStream& Stream)>;

// What DefineProperties is given: where one binary property is read from or
// written to.
class TFiler {
 public:
  explicit TFiler(TPersistent* ancestor) : Ancestor(ancestor) {}
  virtual ~TFiler() = default;

  // The object the one being written is compared with (the same object in
  // an inherited form), or nullptr. Never owned.
  TPersistent* const Ancestor;

  // A binary property Name. A reading filer calls ReadData with a stream over
  // the stored bytes when it has the property; a writing filer calls
  // WriteData with an empty stream when HasData is set and stores what it
  // wrote.
  virtual void DefineBinaryProperty(const std::string& Name, const TStreamProc& ReadData,
                                    const TStreamProc& WriteData, bool HasData) = 0;
};

class TPersistent : public TObject {
 public:
  // Takes the value of Source: Source's AssignTo(this) decides; a pair that
  // neither side supports raises EConvertError "Cannot assign a X to a Y".
  virtual void Assign(TPersistent* Source);

 protected:
  // Gives Dest this object's value; the base refuses (see Assign).
  virtual void AssignTo(TPersistent* Dest);
  // Declares the object's binary properties to the filer; the base has none.
  virtual void DefineProperties(TFiler& Filer);

  friend std::map<std::string, std::vector<uint8_t>> WriteBinaryProperties(TPersistent&, TPersistent*);
  friend void ReadBinaryProperties(TPersistent&, const std::map<std::string, std::vector<uint8_t>>&);
};

// Stored binary properties of one object, by name.
using TBinaryProperties = std::map<std::string, std::vector<uint8_t>>;

// The binary properties Object writes (those whose HasData is set), compared
// with Ancestor. A component is marked writing meanwhile.
TBinaryProperties WriteBinaryProperties(TPersistent& Object, TPersistent* Ancestor = nullptr);
// Hands each stored property Object defines to its reader; properties the
// object does not define are ignored.
void ReadBinaryProperties(TPersistent& Object, const TBinaryProperties& Properties);
