/*
 * Packs a parameter list into the record a statement binds, in two passes. The first measures the
 * values and raises on a missing type or an exceeded limit; the second fills descriptors and slots
 * from the saved sizes, so its narrowing casts lose nothing.
 */
#include "components/query/param_binding.h"

#include <vector>

#include "classlib/database_error.h"
#include "components/maintenance/field_type_codes.h"
#include "components/messages/component_messages.h"
#include "components/params/varnel_params.h"
#include "components/query/query_messages.h"

ParamRecord BuildParamRecord(const TVarnelParams& Params) {
  const int count = Params.Count();
  if (count > kMaxBoundParams)
    DatabaseErrorFmt(query_messages::STooManyParams, {Params.At(kMaxBoundParams)->Name(), kMaxBoundParams});
  // Sizes first, in int: nothing is narrowed before every bound is checked.
  std::vector<int> sizes(static_cast<size_t>(count));
  int total = 0;
  for (int i = 0; i < count; ++i) {
    const TVarnelParam* p = Params.GetItem(i);
    if (p->DataType() == ftUnknown) DatabaseErrorFmt(dbbase::SNoParameterValue, {p->Name()});
    const int size = p->GetDataSize();
    if (size > kMaxBoundValueSize)
      DatabaseErrorFmt(query_messages::SParamValueTooLarge, {p->Name(), kMaxBoundValueSize});
    // The extra byte is the presence byte. Values of 4 and 2 bytes get offsets 0 and 5 and a total
    // of 8.
    total += size + 1;
    // Tested inside the loop, so the sum cannot overflow and each offset fits 16 bits.
    if (total > kMaxBoundRecordSize)
      DatabaseErrorFmt(query_messages::SParamsTooLarge, {p->Name(), kMaxBoundRecordSize});
    sizes[static_cast<size_t>(i)] = size;
  }
  ParamRecord record;
  record.Count = static_cast<uint16_t>(count);
  // Zero filling already marks each slot as NULL, so the second pass writes just the slots that
  // have a value.
  record.Record.assign(static_cast<size_t>(total), 0);
  record.Descriptors.reserve(static_cast<size_t>(count));
  int offset = 0;
  for (int i = 0; i < count; ++i) {
    const TVarnelParam* p = Params.GetItem(i);
    const int size = sizes[static_cast<size_t>(i)];
    FieldDescriptor d;
    d.fieldNumber = static_cast<uint16_t>(i + 1);
    d.name = p->Name().substr(0, 30);
    d.type = FieldTypeCodeOf(p->DataType());
    d.storageSize = static_cast<uint8_t>(size);
    if (d.type == fcBCD) d.storageDecimals = 4;
    d.offset = static_cast<uint16_t>(offset);
    if (!p->IsNull()) {
      p->GetData(record.Record.data() + offset + 1);
      record.Record[static_cast<size_t>(offset)] = 1;
    }
    record.Descriptors.push_back(std::move(d));
    // A NULL slot keeps its full width, so later offsets do not depend on which values are null.
    offset += size + 1;
  }
  return record;
}
