/*
 * Checks how fields turn the bytes of a record into values and back, and what they refuse. One
 * table lists for each type a text, the bytes it is stored as and the answer of every accessor; a
 * single parameterized test runs each row in both directions. Answers and exceptions are both
 * reduced to text, so an unsupported accessor is compared like any other. The tests after it cover
 * what the table leaves out: cut strings, number ranges, error messages, and memos and blobs that
 * go through a post.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "classlib/dataset/blob_field.h"
#include "classlib/dataset/field.h"
#include "classlib/memory_stream.h"
#include "classlib/string_list.h"
#include "dataset_fixture.h"
#include "platform/exceptions.h"
#include "support/temp_dir.h"

namespace {

// Puts the variant's type name before the value, so that an integer 7 and a string "7" do not
// compare equal. Arrays are listed element by element with commas, and a cleared variant leaves
// nothing after the colon.
std::string ShowValue(const Variant& v) {
  std::string text;
  if (v.IsArray()) {
    for (int i = 0; i < v.ArrayCount(); ++i) text += (i ? "," : "") + v[i].AsString();
  } else if (!v.IsClear()) {
    text = v.AsString();
  }
  return std::string(Variant::TypeName(v.Type())) + ":" + text;
}

// Every member is text, even for the numeric accessors, so that "error" can stand in the place of
// a value.
struct Accessors {
  std::string asString, asInteger, asFloat, asCurrency, asBoolean, asDateTime, value;
};

// The order must follow the members of Accessors. They are all strings, so the compiler would
// accept two swapped entries without a word.
Accessors Read(TField* f) {
  return {ShownOrError([&] { return f->AsString(); }),
          ShownOrError([&] { return std::to_string(f->AsInteger()); }),
          ShownOrError([&] { return FloatToStr(f->AsFloat()); }),
          ShownOrError([&] { return CurrToStr(f->AsCurrency()); }),
          ShownOrError([&] { return std::string(f->AsBoolean() ? "True" : "False"); }),
          ShownOrError([&] { return FloatToStr(f->AsDateTime()); }),
          ShownOrError([&] { return ShowValue(f->Value()); })};
}

// Compares member by member instead of as a whole, so that a failure names the accessor and the
// remaining ones are still checked.
void ExpectSame(const Accessors& got, const Accessors& want) {
  EXPECT_EQ(got.asString, want.asString);
  EXPECT_EQ(got.asInteger, want.asInteger);
  EXPECT_EQ(got.asFloat, want.asFloat);
  EXPECT_EQ(got.asCurrency, want.asCurrency);
  EXPECT_EQ(got.asBoolean, want.asBoolean);
  EXPECT_EQ(got.asDateTime, want.asDateTime);
  EXPECT_EQ(got.value, want.value);
}

struct TypeCase {
  const char* name;
  TFieldType type;
  int size;
  std::string text;             // written with SetAsString
  std::vector<uint8_t> native;  // what the record holds then (without presence byte)
  Accessors shown;              // every accessor afterwards
  std::string badText;          // refused, the field unchanged
  std::string nullInteger;      // AsInteger of NULL
};

// Some rows show a rule of conversion. AsInteger rounds and does not cut: 1.5 gives 2, 2.25 gives
// 2, 3.5 gives 4. The string "12" read as a date and time is twelve o'clock, half a day, hence
// 0.5. Bytes of size 3 fill "ab" up with a zero, and varbytes of size 2 keep only "xy" of "xyz".
// NULL reads as integer 0 for strings and numbers but is an error for the other types. An empty
// badText skips the refusal check.
const TypeCase kTypes[] = {
    {"string", ftString, 5, "12", {'1', '2', 0, 0, 0, 0},
     {"12", "12", "12", "12", "True", "0.5", "String:12"}, "", "0"},
    {"smallint", ftSmallint, 0, "-2", {0xfe, 0xff},
     {"-2", "-2", "-2", "-2", "error", "error", "Integer:-2"}, "x", "0"},
    {"integer", ftInteger, 0, "70000", {0x70, 0x11, 0x01, 0x00},
     {"70000", "70000", "70000", "70000", "error", "error", "Integer:70000"}, "7e", "0"},
    {"word", ftWord, 0, "65535", {0xff, 0xff},
     {"65535", "65535", "65535", "65535", "error", "error", "Integer:65535"}, "1.0", "0"},
    {"autoinc", ftAutoInc, 0, "7", {7, 0, 0, 0},
     {"7", "7", "7", "7", "error", "error", "Integer:7"}, "seven", "0"},
    {"boolean", ftBoolean, 0, "true", {1, 0},
     {"True", "error", "error", "error", "True", "error", "Boolean:True"}, "yes", "error"},
    {"float", ftFloat, 0, "1.5", {0, 0, 0, 0, 0, 0, 0xf8, 0x3f},
     {"1.5", "2", "1.5", "1.5", "error", "error", "Double:1.5"}, "1,5", "0"},
    {"currency", ftCurrency, 0, "2.25", {0, 0, 0, 0, 0, 0, 0x02, 0x40},
     {"2.25", "2", "2.25", "2.25", "error", "error", "Currency:2.25"}, "inf", "0"},
    {"bcd", ftBCD, 2, "3.5", {0xb8, 0x88, 0, 0, 0, 0, 0, 0},
     {"3.5", "4", "3.5", "3.5", "error", "error", "Currency:3.5"}, "3..5", "0"},
    {"date", ftDate, 0, "2/29/2024", {0x81, 0x46, 0x0b, 0x00},
     {"2/29/2024", "error", "45351", "error", "error", "45351", "Date:2/29/2024"}, "2/30/2024", "error"},
    {"time", ftTime, 0, "1:02:03 PM", {0xf8, 0xfc, 0xcb, 0x02},
     {"1:02:03 PM", "error", "0.543090277777778", "error", "error", "0.543090277777778",
      "Date:12/30/1899 1:02:03 PM"},
     "25:00", "error"},
    {"datetime", ftDateTime, 0, "2/29/2024 1:02:03 PM", {0x00, 0x7c, 0x2c, 0x24, 0x86, 0x08, 0xcd, 0x42},
     {"2/29/2024 1:02:03 PM", "error", "45351.5430902778", "error", "error", "45351.5430902778",
      "Date:2/29/2024 1:02:03 PM"},
     "noon", "error"},
    {"bytes", ftBytes, 3, "ab", {'a', 'b', 0},
     {std::string("ab\0", 3), "error", "error", "error", "error", "error", "Array:97,98,0"}, "", "error"},
    {"varbytes", ftVarBytes, 2, "xyz", {'x', 'y'},
     {"xy", "error", "error", "error", "error", "error", "Array:120,121"}, "", "error"},
};

// Found by googletest through the type's namespace; without it a failing case would be printed as
// raw bytes.
void PrintTo(const TypeCase& c, std::ostream* os) { *os << c.name << " field"; }

class FieldTypes : public testing::TestWithParam<TypeCase> {
 protected:
  // The expected texts depend on the date and number formats, so the guard is held for the whole
  // of each test.
  FormatSettingsGuard settings_;
};

TEST_P(FieldTypes, NativeBytesBothWaysEveryAccessorNullAndRefusedText) {
  const TypeCase& c = GetParam();
  TComponent root(nullptr);
  auto* data = new TArrayDataSet(&root, {{"F", c.type, c.size}});
  data->AddRow({Variant::Null()});
  std::vector<uint8_t> stored = c.native;
  // A stored value starts with a presence byte, 1 for a value and 0 for NULL, which the table
  // leaves out.
  stored.insert(stored.begin(), 1);
  // The bytes are placed directly in the row, so the reading direction is tested without relying
  // on SetAsString, which is tested later.
  data->SetRowBytes(0, "F", stored);
  data->Open();
  TField* f = data->FieldByName("F");
  // A wrong type or size would make all later comparisons meaningless, so these two stop the test.
  ASSERT_EQ(f->DataType(), c.type);
  ASSERT_EQ(f->DataSize(), static_cast<int>(c.native.size()));

  // Native bytes to values.
  ExpectSame(Read(f), c.shown);

  // Values to native bytes.
  data->Edit();
  // Clearing first makes sure that the bytes compared after SetAsString were written by it and are
  // not those placed at the start.
  f->Clear();
  EXPECT_TRUE(f->IsNull());
  EXPECT_EQ(data->ActiveBytes("F")[0], 0);
  EXPECT_EQ(f->AsString(), "");
  EXPECT_EQ(ShownOrError([&] { return std::to_string(f->AsInteger()); }), c.nullInteger);
  EXPECT_TRUE(f->Value().IsNull());
  f->SetAsString(c.text);
  EXPECT_EQ(data->ActiveBytes("F"), stored);
  ExpectSame(Read(f), c.shown);

  // A text that does not convert changes nothing.
  if (!c.badText.empty()) {
    EXPECT_THROW(f->SetAsString(c.badText), Exception);
    EXPECT_EQ(data->ActiveBytes("F"), stored);
  }

  // Value round trip, and a clear through Value.
  const Variant v = f->Value();
  f->SetValue(Variant::Null());
  EXPECT_TRUE(f->IsNull());
  f->SetValue(v);
  EXPECT_EQ(data->ActiveBytes("F"), stored);
}

// The generated name becomes part of the test's name, so each entry of the table needs a unique
// one made of letters and digits.
INSTANTIATE_TEST_SUITE_P(PerType, FieldTypes, testing::ValuesIn(kTypes),
                         [](const testing::TestParamInfo<TypeCase>& info) { return std::string(info.param.name); });

class Fields : public testing::Test {
 protected:
  JournalFixture fx{1};
};

TEST_F(Fields, AStringLongerThanItsSizeIsCut) {
  fx.data->Open();
  fx.data->Edit();
  TField* name = fx.data->FieldByName("Name");
  name->SetAsString("abcdefghijklmnopqrstuvwxyz");
  // Of the 26 letters the first 20 remain, as many as the column's size, and the last byte of the
  // field is still the closing zero.
  EXPECT_EQ(name->AsString(), "abcdefghijklmnopqrst");
  EXPECT_EQ(fx.data->ActiveBytes("Name").back(), 0);
}

TEST_F(Fields, WholeNumbersOutsideTheirRangeAreRefusedAndTheFieldKept) {
  // The journal has no smallint or word column, so the test uses a dataset of its own with one
  // column for each range.
  TComponent root(nullptr);
  auto* data = new TArrayDataSet(&root, {{"S", ftSmallint}, {"W", ftWord}, {"I", ftInteger}});
  data->AddRow({Variant(1), Variant(1), Variant(1)});
  data->Open();
  data->Edit();
  const struct {
    const char* field;
    std::function<void(TField*)> write;
    std::string message;
  } cases[] = {
      {"S", [](TField* f) { f->SetAsInteger(40000); },
       "40000 is not a valid value for field 'S'. The allowed range is -32768 to 32767"},
      {"S", [](TField* f) { f->SetAsString("-32769"); },
       "-32769 is not a valid value for field 'S'. The allowed range is -32768 to 32767"},
      {"W", [](TField* f) { f->SetAsInteger(-1); },
       "-1 is not a valid value for field 'W'. The allowed range is 0 to 65535"},
      {"I", [](TField* f) { f->SetAsFloat(3e9); },
       "3000000000 is not a valid value for field 'I'. The allowed range is -2147483648 to 2147483647"},
      {"I", [](TField* f) { f->SetAsString("99999999999"); },
       "99999999999 is not a valid value for field 'I'. The allowed range is -2147483648 to 2147483647"},
  };
  for (const auto& c : cases) {
    TField* f = data->FieldByName(c.field);
    EXPECT_EQ(ErrorOf([&] { c.write(f); }), c.message);
    // Every refused write must leave the 1 from the row in place, whether it came as an integer, a
    // float or a text. The text 99999999999 is too big even for 32 bits, yet it gets the range
    // message and not a conversion error.
    EXPECT_EQ(f->AsInteger(), 1);
  }
}

TEST_F(Fields, AnUnsupportedAccessNamesTheFieldAndTheType) {
  fx.data->Open();
  EXPECT_EQ(ErrorOf([&] { fx.data->FieldByName("Qty")->AsDateTime(); }),
            "Cannot access field 'Qty' as type DateTime");
}

TEST_F(Fields, AnEmptyIntegerReadsZero) {
  TComponent root(nullptr);
  auto* data = new TArrayDataSet(&root, {{"N", ftInteger}});
  data->AddRow({Variant::Null()});
  data->Open();
  EXPECT_EQ(data->FieldByName("N")->AsInteger(), 0);
  // The text tells NULL apart from a stored 0, which AsInteger alone cannot do.
  EXPECT_EQ(data->FieldByName("N")->AsString(), "");
}

TEST_F(Fields, AMemoAssignedThreeLinesStoresEachWithCrLf) {
  fx.data->Open();
  fx.data->Edit();
  TStringList lines;
  lines.Add("Change water weekly.");
  lines.Add("");
  lines.Add("Use a filter.");
  TField* details = fx.data->FieldByName("Details");
  details->Assign(&lines);
  fx.data->Post();
  // Each line ends with CR LF, the empty one and the last one too. Reading back must therefore not
  // turn the final line end into a fourth line.
  EXPECT_EQ(fx.data->RowBlob(0, "Details"), "Change water weekly.\r\n\r\nUse a filter.\r\n");
  TStringList back;
  back.Assign(details);
  EXPECT_EQ(back.Lines(), lines.Lines());
}

TEST_F(Fields, ABlobLoadedFromAFileGivesBackItsBytes) {
  testing_support::TempDir dir;
  std::string picture(5000, '\0');
  // The values 0 to 250 repeat, so the data holds zero bytes, line ends and bytes above 127. Any
  // handling as text or as a zero-ended string would change it.
  for (size_t i = 0; i < picture.size(); ++i) picture[i] = static_cast<char>(i % 251);
  TMemoryStream file;
  file.WriteBuffer(picture.data(), static_cast<int32_t>(picture.size()));
  file.SaveToFile(dir.Path("fish.bmp"));

  fx.data->Open();
  fx.data->Edit();
  auto* details = static_cast<TBlobField*>(fx.data->FieldByName("Details"));
  details->LoadFromFile(dir.Path("fish.bmp"));
  // Loading marks the blob as modified and the post takes the mark away again.
  EXPECT_TRUE(details->Modified());
  fx.data->Post();
  EXPECT_FALSE(details->Modified());
  EXPECT_EQ(details->AsString(), picture);
  details->SaveToFile(dir.Path("copy.bmp"));
  TMemoryStream copy;
  copy.LoadFromFile(dir.Path("copy.bmp"));
  EXPECT_EQ(std::string(copy.Bytes().begin(), copy.Bytes().end()), picture);
}

TEST_F(Fields, ABlobFieldClearedStoresAnEmptyValue) {
  fx.data->Open();
  fx.data->Edit();
  fx.data->FieldByName("Details")->SetAsString("text");
  // The text is posted first so that the later clear has a stored value to remove; on a fresh row
  // the blob would be empty anyway.
  fx.data->Post();
  fx.data->Edit();
  fx.data->FieldByName("Details")->Clear();
  fx.data->Post();
  EXPECT_TRUE(fx.data->FieldByName("Details")->IsNull());
  EXPECT_EQ(fx.data->RowBlob(0, "Details"), "");
}

}  // namespace
