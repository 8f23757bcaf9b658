/*
 * Exercises memory and file streams through the calls they share: reads and writes at a moving
 * position, seeking, resizing and copying from one stream to another. Many results are read back
 * with ReadAll, which rewinds first, so those tests need not restore the position themselves. The
 * file tests work in a temporary folder, and the truncation test reopens its file by path to see
 * what a closed stream left behind.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "classlib/file_stream.h"
#include "classlib/memory_stream.h"
#include "dataset_fixture.h"
#include "support/temp_dir.h"

namespace {

// Leaves the stream at its end, since the read covers the full size; a later write through the
// same stream would append.
std::string ReadAll(TStream& s) {
  std::string text(static_cast<size_t>(s.Size()), '\0');
  s.SetPosition(0);
  s.ReadBuffer(text.data(), static_cast<int32_t>(text.size()));
  return text;
}

TEST(MemoryStream, ReadsWritesAndSeeksFromEachOrigin) {
  TMemoryStream s;
  s.WriteBuffer("hello world", 11);
  EXPECT_EQ(s.Size(), 11);
  EXPECT_EQ(s.Seek(-5, TSeekOrigin::soEnd), 6);
  char buf[8] = {};
  EXPECT_EQ(s.Read(buf, 8), 5);  // only what remains
  EXPECT_EQ(std::string(buf, 5), "world");
  EXPECT_EQ(s.Read(buf, 8), 0);  // at the end
  // Position 11 minus 6 is 5, the space between the words, so the next write replaces it and the
  // size stays 11.
  EXPECT_EQ(s.Seek(-6, TSeekOrigin::soCurrent), 5);
  s.WriteBuffer("_", 1);
  EXPECT_EQ(ReadAll(s), "hello_world");
}

TEST(MemoryStream, WritingPastTheEndLeavesZerosInTheGap) {
  TMemoryStream s;
  s.SetPosition(3);
  s.WriteBuffer("x", 1);
  EXPECT_EQ(ReadAll(s), std::string("\0\0\0x", 4));
}

TEST(MemoryStream, ANegativePositionIsRefusedAndTheOldOneKept) {
  TMemoryStream s;
  s.WriteBuffer("abc", 3);
  EXPECT_THROW(s.Seek(-4, TSeekOrigin::soEnd), EStreamError);
  EXPECT_THROW(s.Seek(INT64_MIN, TSeekOrigin::soCurrent), EStreamError);
  // Size 3 plus INT64_MAX does not fit in int64_t, so a plain addition would overflow before a
  // check for a negative result could refuse it.
  EXPECT_THROW(s.Seek(INT64_MAX, TSeekOrigin::soEnd), EStreamError);
  EXPECT_EQ(s.Position(), 3);
}

TEST(Stream, AShortWholeBufferTransferRaises) {
  TMemoryStream s;
  s.WriteBuffer("ab", 2);
  s.SetPosition(0);
  char buf[3];
  EXPECT_EQ(ErrorOf([&] { s.ReadBuffer(buf, 3); }), "Stream read error");
}

TEST(Stream, CopyFromWithCountZeroCopiesTheWholeSourceFromItsStart) {
  TMemoryStream source;
  source.WriteBuffer("0123456789", 10);
  TMemoryStream whole;
  EXPECT_EQ(whole.CopyFrom(source, 0), 10);
  EXPECT_EQ(ReadAll(whole), "0123456789");
  source.SetPosition(4);
  TMemoryStream part;
  part.CopyFrom(source, 3);
  EXPECT_EQ(ReadAll(part), "456");
  EXPECT_THROW(part.CopyFrom(source, 10), EReadError);  // only 3 left
}

TEST(FileStream, AMemoryStreamSavesToAndLoadsFromAFile) {
  testing_support::TempDir dir;
  const std::string path = dir.Path("picture.bmp");
  std::string bytes(70000, '\0');
  // The byte pattern repeats every 256 bytes, and 70000 exceeds what 16 bits can count, so a
  // truncated length would show up.
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7);
  TMemoryStream out;
  out.WriteBuffer(bytes.data(), static_cast<int32_t>(bytes.size()));
  out.SaveToFile(path);
  TMemoryStream in;
  in.LoadFromFile(path);
  EXPECT_EQ(in.Position(), 0);
  EXPECT_EQ(ReadAll(in), bytes);
}

TEST(FileStream, AMissingFileRaisesAnOpenErrorNamingIt) {
  testing_support::TempDir dir;
  const std::string path = dir.Path("missing.bmp");
  const std::string message = ErrorOf([&] { TFileStream s(path, TFileMode::fmOpenRead); });
  // Searching backwards from position 0 can match only at the start, so this is a prefix test; the
  // text after the colon is left open.
  EXPECT_EQ(message.rfind("Cannot open file \"" + path + "\": ", 0), 0u) << message;
  EXPECT_THROW(TFileStream(path, TFileMode::fmOpenRead), EFOpenError);
}

TEST(FileStream, ReadsWritesSizesAndTruncates) {
  testing_support::TempDir dir;
  const std::string path = dir.Path("data.bin");
  {
    TFileStream s(path, TFileMode::fmCreate);
    s.WriteBuffer("abcdef", 6);
    s.SetSize(4);
    EXPECT_EQ(s.Size(), 4);
    // The write left the position at 6; cutting the size to 4 pulls it back to the new end.
    EXPECT_EQ(s.Position(), 4);
  }
  TFileStream s(path, TFileMode::fmOpenReadWrite);
  EXPECT_EQ(s.Seek(0, TSeekOrigin::soEnd), 4);
  s.WriteBuffer("Z", 1);
  EXPECT_EQ(ReadAll(s), "abcdZ");
  TFileStream reader(path, TFileMode::fmOpenRead);
  EXPECT_THROW(reader.WriteBuffer("x", 1), EWriteError);
}

}  // namespace
