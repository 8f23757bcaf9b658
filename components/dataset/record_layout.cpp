/*
 * Stores the record number as four bytes at RecInfoOfs, directly before the flag byte.
 */
#include "components/dataset/record_layout.h"

#include "classlib/dataset/native_codec.h"

int32_t TRecordLayout::RecNo(const uint8_t* Buffer) const { return native::GetI32(Buffer + RecInfoOfs); }

void TRecordLayout::SetRecNo(uint8_t* Buffer, int32_t Value) const { native::PutI32(Buffer + RecInfoOfs, Value); }
