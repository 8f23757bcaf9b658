// The engine's field and index descriptors built from the framework's field
// and index definitions, for table creation and restructuring. The engine's
// codecs write the bytes; these fill the meanings.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "classlib/dataset/field_def.h"
#include "classlib/dataset/index_def.h"
#include "engine/format/field_descriptor.h"
#include "engine/format/index_descriptor.h"

class TFields;
class TRestructureFieldDef;
class TRestructureFieldDefs;

// A field of a new table: name (cut to 30), type and subtype codes, and the
// declared size of strings and bytes or the decimals of ftBCD; the field
// number and required flag are the caller's. Raises "Invalid field size" for
// a sized type out of its range and a refusal naming the field for
// ftFixedChar and ftWideString; Size of other types is ignored.
FieldDescriptor EncodeFieldDesc(const std::string& Name, TFieldType DataType, int Size);

// As EncodeFieldDesc, plus field number (Definition.FieldNo), required flag,
// default, minimum and maximum texts and the description (cut to 50).
// Raises what CheckRestructureFieldDef raises.
FieldDescriptor EncodeRestructureFieldDesc(const TRestructureFieldDef& Definition);

// The number of the field named Name in the definition being encoded;
// raises "Field '%s' not found" for none.
using TFieldNumberOf = std::function<int(const std::string& Name)>;

// An index: name (cut to 30), descending (and all 16 per-field descending
// flags), case-insensitive and unique flags; key fields from the
// ';'-separated Fields in order. More than 16 key fields raise an error
// naming the index. Key length, root and free list are the engine's.
IndexDescriptor EncodeIndexDesc(const std::string& Name, TIndexOptions Options,
                                const std::string& Fields, const TFieldNumberOf& FieldNumberOf);
// Key fields numbered by their position in FieldDefs (from 1), as the new
// table numbers its fields.
IndexDescriptor EncodeIndexDesc(const std::string& Name, TIndexOptions Options,
                                const std::string& Fields, const TFieldDefs& FieldDefs);
// Key fields numbered by the definitions' FieldNo.
IndexDescriptor EncodeRestructureIndexDesc(const std::string& Name, TIndexOptions Options,
                                           const std::string& Fields,
                                           const TRestructureFieldDefs& Definitions);

// The whole definition of a new table: field i numbered i (from 1) with its
// definition's required flag; IndexDefs in order, the first the primary
// index. Every definition error is raised here, before the engine is called.
struct TTableDescriptors {
  std::vector<FieldDescriptor> Fields;
  std::vector<IndexDescriptor> Indexes;
};
TTableDescriptors EncodeCreateDescriptors(const TFieldDefs& FieldDefs, const TIndexDefs& IndexDefs);
TTableDescriptors EncodeRestructureDescriptors(const TRestructureFieldDefs& Definitions,
                                               const TIndexDefs& IndexDefs);

// Adds to FieldDefs one definition per data field of Fields (name, type,
// size, required), for a table created from persistent fields.
void AddFieldDefsFromFields(TFieldDefs& FieldDefs, const TFields& Fields);
