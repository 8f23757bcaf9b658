// TObject: the root of the class library's objects. It only gives every
// object a virtual destructor and its class name (used in messages such as
// "Cannot assign a TStringList to a TIntegerField").
#pragma once

#include <string>

class TObject {
 public:
  TObject() = default;
  virtual ~TObject();
  TObject(const TObject&) = delete;
  TObject& operator=(const TObject&) = delete;

  // The name of the object's dynamic class, without namespaces.
  std::string ClassName() const;
};
