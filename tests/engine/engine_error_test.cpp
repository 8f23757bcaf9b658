/*
 * Pins the exact wording, code and exception shape of engine errors. The tests raise through
 * RaiseEngineError, CheckEngineStatus or RaiseEngineException, catch the exception and compare its
 * text with literals. The details of a raise outlive it and GetEngineErrorText reads them back, so
 * in several tests an earlier raise deliberately sets up what a later call shows. The last two
 * tests use plain TEST instead of the fixture, because whether an engine is running is part of
 * what they check.
 */
#include "engine/engine_error.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/engine_fixture.h"

namespace {

struct TextCase {
  EngineErrorCode code;
  std::string file, field, index, message;
  // Expected text without the "Varnel Engine Error # <code> " prefix, which the test adds itself.
  std::string text;
};

class EngineErrorText : public EngineTest {};

TEST_F(EngineErrorText, GoldenTexts) {
  const std::string longName(200, 'n');
  // Some rows fill details their text has no place for, such as 10758, to show that these are left
  // out.
  const TextCase cases[] = {
      {8708, "a.DAT", "", "ByName", "", "Key not found in index ByName of data file a.DAT"},
      {8711, "a.BLB", "", "", "", "End of blob data in data file a.BLB reached prematurely"},
      {9732, "t.DAT", "Name", "", "", "A value must be provied for the field Name in data file t.DAT"},
      {9993, "t.DAT", "", "", "",
       "A primary index is already defined for data file t.DAT and cannot be added again"},
      {10015, "x.DAT", "", "", "", "Password provided for data file x.DATis invalid"},
      {10023, "t.DAT", "7", "Idx", "", "Invalid field number 7 specified in index Idx for data file t.DAT"},
      {10498, "t.DAT", "", "", "", "Insufficient rights to data file t.DAT, a password is required"},
      {10758, "t.DAT", "f", "i", "m", "Varnel engine not initialized"},
      {11949, "t.DAT", "f", "i", "Unknown column x", "SQL - Unknown column x"},
      {15878, "t.DAT", "", "", "",
       "The language driver for data file t.DAT is not available or installed"},
      // No text of their own: the generic one.
      {0, "t.DAT", "", "", "", "Unknown error occurred with data file t.DAT"},
      {11023, "t.DAT", "", "", "", "Unknown error occurred with data file t.DAT"},
      {65535, "", "", "", "", "Unknown error occurred with data file "},
      // Details are inserted as stored: blanks kept.
      {10031, " s p ", "", "", "", "Data file  s p  is already in use"},
      // Longer than 127 characters: the first 127.
      {9217, longName, "", "", "", ("Error reading from data file " + longName).substr(0, 127)},
  };
  for (const TextCase& c : cases) {
    SCOPED_TRACE(c.code);
    EVarnelEngineError e = CatchEngineError([&] { RaiseEngineError(c.code, c.file, c.field, c.index, c.message); });
    // The 127-character limit covers the text alone; the prefix comes on top, so the whole message
    // may be longer.
    EXPECT_EQ(e.Message, "Varnel Engine Error # " + std::to_string(c.code) + " " + c.text);
    // Must stop the test on failure, since the next lines index Errors[0].
    ASSERT_EQ(e.Errors.size(), 1u);
    EXPECT_EQ(e.Errors[0].ErrorCode, c.code);
    EXPECT_EQ(e.Errors[0].NativeError, 0);
    EXPECT_EQ(e.Errors[0].Message, c.text);
  }
}

TEST_F(EngineErrorText, TextOfExactly127CharactersIsCarriedWhole) {
  const std::string prefix = "Error reading from data file ";
  // The prefix has 29 characters, so the name gets 98 and the text lands exactly on the limit.
  const std::string name(127 - prefix.size(), 'q');
  EVarnelEngineError e = CatchEngineError([&] { RaiseEngineError(ec::ReadError, name); });
  EXPECT_EQ(e.Errors[0].Message, prefix + name);
  EXPECT_EQ(e.Message, "Varnel Engine Error # 9217 " + prefix + name);
}

TEST_F(EngineErrorText, OneRaiseNeverShowsTheDetailsOfTheLast) {
  CatchEngineError([] { RaiseEngineError(ec::DuplicateKey, "one.DAT", "FieldOne", "IndexOne", "msg"); });
  // Passes only a file, so the field, index and message of the first raise must become empty. The
  // texts below then show two.DAT and a double blank where a name would stand.
  CatchEngineError([] { RaiseEngineError(ec::ReadError, "two.DAT"); });
  EXPECT_EQ(GetEngineErrorText(ec::DuplicateKey), "Duplicate key found in index  of data file two.DAT");
  EXPECT_EQ(GetEngineErrorText(ec::MaximumValue),
            "The maximum value has been exceeded for the field  in data file two.DAT");
  EXPECT_EQ(GetEngineErrorText(ec::Sql), "SQL - ");
}

TEST_F(EngineErrorText, CheckEngineStatusNamesItsOwnFile) {
  // Must return without throwing; an exception here is not caught and would fail the test.
  CheckEngineStatus(ec::None, "ignored.DAT");
  CatchEngineError([] { RaiseEngineError(ec::DuplicateKey, "old.DAT", "", "OldIndex"); });
  EVarnelEngineError e = CatchEngineError([] { CheckEngineStatus(ec::KeyNotFound, "cursor.DAT"); });
  EXPECT_EQ(e.Message, "Varnel Engine Error # 8708 Key not found in index  of data file cursor.DAT");
  ASSERT_EQ(e.Errors.size(), 1u);
  EXPECT_EQ(e.Errors[0].ErrorCode, 8708);
}

TEST_F(EngineErrorText, CodesBeyondSixteenBitsGetTheGenericText) {
  // Leaves z.DAT as the stored file, which RaiseEngineException then shows although it receives
  // only a code.
  CatchEngineError([] { RaiseEngineError(ec::ReadError, "z.DAT"); });
  // 75294 would be 9758 cut to 16 bits; it must not borrow a listed text.
  for (int32_t code : {75294, 65536 + 10758, -1}) {
    try {
      RaiseEngineException(code);
      ADD_FAILURE();
    } catch (const EVarnelEngineError& e) {
      EXPECT_EQ(e.Message, "Varnel Engine Error # " + std::to_string(code) +
                               " Unknown error occurred with data file z.DAT");
      // The full value must survive: 76294 cut to 16 bits would be 10758, the code for an engine
      // that is not initialized.
      EXPECT_EQ(e.Errors[0].ErrorCode, code);
    }
  }
}

TEST(EngineErrorWithoutEngine, EveryRaiseIsNotInitialized) {
  const std::string notRunning = "Varnel Engine Error # 10758 Varnel engine not initialized";
  EXPECT_EQ(CatchEngineError([] { RaiseEngineError(ec::ReadError, "x.DAT"); }).Message, notRunning);
  EXPECT_EQ(CatchEngineError([] { GetEngineSession(); }).Message, notRunning);
  // The text lookup still works without an engine, but the x.DAT of the failed raise was not kept,
  // so the name is empty.
  EXPECT_EQ(GetEngineErrorText(ec::ReadError), "Error reading from data file ");
  ClearEngineErrorInfo();  // nothing to clear, and no crash
  SetEngineErrorInfo(ec::ReadError, "x", "", "", "");
}

TEST(EngineErrorException, IsADatabaseError) {
  // Has to outlive the raise, which would otherwise report 10758 instead of 10258.
  EngineRunning engine;
  try {
    RaiseEngineError(ec::RecordLocked, "t.DAT");
  } catch (const EDatabaseError& e) {
    EXPECT_STREQ(e.what(), "Varnel Engine Error # 10258 Record in data file t.DAT is in use by another user");
    return;
  }
  // Reached only if the raise returned normally, as the handler leaves through its return.
  ADD_FAILURE();
}

}  // namespace
