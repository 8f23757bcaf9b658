// The "Data" stream of a parameter list: exact bytes, reading back, and
// corrupt or oversized input refused without reading past anything.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "classlib/memory_stream.h"
#include "components/params/varnel_params.h"
#include "platform/date_time.h"
#include "platform/exceptions.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes Write(const TVarnelParams& params) {
  TMemoryStream stream;
  params.WriteBinaryData(stream);
  return stream.Bytes();
}

// Reads the given bytes from the start of a fresh stream. An empty vector is not written, since
// its data() may be null, and the position goes back to 0 because writing leaves it at the end.
void Read(TVarnelParams& params, const Bytes& bytes) {
  TMemoryStream stream;
  if (!bytes.empty()) stream.WriteBuffer(bytes.data(), static_cast<int32_t>(bytes.size()));
  stream.SetPosition(0);
  params.ReadBinaryData(stream);
}

// Returns the message of the EDatabaseError that reading raises, or an empty string when reading
// succeeds. Another kind of exception passes through and fails the calling test.
std::string ReadError(TVarnelParams& params, const Bytes& bytes) {
  try {
    Read(params, bytes);
  } catch (const EDatabaseError& e) {
    return e.Message;
  }
  return "";
}

// Version 1 and count 1 as 16-bit words, low byte first, then the name behind a one-byte length.
// Parameter type 0 and data type 1 follow, then the 16-bit value size. That size is 4 for "abc"
// because the closing zero counts. Two more bytes end the parameter.
const Bytes kValAbc = {0x01, 0x00, 0x01, 0x00, 0x03, 'V', 'a', 'l', 0x00, 0x01,
                       0x04, 0x00, 'a', 'b', 'c', 0x00, 0x00, 0x01};

TEST(ParamsStream, AStringParameterWritesTheseBytes) {
  TVarnelParams params;
  params.CreateParam(ftUnknown, "Val", ptUnknown)->SetAsString("abc");
  EXPECT_EQ(Write(params), kValAbc);
}

TEST(ParamsStream, VersionOneAndTwoStreamsReadBackTheSameParameter) {
  // Version 2 holds the same content, but the count, the name length and the value size take four
  // bytes each instead of two, one and two.
  const Bytes version2 = {0x02, 0x00, 0x01, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 'V', 'a', 'l',
                          0x00, 0x01, 0x04, 0x00, 0x00, 0x00, 'a', 'b', 'c', 0x00, 0x00, 0x01};
  for (const Bytes& bytes : {kValAbc, version2}) {
    TVarnelParams params;
    params.CreateParam(ftInteger, "old", ptUnknown);  // replaced
    Read(params, bytes);
    // A count of 1 shows that reading replaces the list: "old" would otherwise make it 2.
    ASSERT_EQ(params.Count(), 1);
    const TVarnelParam* p = params.At(0);
    EXPECT_EQ(p->Name(), "Val");
    EXPECT_EQ(p->DataType(), ftString);
    EXPECT_EQ(p->AsString(), "abc");
    EXPECT_TRUE(p->Bound());
    EXPECT_FALSE(p->IsNull());
  }
}

TEST(ParamsStream, AnUnknownTypeHasNoValueAndReadsBackAsTheIntegerZero) {
  TVarnelParams params;
  params.CreateParam(ftUnknown, "U", ptInput);
  const Bytes bytes = Write(params);
  // With data type 0 neither a size nor a value is written, so the two closing bytes come straight
  // after the type byte.
  EXPECT_EQ(bytes, (Bytes{0x01, 0x00, 0x01, 0x00, 0x01, 'U', 0x01, 0x00, 0x00, 0x00}));
  TVarnelParams back;
  Read(back, bytes);
  EXPECT_EQ(back.At(0)->Value(), Variant(int32_t{0}));
  EXPECT_EQ(back.At(0)->ParamType(), ptInput);
}

TEST(ParamsStream, AnAutoIncValueKeepsItsType) {
  TVarnelParams params;
  TVarnelParam* p = params.CreateParam(ftAutoInc, "N", ptUnknown);
  const uint8_t seven[4] = {7, 0, 0, 0};
  // The value goes in as raw bytes, low byte first, so 7, 0, 0, 0 is the integer 7.
  p->SetData(seven, 4);
  const Bytes bytes = Write(params);
  // The type byte 14 carries ftAutoInc through the stream, and the value has the same four-byte
  // form as an integer.
  EXPECT_EQ(bytes, (Bytes{0x01, 0x00, 0x01, 0x00, 0x01, 'N', 0x00, 14, 0x04, 0x00, 7, 0, 0, 0, 0x00, 0x01}));
  TVarnelParams back;
  Read(back, bytes);
  EXPECT_EQ(back.At(0)->DataType(), ftAutoInc);
  EXPECT_EQ(back.At(0)->AsInteger(), 7);
}

TEST(ParamsStream, ValuesAbove2048BytesAreNotSaved) {
  TVarnelParams params;
  TVarnelParam* p = params.CreateParam(ftUnknown, "Big", ptUnknown);
  p->SetAsString(std::string(2047, 'x'));
  // Version 2, count 2, name 4 (length byte and "Big"), types 2, size 2, value 2048 and closing
  // bytes 2 make 2062. The 2047 characters and their zero just reach the limit.
  EXPECT_EQ(Write(params).size(), 2 + 2 + 4 + 2 + 2 + 2048 + 2u);
  // One more character makes 2049 bytes with the closing zero, the first size over the limit.
  p->SetAsString(std::string(2048, 'x'));
  TMemoryStream stream;
  try {
    params.WriteBinaryData(stream);
    FAIL() << "no error";
  } catch (const EDatabaseError& e) {
    EXPECT_STREQ(e.what(), "Parameter 'Big', cannot save data larger than 2048 bytes");
  }
  // The size check has to come before the first write, or the version and count would already be
  // in the stream.
  EXPECT_EQ(stream.Size(), 0);
}

