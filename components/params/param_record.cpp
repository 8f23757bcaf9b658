/*
 * Packs the parameters into one record with a descriptor for each. The first pass sizes and checks
 * every parameter and assigns offsets; the second writes the values into the buffer, so values
 * must not change in between. Each value follows a flag byte that is 1 when it is not null.
 */
#include "components/params/param_record.h"

#include "classlib/database_error.h"
#include "components/maintenance/field_type_codes.h"
#include "components/params/params_messages.h"
#include "components/params/varnel_params.h"

namespace {

constexpr int kMaxParams = 1024;
constexpr int kMaxValueSize = 255;      // storage size is one byte
constexpr int kMaxRecordSize = 65535;   // offsets are 16-bit
constexpr size_t kNameMax = 30;

}  // namespace

ParamRecord BuildParamRecord(const TVarnelParams& Params) {
  ParamRecord result;
  int total = 0;
  for (int i = 0; i < Params.Count(); ++i) {
    const TVarnelParam* p = Params.GetItem(i);
    if (i >= kMaxParams) DatabaseErrorFmt(params_messages::SParamsTooMany, {p->Name()});
    if (p->DataType() == ftUnknown) DatabaseErrorFmt(params_messages::SNoParameterValue, {p->Name()});
    const int size = p->GetDataSize();
    if (size > kMaxValueSize) DatabaseErrorFmt(params_messages::SParamValueTooLong, {p->Name()});
    FieldDescriptor d;
    d.fieldNumber = static_cast<uint16_t>(i + 1);
    d.name = p->Name().substr(0, kNameMax);
    d.type = FieldTypeCodeOf(p->DataType());
    d.storageSize = static_cast<uint8_t>(size);
    if (d.type == fcBCD) d.storageDecimals = 4;
    // The 1 is the flag byte. A smallint followed by "abc" gets offsets 0 and 3, for a total of 3
    // + 4 + 1 = 8.
    if (total + size + 1 > kMaxRecordSize) DatabaseErrorFmt(params_messages::SParamsTooLarge, {p->Name()});
    d.offset = static_cast<uint16_t>(total);
    total += size + 1;
    result.Descriptors.push_back(std::move(d));
  }
  result.Record.assign(static_cast<size_t>(total), 0);
  for (int i = 0; i < Params.Count(); ++i) {
    const TVarnelParam* p = Params.GetItem(i);
    const FieldDescriptor& d = result.Descriptors[static_cast<size_t>(i)];
    // GetData runs for null parameters too; only their flag, left at 0, marks them as null.
    p->GetData(result.Record.data() + d.offset + 1);
    if (!p->IsNull()) result.Record[d.offset] = 1;
  }
  result.Count = static_cast<uint16_t>(Params.Count());
  return result;
}
