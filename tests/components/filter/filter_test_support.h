// Shared pieces of the filter compiler tests: the field set conditions are
// written against, an independent layout builder of expected blobs, and a
// one-line picture of the tree the engine reads back from a blob.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "classlib/dataset/field_def.h"
#include "components/filter/expr_parser.h"
#include "components/maintenance/descriptor_encoding.h"
#include "engine/expr/expression_node.h"
#include "engine/expr/filter_blob_reader.h"
#include "engine/format/le_codec.h"
#include "platform/exceptions.h"

namespace filter_test {

// Id, Name (20), Qty, Done, Small, Price (BCD, 2 decimals), [Journal Date],
// W (word), Memo, Amount (float), At (time), Stamp (date and time).
inline void AddFields(TFieldDefs& defs) {
  // The order is part of the contract: a field's number is its position counted from 1, and the
  // expected blobs name fields by number, such as 3 for Qty. Add new fields at the end.
  defs.Add("Id", ftInteger, 0, true);
  defs.Add("Name", ftString, 20);
  defs.Add("Qty", ftInteger);
  defs.Add("Done", ftBoolean);
  defs.Add("Small", ftSmallint);
  defs.Add("Price", ftBCD, 2);
  defs.Add("Journal Date", ftDate);
  defs.Add("W", ftWord);
  defs.Add("Memo", ftMemo);
  defs.Add("Amount", ftFloat);
  defs.Add("At", ftTime);
  defs.Add("Stamp", ftDateTime);
}

// Holds the same fields in two forms, the definitions the compiler reads and the descriptors the
// engine's reader asks for by name. Both come from one list, so their numbers agree.
class Fields {
 public:
  Fields() {
    AddFields(defs_);
    for (int i = 0; i < defs_.Count(); ++i) {
      FieldDescriptor d = EncodeFieldDesc(defs_.Items(i)->Name, defs_.Items(i)->DataType,
                                          defs_.Items(i)->Size);
      // The encoding call is not given the position, so the number is set here.
      d.fieldNumber = static_cast<uint16_t>(i + 1);
      descriptors_.push_back(d);
    }
  }
  const TFieldDefs& Defs() const { return defs_; }
  // Compares names exactly, so a blob that carried "qty" as typed by the user would not be
  // resolved. The reference points into this object and must not outlive it.
  const FieldDescriptor& Lookup(const std::string& name) const {
    for (const FieldDescriptor& d : descriptors_)
      if (d.name == name) return d;
    throw std::runtime_error("no field " + name);
  }

 private:
  TFieldDefs defs_{nullptr};
  std::vector<FieldDescriptor> descriptors_;
};

// Expected blobs, laid out node by node as the format says.
class BlobBuilder {
 public:
  // Appends a node and returns its offset within the node area, not within the blob. A parent is
  // added before its children's offsets are known, so it gets zeros that Set replaces later. The
  // number of operands given here fixes the node's size at 8 + 2 * count bytes.
  uint16_t Node(uint32_t kind, uint32_t op, std::vector<uint16_t> operands) {
    const uint16_t at = static_cast<uint16_t>(nodes_.size());
    Put(nodes_, kind, 4);
    Put(nodes_, op, 4);
    for (uint16_t o : operands) Put(nodes_, o, 2);
    return at;
  }
  // Fills the operands of a node put earlier (parents are put first).
  void Set(uint16_t node, std::vector<uint16_t> operands) {
    // Operands follow the 4-byte kind and the 4-byte operator, hence the 8. More operands than the
    // node was created with would overwrite the node behind it.
    for (size_t i = 0; i < operands.size(); ++i) le::PutU16(&nodes_[node + 8 + 2 * i], operands[i]);
  }
  // Appends the bytes without alignment or search for an equal literal, and returns their offset
  // in the literal area. After "Qty" and its terminator the next literal is at 4.
  uint16_t Literal(std::vector<uint8_t> bytes) {
    const uint16_t at = static_cast<uint16_t>(literals_.size());
    literals_.insert(literals_.end(), bytes.begin(), bytes.end());
    return at;
  }
  // Adds the name's literal at once, so the order of Field and Constant calls also decides the
  // order of the literals.
  uint16_t Field(uint16_t number, const std::string& name) {
    const uint16_t n = Node(4, opField, {number, 0});
    std::vector<uint8_t> text(name.begin(), name.end());
    text.push_back(0);
    Set(n, {number, Literal(text)});
    return n;
  }
  // The operands are type, size in bytes and literal offset.
  uint16_t Constant(uint16_t type, std::vector<uint8_t> value) {
    const uint16_t size = static_cast<uint16_t>(value.size());
    const uint16_t n = Node(5, opConstant, {type, size, 0});
    Set(n, {type, size, Literal(value)});
    return n;
  }
  uint16_t Text(const std::string& s) {
    std::vector<uint8_t> bytes(s.begin(), s.end());
    // The terminator counts towards the constant's size, so "Sm" has size 3.
    bytes.push_back(0);
    return Constant(fcString, bytes);
  }
  // Joins the 10-byte header, the nodes and the literals. The header carries the total size and
  // the start of both areas, which is why it can only be written once they are complete.
  std::vector<uint8_t> Bytes() const {
    std::vector<uint8_t> blob;
    Put(blob, 0, 2);
    Put(blob, 10 + nodes_.size() + literals_.size(), 2);
    Put(blob, 0xFFFF, 2);
    Put(blob, 10, 2);
    Put(blob, 10 + nodes_.size(), 2);
    blob.insert(blob.end(), nodes_.begin(), nodes_.end());
    blob.insert(blob.end(), literals_.begin(), literals_.end());
    return blob;
  }