TEST(ParamsStream, ANameLongerThan255CharactersIsRefusedAndNothingWritten) {
  TVarnelParams params;
  params.CreateParam(ftInteger, "ok", ptUnknown)->SetAsInteger(1);
  // A length of 256 does not fit the one-byte name length of version 1. The valid parameter in
  // front shows that the whole list is checked before anything is written.
  params.CreateParam(ftInteger, std::string(256, 'n'), ptUnknown)->SetAsInteger(1);
  TMemoryStream stream;
  EXPECT_THROW(params.WriteBinaryData(stream), EDatabaseError);
  EXPECT_EQ(stream.Size(), 0);
}

TEST(ParamsStream, CorruptStreamsAreRefusedKeepingTheParametersReadSoFar) {
  // One complete integer parameter "I" with the value 5. It stands first in the built streams, so
  // it can be looked for after the failure.
  const Bytes intOk = {0x01, 'I', 0x00, 3, 0x04, 0x00, 5, 0, 0, 0, 0x00, 0x01};
  // Puts a version 1 header and intOk before the tail. The count is split low byte first: 60000
  // becomes 0x60, 0xEA.
  const auto stream = [&](uint16_t count, Bytes tail) {
    Bytes b = {0x01, 0x00, static_cast<uint8_t>(count), static_cast<uint8_t>(count >> 8)};
    b.insert(b.end(), intOk.begin(), intOk.end());
    b.insert(b.end(), tail.begin(), tail.end());
    return b;
  };
  // 0x88, 0x13 is 5000. The 5002 filler bytes cover the value and the two closing bytes, so the
  // stream is long enough and the size itself is what gets refused.
  Bytes sizeOf5000 = {0x01, 'S', 0x00, 1, 0x88, 0x13};
  sizeOf5000.resize(sizeOf5000.size() + 5002, 'x');
  const struct {
    const char* what;
    Bytes bytes;
  } cases[] = {
      {"value size 5000", stream(2, sizeOf5000)},
      {"integer of size 2", stream(2, {0x01, 'J', 0x00, 3, 0x02, 0x00, 5, 0, 0x00, 0x01})},
      {"count beyond the data", stream(60000, {})},
      {"cut in the middle", stream(2, {0x01, 'J', 0x00, 3, 0x04, 0x00, 5, 0})},
      {"name beyond the data", stream(2, {0xFF, 'J', 'K'})},
      {"unknown data type", stream(2, {0x01, 'J', 0x00, 200, 0x00, 0x01})},
      {"date of day 0", stream(2, {0x01, 'D', 0x00, 9, 0x04, 0x00, 0, 0, 0, 0, 0x00, 0x01})},
      {"version 3", {0x03, 0x00, 0x00, 0x00}},
      {"empty", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TVarnelParams params;
    EXPECT_EQ(ReadError(params, c.bytes), "Unable to load bind parameters");
    // The length test comes first because the empty case has no byte 2. A low count byte of 2
    // picks the cases with intOk and a bad second parameter; the count of 60000 gives 0x60 and is
    // passed over.
    if (c.bytes.size() > 4 && c.bytes[2] == 2) {
      ASSERT_GE(params.Count(), 1);
      EXPECT_EQ(params.At(0)->AsInteger(), 5);
    }
  }
}

TEST(ParamsStream, AStreamCutAtAnyByteIsRefused) {
  TVarnelParams params;
  params.CreateParam(ftUnknown, "Name", ptUnknown)->SetAsString("Zelvo");
  params.CreateParam(ftUnknown, "Day", ptUnknown)->SetAsDate(EncodeDate(2000, 1, 2));
  params.CreateParam(ftUnknown, "Price", ptUnknown)->SetAsBCD(12345);
  params.CreateParam(ftInteger, "Unset", ptUnknown);
  const Bytes whole = Write(params);
  // Tries each proper prefix, from no bytes to all but the last. A reader that took a missing tail
  // for the end of the list would return an empty message here.
  for (size_t cut = 0; cut < whole.size(); ++cut) {
    SCOPED_TRACE(cut);
    TVarnelParams back;
    EXPECT_EQ(ReadError(back, Bytes(whole.begin(), whole.begin() + static_cast<long>(cut))),
              "Unable to load bind parameters");
  }
  // The uncut bytes must still load, or the loop above would prove nothing about the cutting.
  TVarnelParams back;
  Read(back, whole);
  EXPECT_TRUE(back.IsEqual(params));
}

TEST(ParamsStream, DataIsWrittenWhenNotEmptyOrWhenItDiffersFromTheAncestor) {
  TVarnelParams empty, one, same;
  EXPECT_TRUE(WriteBinaryProperties(empty).empty());
  one.CreateParam(ftUnknown, "Val", ptUnknown)->SetAsString("abc");
  same.Assign(&one);
  EXPECT_EQ(WriteBinaryProperties(one).at("Data"), kValAbc);
  // A list equal to its ancestor writes no "Data" entry at all, though it is not empty.
  EXPECT_TRUE(WriteBinaryProperties(one, &same).empty());
  // An empty list must still be written when the ancestor has parameters, or loading could not
  // tell that they were taken out.
  EXPECT_EQ(WriteBinaryProperties(empty, &one).count("Data"), 1u);

  TVarnelParams loaded;
  ReadBinaryProperties(loaded, WriteBinaryProperties(one));
  EXPECT_TRUE(loaded.IsEqual(one));
}

}  // namespace
