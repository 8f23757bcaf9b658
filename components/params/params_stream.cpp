// The "Data" stream of a parameter list (layout in varnel_params.h).
#include <cstring>
#include <vector>

#include "classlib/database_error.h"
#include "classlib/db_consts.h"
#include "classlib/dataset/native_codec.h"
#include "classlib/stream.h"
#include "components/params/params_messages.h"
#include "components/params/varnel_params.h"
#include "platform/exceptions.h"

namespace {

// Saves a parameter list as one binary block and rebuilds a list from it. The writer assembles the
// block in memory and hands it to the stream in a single call, so a refused name or value leaves
// the stream untouched. The reader takes each item through DataReader, which compares it with the
// bytes that remain, and reports malformed data through Corrupt. It builds the parameters directly
// in the list, so order matters: type first, then value, then flags.
[[noreturn]] void Corrupt() { DatabaseError(dbconsts::SInvalidVersion); }

// Reads little-endian items, refusing anything the stream does not hold.
class DataReader {
 public:
  explicit DataReader(TStream& stream) : stream_(stream) {}

  int64_t Remaining() { return stream_.Size() - stream_.Position(); }
  void Bytes(void* buffer, int64_t count) {
    if (count < 0 || count > Remaining()) Corrupt();
    if (count > 0 && stream_.Read(buffer, static_cast<int32_t>(count)) != count) Corrupt();
  }
  // size may be at most 4, the length of the local buffer. The lowest byte comes first: 34 12
  // (hex) gives 0x34 | 0x12 << 8 = 0x1234.
  uint64_t Unsigned(int size) {
    uint8_t bytes[4] = {};
    Bytes(bytes, size);
    uint64_t v = 0;
    for (int i = 0; i < size; ++i) v |= static_cast<uint64_t>(bytes[i]) << (8 * i);
    return v;
  }

 private:
  TStream& stream_;
};

// Keeps just the low size bytes of v, so callers check the range beforehand; 300 in two bytes
// becomes 2C 01 (hex).
void PutUnsigned(std::vector<uint8_t>& out, uint64_t v, int size) {
  for (int i = 0; i < size; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

}  // namespace

void TVarnelParams::WriteBinaryData(TStream& Stream) const {
  if (Count() > 65535) DatabaseError(params_messages::STooManyParams);
  std::vector<uint8_t> out;
  PutUnsigned(out, 1, 2);
  PutUnsigned(out, static_cast<uint64_t>(Count()), 2);
  for (const TVarnelParam* p : items_) {
    const std::string& name = p->Name();
    if (name.size() > 255) DatabaseErrorFmt(params_messages::SParamNameTooLong, {name});
    PutUnsigned(out, name.size(), 1);
    out.insert(out.end(), name.begin(), name.end());
    out.push_back(static_cast<uint8_t>(p->ParamType()));
    out.push_back(static_cast<uint8_t>(p->DataType()));
    // GetDataSize raises for ftUnknown, so such a parameter stores neither size nor value; the
    // reader decides the same way from the type byte.
    if (p->DataType() != ftUnknown) {
      const int size = p->GetDataSize();
      if (size > MaxDataSize) DatabaseErrorFmt(dbconsts::SParamTooBig, {name, MaxDataSize});
      PutUnsigned(out, static_cast<uint64_t>(size), 2);
      // Kept as an index, not a pointer, because resize may move the buffer.
      const size_t at = out.size();
      out.resize(at + static_cast<size_t>(size));
      p->GetData(out.data() + at);
    }
    out.push_back(p->IsNull() ? 1 : 0);
    out.push_back(p->Bound() ? 1 : 0);
  }
  Stream.WriteBuffer(out.data(), static_cast<int32_t>(out.size()));
}

void TVarnelParams::ReadBinaryData(TStream& Stream) {
  Clear();
  DataReader in(Stream);
  const uint64_t version = in.Unsigned(2);
  if (version != 1 && version != 2) Corrupt();
  const int wide = version == 1 ? 0 : 1;  // 32-bit counts and sizes in version 2
  const uint64_t count = in.Unsigned(wide ? 4 : 2);
  // Each parameter takes at least its name length and four flag bytes.
  const uint64_t smallest = (wide ? 4 : 1) + 4;
  // Refuses an inflated count before the loop allocates anything. With 12 bytes left in version 1,
  // 12 / 5 = 2, so a count of 3 is refused.
  if (count > static_cast<uint64_t>(in.Remaining()) / smallest) Corrupt();
  std::vector<uint8_t> value(MaxDataSize);
  for (uint64_t i = 0; i < count; ++i) {
    // Joins the list at once, so the list owns it if a later read raises.
    auto* p = new TVarnelParam(this, ptUnknown);
    std::string name(static_cast<size_t>(0), '\0');
    const uint64_t nameLength = in.Unsigned(wide ? 4 : 1);
    // Checked before the resize, so a false 32-bit length cannot cause a huge allocation.
    if (nameLength > static_cast<uint64_t>(in.Remaining())) Corrupt();
    name.resize(static_cast<size_t>(nameLength));
    in.Bytes(name.data(), static_cast<int64_t>(nameLength));
    p->SetName(name);
    const uint64_t paramType = in.Unsigned(1);
    p->SetParamType(static_cast<TParamType>(paramType));
    const uint64_t dataType = in.Unsigned(1);
    if (dataType >= static_cast<uint64_t>(FieldTypeCount)) Corrupt();
    p->SetDataType(static_cast<TFieldType>(dataType));
    if (dataType != ftUnknown) {
      const uint64_t size = in.Unsigned(wide ? 4 : 2);
      if (size > static_cast<uint64_t>(MaxDataSize)) Corrupt();
      // 0 means the type has no fixed size; then just the MaxDataSize limit applies here.
      const int fixed = TVarnelParam::FixedDataSize(p->DataType());
      if (fixed != 0 && size != static_cast<uint64_t>(fixed)) Corrupt();
      in.Bytes(value.data(), static_cast<int64_t>(size));
      try {
        p->SetData(value.data(), static_cast<int>(size));
      } catch (const EConvertError&) {
        Corrupt();
      }
    }
    const uint64_t isNull = in.Unsigned(1);
    const uint64_t bound = in.Unsigned(1);
    // Set after SetData, which marks the parameter bound and not null and would overwrite the
    // stored flags.
    p->isNull_ = isNull != 0;
    p->bound_ = bound != 0;
  }
}
