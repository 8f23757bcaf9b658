/*
 * Turns the rows of an engine cursor into calls on a ValueSink. ReadEngineAnswer sizes one record
 * buffer, walks the cursor and passes each record to ReadEngineRow, which reads the fields in
 * order and picks the sink call by field type; BLOB fields go on to ReadBlob. The same buffer
 * serves every row, so a row's values must reach the sink before the next record is read.
 */
#include "bench/sql/engine_values.h"

#include <cstring>
#include <stdexcept>
#include <vector>

#include "engine/format/le_codec.h"
#include "engine/format/scaled_decimal.h"
#include "engine/table/data_file.h"
#include "platform/win1252.h"

namespace sqlbench {
namespace {

void ReadBlob(TDataFile& cursor, uint16_t field, uint8_t* record, bool memo, ValueSink& sink) {
  if (cursor.OpenBlob(true, field, record) != ec::None)
    throw std::runtime_error("cannot open the BLOB of field " + std::to_string(field));
  const uint8_t* bytes = nullptr;
  int32_t size = 0;
  // A failed read is marked by size -1 and not thrown at once, so that CloseBlob below still runs
  // for the BLOB just opened.
  if (cursor.GetBlobBytes(true, field, record, bytes, size) != ec::None) size = -1;
  if (size >= 0) {
    if (memo)
      sink.Text(reinterpret_cast<const char*>(bytes), static_cast<size_t>(size));
    else
      sink.Blob(bytes, static_cast<size_t>(size));
  }
  if (cursor.CloseBlob(true, field, record) != ec::None || size < 0)
    throw std::runtime_error("cannot read the BLOB of field " + std::to_string(field));
}

}  // namespace

void ReadEngineRow(TDataFile& cursor, uint8_t* record, ValueSink& sink) {
  uint8_t value[256];
  const uint16_t fields = cursor.GetLogicalFieldCount();
  for (uint16_t f = 1; f <= fields; ++f) {
    const FieldDescriptor& d = cursor.GetFieldDesc(true, f);
    bool isNull = true;
    std::memset(value, 0, sizeof value);
    // A BLOB field passes no buffer: the call then only tells whether it is null, and ReadBlob
    // fetches the bytes.
    cursor.GetFieldValue(true, f, record, d.type == fcBlob ? nullptr : value, isNull);
    if (isNull) {
      sink.Null();
      continue;
    }
    switch (d.type) {
      case fcString:
        sink.Text(reinterpret_cast<const char*>(value), strnlen(reinterpret_cast<const char*>(value), sizeof value));
        break;
      case fcDate:
      case fcTime:
      case fcInteger:
        sink.Integer(le::GetI32(value));
        break;
      case fcSmallInt:
        // The cast restores the sign: stored FF FF reads as 65535 and becomes -1, whereas fcWord
        // keeps 65535.
        sink.Integer(static_cast<int16_t>(le::GetU16(value)));
        break;
      case fcWord:
        sink.Integer(le::GetU16(value));
        break;
      case fcBoolean:
        sink.Integer(le::GetU16(value) != 0 ? 1 : 0);
        break;
      case fcFloat:
      case fcTimestamp:
        sink.Real(le::GetF64(value));
        break;
      case fcBCD:
        sink.Real(DecodeFloatDecimal(static_cast<ScaledDecimal>(le::GetU64(value))));
        break;
      case fcBlob:
        ReadBlob(cursor, f, record, d.subtype == fsMemo || d.subtype == fsFormattedMemo, sink);
        break;
      default:
        sink.Blob(value, d.storageSize);
        break;
    }
  }
}

Answer ReadEngineAnswer(TDataFile& cursor, const std::string& orderColumn) {
  int sortColumn = -1;
  const uint16_t fields = cursor.GetLogicalFieldCount();
  // Fields count from 1 and answer columns from 0, so a match on field 3 gives column 2; -1 stays
  // when no field matches.
  for (uint16_t f = 1; f <= fields && !orderColumn.empty(); ++f)
    if (AnsiSameText(cursor.GetFieldDesc(true, f).name, orderColumn)) sortColumn = f - 1;
  AnswerBuilder answer(sortColumn);
  std::vector<uint8_t> record(static_cast<size_t>(cursor.GetRecordSize()));
  cursor.First();
  while (cursor.GetNextRecord(record.data()) == ec::None) {
    answer.BeginRow();
    ReadEngineRow(cursor, record.data(), answer);
    answer.EndRow();
  }
  return answer.Result();
}

}  // namespace sqlbench