 private:
  static void Put(std::vector<uint8_t>& v, uint64_t x, int bytes) {
    // Low byte first: 0x38 in two bytes becomes 38 00.
    for (int i = 0; i < bytes; ++i) v.push_back(static_cast<uint8_t>(x >> (8 * i)));
  }
  std::vector<uint8_t> nodes_, literals_;
};

inline std::vector<uint8_t> I32(int32_t v) {
  std::vector<uint8_t> b(4);
  le::PutI32(b.data(), v);
  return b;
}
// Also used for signed 16-bit values, which callers pass as their bit pattern.
inline std::vector<uint8_t> U16(uint16_t v) {
  std::vector<uint8_t> b(2);
  le::PutU16(b.data(), v);
  return b;
}
inline std::vector<uint8_t> U64(uint64_t v) {
  std::vector<uint8_t> b(8);
  le::PutU64(b.data(), v);
  return b;
}

// "(> Qty 5)", "(IS NULL Qty)", "(=ci/2 Name 'Sm')": the tree as the engine reads it.
inline std::string Describe(const ExpressionNode& n) {
  // Indexed by operator number, so the order must follow the engine's operator constants. The
  // bound 12 in the lambda below is the length of this table and has to change with it; other
  // numbers are printed as digits.
  static const char* const kOps[] = {"?", "IS NULL", "IS NOT NULL", "=", "<>", ">", "<", ">=", "<=",
                                     "NOT", "AND", "OR"};
  const auto op = [](uint32_t o) { return o < 12 ? std::string(kOps[o]) : std::to_string(o); };
  switch (n.Kind) {
    case nkUnary: return "(" + op(n.Operator) + " " + Describe(*n.Left) + ")";
    case nkBinary: return "(" + op(n.Operator) + " " + Describe(*n.Left) + " " + Describe(*n.Right) + ")";
    case nkCompare:
      // The prefix length is always printed for this kind, so it can be told from a plain
      // comparison.
      return "(" + op(n.Operator) + (n.CaseInsensitive ? "ci" : "") + "/" +
             std::to_string(n.PartialLength) + " " + Describe(*n.Left) + " " + Describe(*n.Right) + ")";
    case nkColumn: return n.ColumnName;
    case nkConstant:
      // Tested before the type, so no value is read from a null constant.
      if (n.IsNull) return "null";
      switch (n.DataType) {
        case fcString: return "'" + std::string(GetValueText(n)) + "'";
        case fcSmallInt: return std::to_string(GetValueI16(n));
        case fcInteger:
        case fcDate:
        case fcTime: return std::to_string(GetValueI32(n));
        // Printed unsigned and not as true or false, which keeps 1 and 65535 distinct in the
        // expected trees.
        case fcBoolean:
        case fcWord: return std::to_string(GetValueU16(n));
        case fcBCD: return "bcd" + std::to_string(GetValueI64(n));
        // Types not listed above are read as a double and shown with six decimals.
        default: return "f" + std::to_string(GetValueF64(n));
      }
    default: return "?";
  }
}

// The blob of Text (options as given) read back by the engine.
inline std::string ReadBack(const Fields& fields, const std::vector<uint8_t>& blob) {
  // The reference return type is needed: without it the lambda would return a copy of the
  // descriptor.
  ExpressionPtr tree = ReadFilterBlob(blob.data(), blob.size(), [&](const std::string& name)
                                          -> const FieldDescriptor& { return fields.Lookup(name); });
  return tree ? Describe(*tree) : "malformed";
}

inline std::vector<uint8_t> Compile(const Fields& fields, const std::string& text,
                                    TFilterOptions options = {}) {
  TFieldDefsFilterFields source(fields.Defs());
  TExprParser parser(source, text, options);
  // Copies the bytes while the parser still exists; it is gone when the function returns.
  return std::vector<uint8_t>(parser.FilterData(), parser.FilterData() + parser.DataSize());
}

// The message of the exception Compile raises; "" when it raises none.
inline std::string CompileError(const Fields& fields, const std::string& text,
                                TFilterOptions options = {}) {
  // Only the library's own exceptions become a message. Others, such as the runtime_error from
  // Lookup, pass through and fail the test.
  try {
    Compile(fields, text, options);
  } catch (const Exception& e) {
    return e.Message;
  }
  return "";
}

}  // namespace filter_test
