// BLOB file: format, block cache, free list, open BLOBs, damaged chains,
// locks and change detection between cursors.
#include "engine/blob/blob_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/blob/blob_file_owner.h"
#include "engine/engine_fixture.h"
#include "engine/format/le_codec.h"
#include "engine/format/table_cipher.h"
#include "platform/file.h"
#include "support/child_process.h"
#include "support/file_faults/fault_injection.h"
#include "support/temp_dir.h"

namespace {

using testing_support::TempDir;

// Plays the data file's part towards the BLOB file. Tests set blockSize and encrypted before they
// make or open a file, then read the repair messages in log and the first block per field number
// in stored.
class TestOwner : public TBlobFileOwner {
 public:
  uint16_t GetBlobBlockSize() const override { return blockSize; }
  bool IsEncrypted() const override { return encrypted; }
  void GetRecordKeyPair(uint8_t& low, uint8_t& high) const override {
    // The key pair is fixed, so the encryption test can decipher the stored bytes with the same
    // two values.
    low = 0x5A;
    high = 0xC3;
  }
  bool IsRepairing() const override { return false; }
  void DoRepairLog(const std::string& message) override { log.push_back(message); }
  void StoreBlobPointer(bool, uint16_t fieldNumber, uint8_t*, uint32_t firstBlock) override {
    stored[fieldNumber] = firstBlock;
  }

  uint16_t blockSize = 512;
  bool encrypted = false;
  std::vector<std::string> log;
  std::map<uint16_t, uint32_t> stored;
};

// Gives bytes that depend on position and seed. The product alone would repeat every 256 bytes;
// the i / 251 term shifts it, so byte 0 is 7 and byte 256 is 8 for seed 1. Blocks swapped or read
// from a wrong place thus show up.
std::string Pattern(size_t n, unsigned seed = 1) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 131 + seed * 7 + i / 251) & 0xFF);
  return s;
}

class BlobFileTest : public EngineTest {
 protected:
  // Creates the file and opens a cursor on it (exclusive or shared).
  std::unique_ptr<TBlobFile> Make(bool exclusive = true) {
    // Creation needs the file exclusively. The creator closes before the second cursor opens, so
    // that the mode asked for can be had. Calling this again in a loop starts over with an empty
    // file.
    auto creator = std::make_unique<TBlobFile>(&owner_);
    creator->SetFileName(dir_.Path("t.dat"));
    creator->SetExclusive(true);
    creator->CreateFile();
    creator->Close();
    return Open(exclusive);
  }
  std::unique_ptr<TBlobFile> Open(bool exclusive = true) {
    auto file = std::make_unique<TBlobFile>(&owner_);
    file->SetFileName(dir_.Path("t.dat"));
    file->SetExclusive(exclusive);
    file->Open();
    return file;
  }

  // One write operation as the data file runs it: lock, change check, save,
  // flush, header, unlock. Returns the value's first block.
  uint32_t Store(TBlobFile& f, uint32_t record, const std::string& value, uint32_t first = 0) {
    if (!f.HeaderCurrent()) f.WriteLock();
    // The check must follow the lock: before it, another cursor could still write, and this one
    // would go on with stale blocks and an old end offset.
    f.CheckForChanges();
    f.SetHeaderCurrent(true);
    int32_t h = 0;
    EXPECT_EQ(f.OpenBlob(first, 1, record, h), ec::None);
    // WriteBlob replaces bytes but never shortens, so a shorter value must cut the old one first.
    // Storing ten bytes over a megabyte would otherwise keep the old tail.
    EXPECT_EQ(f.TruncateBlob(h, static_cast<int32_t>(value.size())), ec::None);
    EXPECT_EQ(f.WriteBlob(h, 0, value.data(), static_cast<int32_t>(value.size())), ec::None);
    f.SetBlobRecordNumber(record);
    // Saving moves the value into blocks, and flushing writes those still in the cache. The header
    // goes last, so that its end offset and counter never announce blocks that are not in the file
    // yet.
    f.SaveBlobs();
    uint32_t result = 0;
    EXPECT_EQ(f.CloseBlob(h, result), ec::None);
    f.FlushBlocks();
    f.TrimBlockCache();
    f.WriteHeader();
    f.WriteUnlock();
    return result;
  }

  std::string Load(TBlobFile& f, uint32_t record, uint32_t first) {
    // Takes the read lock only when the header is not already held as current, and gives back only
    // what it took. A caller that holds a lock of its own keeps it.
    bool locked = !f.HeaderCurrent();
    if (locked) f.ReadLock();
    f.CheckForChanges();
    f.SetHeaderCurrent(true);
    int32_t h = 0;
    EXPECT_EQ(f.OpenBlob(first, 1, record, h), ec::None);
    int32_t size = -1;
    EXPECT_EQ(f.GetBlobSize(h, size), ec::None);
    std::string value(static_cast<size_t>(size), '\0');
    int32_t got = -1;
    EXPECT_EQ(f.ReadBlob(h, 0, value.data(), size, got), ec::None);
    EXPECT_EQ(got, size);
    uint32_t back = 0;
    EXPECT_EQ(f.CloseBlob(h, back), ec::None);
    if (locked) f.ReadUnlock();
    return value;
  }

  std::string Bytes() const { return dir_.Read("t.BLB"); }
  uint32_t U32At(const std::string& bytes, size_t at) const {
    return le::GetU32(reinterpret_cast<const uint8_t*>(bytes.data()) + at);
  }
  // Changes the file on disk behind the cursors' backs. The change counter stays as it was, so a
  // cursor that is open must drop its cache to see the patch; tests otherwise open a new one.
  void PatchU32(size_t at, uint32_t value) const {
    std::string bytes = Bytes();
    le::PutU32(reinterpret_cast<uint8_t*>(bytes.data()) + at, value);
    dir_.Write("t.BLB", bytes);
  }
  // The free list as stored: offsets from the head, stopping at a repeat.
  std::vector<uint32_t> FreeList() const {
    std::string bytes = Bytes();
    std::vector<uint32_t> list;
    std::set<uint32_t> seen;
    // The head lies at byte 9 of the header and each free block's next link at its byte 4; 0 ends
    // the list. A repeated offset ends the walk too, so a looped list cannot hang the test. Works
    // on plain files that have been flushed.
    for (uint32_t at = U32At(bytes, 9); at != 0 && seen.insert(at).second; at = U32At(bytes, at + 4))
      list.push_back(at);
    return list;
  }

  TempDir dir_;
  TestOwner owner_;
};

TEST_F(BlobFileTest, NewFileIsOneHeaderAndNamesEndInBlb) {
  auto f = Make();
  std::string bytes = Bytes();
  // The end offset is a little-endian 32-bit number at byte 13, so the 2 at byte 14 stands for 2 x
  // 256 = 512, the size of the header.
  std::string expected(512, '\0');
  expected[0] = 1;         // change counter
  expected[8] = 3;         // version
  expected[14] = 2;        // end offset 512
  EXPECT_EQ(bytes, expected);
  EXPECT_EQ(f->BlockCacheCapacity(), 511);

  // Outer blanks are cut and the ending is replaced, or added when there is none. The dot in
  // "dir.v" belongs to the folder and must not be taken for the start of an ending.
  const std::pair<const char*, const char*> names[] = {
      {"  table.dat ", "table.BLB"}, {"T.BLB", "T.BLB"}, {"dir.v/tab", "dir.v/tab.BLB"}, {"x", "x.BLB"}};
  for (const auto& [in, out] : names) EXPECT_EQ(f->GetFullFileName(in), out) << in;
}

TEST_F(BlobFileTest, WrongVersionIsRefused) {
  // The cursor is freed at once, so the file is closed before its bytes are changed by hand.
  Make().reset();
  std::string bytes = Bytes();
  bytes[8] = 2;
  dir_.Write("t.BLB", bytes);
  EXPECT_EQ(CatchEngineError([&] { Open(); }).ErrorCode(), ec::WrongVersion);
}

TEST_F(BlobFileTest, ValuesRoundTripThroughTheFile) {
  struct Case {
    uint16_t blockSize;
    bool encrypted;
  };
  for (Case c : {Case{512, false}, Case{512, true}, Case{64, false}, Case{65535, true}}) {
    owner_.blockSize = c.blockSize;
    owner_.encrypted = c.encrypted;
    // A block holds 18 bytes of header and the rest is data, so 512 leaves 494. The sizes test an
    // empty value, one byte, a block filled exactly, one byte more, and a chain of many blocks.
    const size_t data = c.blockSize - 18u;
    const size_t sizes[] = {0, 1, data, data + 1, 1u << 20};
    std::vector<uint32_t> firsts;
    {
      auto f = Make();
      for (size_t i = 0; i < std::size(sizes); ++i)
        firsts.push_back(Store(*f, static_cast<uint32_t>(i + 1), Pattern(sizes[i], i + 1)));
    }
    // The writing cursor is gone by now, so these reads come from the file and not from its cache.
    auto f = Open();
    uint64_t blocks = 0;
    for (size_t i = 0; i < std::size(sizes); ++i) {
      SCOPED_TRACE(testing::Message() << "B=" << c.blockSize << " enc=" << c.encrypted << " n=" << sizes[i]);
      // An empty value takes no block and is stored as first block 0, so there is nothing to load
      // for it.
      EXPECT_EQ(firsts[i] == 0, sizes[i] == 0);
      if (sizes[i]) {
        EXPECT_EQ(Load(*f, static_cast<uint32_t>(i + 1), firsts[i]), Pattern(sizes[i], i + 1));
      }
      // Rounds up: 495 bytes with 494 per block give (495 + 493) / 494 = 2, and 0 bytes give 0.
      // The file must hold just these blocks after its header.
      blocks += (sizes[i] + data - 1) / data;
    }
    EXPECT_EQ(Bytes().size(), 512 + blocks * c.blockSize);
  }
}

TEST_F(BlobFileTest, TwoBlockValueHasTheStoredLayout) {
  auto f = Make();
  uint32_t first = Store(*f, 7, Pattern(495));  // 494 + 1 bytes with B = 512
  std::string bytes = Bytes();
  ASSERT_EQ(bytes.size(), 512u + 2 * 512);
  EXPECT_EQ(first, 512u);
  // prev, next, bytes used, owner, total size of both blocks
  EXPECT_EQ(U32At(bytes, 512 + 0), 0u);
  EXPECT_EQ(U32At(bytes, 512 + 4), 1024u);
  EXPECT_EQ(le::GetU16(reinterpret_cast<const uint8_t*>(bytes.data()) + 512 + 8), 494);
  EXPECT_EQ(U32At(bytes, 512 + 10), 7u);
  EXPECT_EQ(U32At(bytes, 512 + 14), 495u);
  EXPECT_EQ(U32At(bytes, 1024 + 0), 512u);
  EXPECT_EQ(U32At(bytes, 1024 + 4), 0u);
  EXPECT_EQ(le::GetU16(reinterpret_cast<const uint8_t*>(bytes.data()) + 1024 + 8), 1);
  EXPECT_EQ(U32At(bytes, 1024 + 10), 7u);
  // The total size stands in the first block only; later blocks of the chain carry 0 there.
  EXPECT_EQ(U32At(bytes, 1024 + 14), 0u);
  // The data starts 18 bytes into each block, at 512 + 18 = 530 and 1024 + 18 = 1042. Joined, the
  // 494 bytes and the last one give the value back.
  EXPECT_EQ(bytes.substr(530, 494) + bytes.substr(1042, 1), Pattern(495));
  EXPECT_EQ(U32At(bytes, 0), 2u);     // counter: created, then one write
  EXPECT_EQ(U32At(bytes, 13), 1536u);  // end offset
}

TEST_F(BlobFileTest, EncryptedFileEnciphersTheHeaderAndEachBlockPartAfresh) {
  owner_.encrypted = true;
  auto f = Make();
  uint32_t first = Store(*f, 7, "secret");
  std::string bytes = Bytes();
  auto decipher = [](std::string part) {
    // The cipher is its own inverse, so running it again with the same pair deciphers. It starts
    // afresh for the file header, each block header and each block's data, so the three parts must
    // be deciphered apart, not as one run.
    EncryptBuffer(part.data(), part.size(), 0x5A, 0xC3);
    return part;
  };
  std::string header = decipher(bytes.substr(0, 512));
  EXPECT_EQ(U32At(header, 0), 2u);
  EXPECT_EQ(header[8], 3);
  EXPECT_EQ(U32At(header, 13), 1024u);
  std::string blockHeader = decipher(bytes.substr(first, 18));
  EXPECT_EQ(U32At(blockHeader, 10), 7u);
  EXPECT_EQ(U32At(blockHeader, 14), 6u);
  EXPECT_EQ(decipher(bytes.substr(first + 18, 494)).substr(0, 6), "secret");
  EXPECT_EQ(bytes.find("secret"), std::string::npos);
}

TEST_F(BlobFileTest, ShrinkingAMegabyteFreesEverySurplusBlock) {
  auto f = Make();
  const size_t big = 1u << 20;
  // 1,048,576 bytes need 2,123 blocks of 494. The ten-byte value keeps the first one, so 2,122 go
  // to the free list.
  const uint32_t blocks = (big + 493) / 494;
  uint32_t first = Store(*f, 3, Pattern(big));
  EXPECT_EQ(Store(*f, 3, "ten bytes!", first), first);  // first block kept
  std::vector<uint32_t> free = FreeList();
  EXPECT_EQ(free.size(), blocks - 1);
  EXPECT_EQ(std::set<uint32_t>(free.begin(), free.end()).size(), free.size());
  EXPECT_EQ(std::count(free.begin(), free.end(), first), 0);
  EXPECT_TRUE(owner_.log.empty());
  EXPECT_EQ(Load(*f, 3, first), "ten bytes!");
  // Growing again takes the freed blocks before the file grows.
  size_t size = Bytes().size();
  // This value is one block shorter than the megabyte and needs 2,122 blocks, just as many as were
  // freed, so the file must keep its size.
  Store(*f, 4, Pattern(big - 494));
  EXPECT_EQ(Bytes().size(), size);
}

TEST_F(BlobFileTest, DeletedValueBlocksAreReusedLastInFirstOut) {
  auto f = Make();
  uint32_t a = Store(*f, 1, Pattern(3 * 494));  // blocks 512, 1024, 1536
  Store(*f, 2, Pattern(10));                    // block 2048
  // Deleting a record truncates each BLOB to 0 and saves.
  int32_t h = 0;
  ASSERT_EQ(f->OpenBlob(a, 1, 1, h), ec::None);
  ASSERT_EQ(f->TruncateBlob(h, 0), ec::None);
  f->SaveBlobs();
  // Comes after SaveBlobs because only then is the first block known to be 0; the owner receives
  // it for field 1.
  f->StoreBlobPointers(false, nullptr);
  EXPECT_EQ(owner_.stored[1], 0u);
  uint32_t back = 99;
  ASSERT_EQ(f->CloseBlob(h, back), ec::None);
  EXPECT_EQ(back, 0u);
  f->FlushBlocks();
  f->WriteHeader();
  // The chain is released from front to back and each block becomes the new head, so the last one,
  // 1536, comes first and is handed out first.
  EXPECT_EQ(FreeList(), (std::vector<uint32_t>{1536, 1024, 512}));
  EXPECT_TRUE(owner_.log.empty());
  EXPECT_EQ(Store(*f, 3, "x"), 1536u);
  // 600 bytes are 494 + 106, so two blocks are taken from the list, which is then empty. The file
  // still has its four blocks.
  EXPECT_EQ(Store(*f, 4, Pattern(600)), 1024u);  // 1024 then 512
  EXPECT_EQ(FreeList(), std::vector<uint32_t>{});
  EXPECT_EQ(Bytes().size(), 512u + 4 * 512);
  EXPECT_EQ(Load(*f, 4, 1024), Pattern(600));
}

TEST_F(BlobFileTest, HandlesAreSmallCountersAndTheTableHoldsSixtyFour) {
  auto f = Make();
  uint32_t stored = Store(*f, 5, "abc");
  std::vector<int32_t> handles;
  for (int i = 0; i < 64; ++i) {
    int32_t h = 0;
    // The second handle opens a stored value and the others empty ones, so that closing it can be
    // seen to return a first block. Field numbers run from 1 to 64.
    ASSERT_EQ(f->OpenBlob(i == 1 ? stored : 0, static_cast<uint16_t>(i + 1), 5, h), ec::None);
    EXPECT_GT(h, 0);
    EXPECT_LT(h, 1000);
    handles.push_back(h);
  }
  int32_t h = 123;
  EXPECT_EQ(f->OpenBlob(0, 65, 5, h), ec::TooManyBlobs);
  EXPECT_EQ(f->OpenBlobCount(), 64);
  uint32_t first = 0;
  EXPECT_EQ(f->CloseBlob(handles[1], first), ec::None);
  EXPECT_EQ(first, stored);
  EXPECT_FALSE(f->IsValidBlobHandle(handles[1]));
  EXPECT_EQ(f->CloseBlob(handles[1], first), ec::InvalidBlobHandle);
  EXPECT_EQ(f->OpenBlob(0, 65, 5, h), ec::None);
  // The freed slot is used again but under a new number, so the stale handle closed above cannot
  // reach the new value by mistake.
  EXPECT_EQ(std::count(handles.begin(), handles.end(), h), 0);
  for (size_t i = 0; i < handles.size(); ++i)
    if (i != 1) {
      EXPECT_TRUE(f->IsValidBlobHandle(handles[i])) << i;
    }
  EXPECT_FALSE(f->IsValidBlobHandle(0));
  EXPECT_EQ(f->GetBlobBuffer(handles[2])->FieldNumber(), 3);
}

TEST_F(BlobFileTest, ReadAndWriteThroughAHandle) {
  auto f = Make();
  int32_t h = 0;
  ASSERT_EQ(f->OpenBlob(0, 1, 1, h), ec::None);
  ASSERT_EQ(f->WriteBlob(h, 0, "0123456789", 10), ec::None);

  struct ReadCase {
    int32_t offset, count, bytes;
    EngineErrorCode code;
  };
  // The value has 10 bytes. Asking for 4 at offset 8 delivers 2 and reports the end, and an offset
  // of 40 delivers none. Zero bytes at the very end are no error, while a negative offset or count
  // is refused.
  for (ReadCase c : {ReadCase{8, 4, 2, ec::EndOfBlob}, ReadCase{9, 2, 1, ec::EndOfBlob},
                     ReadCase{10, 3, 0, ec::EndOfBlob}, ReadCase{40, 3, 0, ec::EndOfBlob},
                     ReadCase{0, 10, 10, ec::None}, ReadCase{10, 0, 0, ec::None},
                     ReadCase{-1, 2, 0, ec::InvalidBlobLength}, ReadCase{0, -2, 0, ec::InvalidBlobLength}}) {
    char buffer[16] = {};
    int32_t got = -1;
    EXPECT_EQ(f->ReadBlob(h, c.offset, buffer, c.count, got), c.code) << c.offset << "," << c.count;
    EXPECT_EQ(got, c.bytes) << c.offset << "," << c.count;
    if (c.bytes > 0) {
      EXPECT_EQ(std::string(buffer, c.bytes), std::string("0123456789").substr(c.offset, c.bytes));
    }
  }

  struct WriteCase {
    int32_t offset, count;
    EngineErrorCode code;
  };
  const char bytes[4] = {'a', 'b', 'c', 'd'};
  // The third case would end at INT32_MAX + 1, which does not fit the 32-bit size. Each refused
  // write must leave the value at 10 bytes.
  for (WriteCase c : {WriteCase{-1, 1, ec::InvalidBlobLength}, WriteCase{0, -1, ec::InvalidBlobLength},
                      WriteCase{INT32_MAX, 1, ec::InvalidBlobLength}}) {
    EXPECT_EQ(f->WriteBlob(h, c.offset, bytes, c.count), c.code);
  }
  int32_t size = 0;
  EXPECT_EQ(f->GetBlobSize(h, size), ec::None);
  EXPECT_EQ(size, 10);

  // Growth: the gap reads as zeros, even over bytes cut away before.
  ASSERT_EQ(f->TruncateBlob(h, 4), ec::None);
  // The value was cut to 4 bytes, so writing at 20 leaves a gap of 16. It has to read as zeros and
  // not as the old "456789", which the buffer may still hold.
  ASSERT_EQ(f->WriteBlob(h, 20, bytes, 4), ec::None);
  char all[24];
  int32_t got = 0;
  EXPECT_EQ(f->ReadBlob(h, 0, all, 24, got), ec::None);
  EXPECT_EQ(std::string(all, 24), std::string("0123") + std::string(16, '\0') + "abcd");

  // Tries 0, a number that was never given out, and the negative of a live handle, which must not
  // be taken for that handle.
  for (int32_t bad : {0, 777, -h}) {
    int32_t n = 0;
    EXPECT_EQ(f->ReadBlob(bad, 0, all, 1, n), ec::InvalidBlobHandle);
    EXPECT_EQ(f->WriteBlob(bad, 0, all, 1), ec::InvalidBlobHandle);
    EXPECT_EQ(f->TruncateBlob(bad, 0), ec::InvalidBlobHandle);
    EXPECT_EQ(f->GetBlobSize(bad, n), ec::InvalidBlobHandle);
  }
}

TEST_F(BlobFileTest, UnchangedBytesWrittenAgainAreSaved) {
  auto f = Make();
  uint32_t first = Store(*f, 1, "0123456789");
  int32_t h = 0;
  ASSERT_EQ(f->OpenBlob(first, 1, 1, h), ec::None);
  EXPECT_FALSE(f->GetBlobBuffer(h)->Modified());
  ASSERT_EQ(f->WriteBlob(h, 0, "abc", 3), ec::None);
  EXPECT_TRUE(f->GetBlobBuffer(h)->Modified());
  f->SaveBlobs();
  f->FlushBlocks();
  // Drops the open value and the cached blocks, so the load has to fetch the bytes from the file.
  // The three new bytes replace the start and the other seven stay.
  f->FreeBlobBuffers();
  f->ClearBlockCache();
  EXPECT_EQ(Load(*f, 1, first), "abc3456789");
}

TEST_F(BlobFileTest, BlobsOfTwoRecordsAreRefusedBeforeAnythingIsWritten) {
  auto f = Make();
  std::string before = Bytes();
  int32_t h5 = 0, h6 = 0;
  ASSERT_EQ(f->OpenBlob(0, 1, 5, h5), ec::None);
  ASSERT_EQ(f->OpenBlob(0, 2, 6, h6), ec::None);
  ASSERT_EQ(f->WriteBlob(h5, 0, "five", 4), ec::None);
  ASSERT_EQ(f->WriteBlob(h6, 0, "six", 3), ec::None);
  // The blocks carry one record number, so values of records 5 and 6 cannot be saved together. The
  // check runs before a block is allocated: the cache stays empty and the file unchanged.
  EXPECT_EQ(CatchEngineError([&] { f->SaveBlobs(); }).ErrorCode(), ec::BlobsCorrupt);
  EXPECT_EQ(f->BlockCacheCount(), 0);
  f->FlushBlocks();
  EXPECT_EQ(Bytes(), before);
}

TEST_F(BlobFileTest, FlushWritesOneCallPerRunOfAdjacentBlocks) {
  auto f = Make();
  std::vector<TBlock*> blocks;
  for (int i = 0; i < 4; ++i) {
    // The pin lasts only for this round, but the four plain pointers stay valid because the cache
    // has room for 511 blocks and evicts none of them.
    TBlockPin pin(f->AllocateBlock());
    blocks.push_back(pin.get());
  }
  ASSERT_EQ(blocks[3]->Offset(), 2048u);
  platform::fault::ScopedFaults faults;
  // The blocks are made dirty out of order. The flush sorts them by offset, finds 512 to 2048
  // without a gap and writes them in a single call.
  for (int i : {0, 1, 3, 2}) blocks[i]->WriteData(0, 1, "x");  // 512, 1024, 2048, 1536
  f->FlushBlocks();
  EXPECT_EQ(platform::fault::Calls(platform::fault::Op::kWrite), 1);
  EXPECT_EQ(Bytes().size(), 512u + 4 * 512);

  // Two runs; the second write fails and its block stays dirty.
  blocks[0]->WriteData(0, 1, "y");
  blocks[3]->WriteData(0, 1, "z");
  // The blocks at 512 and 2048 are not neighbours and take a write each. The first succeeds and
  // becomes clean; the failed one stays dirty, so the next flush writes it alone and nothing is
  // lost.
  platform::fault::FailNth(platform::fault::Op::kWrite, 2, EIO);
  EXPECT_EQ(CatchEngineError([&] { f->FlushBlocks(); }).ErrorCode(), ec::WriteError);
  EXPECT_FALSE(blocks[0]->Dirty());
  EXPECT_TRUE(blocks[3]->Dirty());
  platform::fault::Reset();
  f->FlushBlocks();
  EXPECT_EQ(platform::fault::Calls(platform::fault::Op::kWrite), 1);
  EXPECT_EQ(Bytes()[2048 + 18], 'z');
}

// A new value of many blocks saved in a record write's scope goes to the
// file in big pieces, not block by block through the cache: the file holds
// the very bytes the cache would have written, and a roll back cuts them
// off again.
TEST_F(BlobFileTest, ALargeNewValueWrittenWholeHoldsTheCachesBytesAndGoesWithARollBack) {
  namespace fault = platform::fault;
  const std::string value = Pattern(300000, 3);  // 608 blocks, more than the cache holds
  for (const bool encrypted : {false, true}) {
    SCOPED_TRACE(encrypted ? "encrypted" : "plain");
    owner_.encrypted = encrypted;
    auto f = Make();
    Store(*f, 1, "small");
    Store(*f, 3, value);
    // These bytes come from a store without BeginWrite, which goes through the cache. They are the
    // measure for the direct way below.
    const std::string throughCache = Bytes();
    f.reset();
    f = Make();
    Store(*f, 1, "small");
    const std::string before = Bytes();
    {
      fault::ScopedFaults faults;
      f->BeginWrite();
      const uint32_t first = Store(*f, 3, value);
      f->CommitWrite();
      EXPECT_EQ(Bytes(), throughCache);
      // 608 blocks of 512 bytes are 311,296 bytes, more than one piece of 262,144, so two writes
      // carry the value and a third the header.
      EXPECT_EQ(fault::Calls(fault::Op::kWrite), 3);  // two pieces of at most 256 KiB, the header
      EXPECT_EQ(Load(*f, 3, first), value);
    }
    f.reset();
    f = Make();
    Store(*f, 1, "small");
    // The steps of Store are done by hand, because Store would write the header and unlock, and
    // the write has to stop halfway.
    f->WriteLock();
    f->CheckForChanges();
    f->SetHeaderCurrent(true);
    f->BeginWrite();
    int32_t h = 0;
    ASSERT_EQ(f->OpenBlob(0, 1, 3, h), ec::None);
    ASSERT_EQ(f->WriteBlob(h, 0, value.data(), static_cast<int32_t>(value.size())), ec::None);
    f->SetBlobRecordNumber(3);
    f->SaveBlobs();
    // The blocks are already in the file before the commit, so the roll back has something to cut
    // off. The header has not been written yet.
    EXPECT_GT(Bytes().size(), before.size());
    f->RollBackWrite();
    // The open value still belongs to the write that was undone, so it is dropped before the lock
    // is given up.
    f->FreeBlobBuffers();
    f->WriteUnlock();
    EXPECT_EQ(Bytes(), before);
    // The small value has the block at 512, so the next free place is 1024. Getting it again shows
    // that the end offset went back too, and not just the file's length.
    EXPECT_EQ(Store(*f, 3, value), 1024u);  // the same blocks again
    EXPECT_EQ(Bytes(), throughCache);
  }
}

TEST_F(BlobFileTest, FullDirtyCacheFlushesThenEvictsButNeverTheNewest) {
  owner_.blockSize = 65535;  // room for 4 blocks
  auto f = Make();
  ASSERT_EQ(f->BlockCacheCapacity(), 4);
  std::vector<uint32_t> offsets;
  for (int i = 0; i < 4; ++i) {
    TBlock* block = f->AllocateBlock();
    block->WriteData(0, 1, "d");
    offsets.push_back(block->Offset());
  }
  // Using the first block again makes it the most recent one, so the second becomes the one to go.
  f->GetBlock(offsets[0]);  // front; the others dirty
  TBlock* fresh = f->AllocateBlock();
  EXPECT_EQ(f->BlockCacheCount(), 4);
  EXPECT_TRUE(f->IsCached(offsets[0]));
  EXPECT_FALSE(f->IsCached(offsets[1]));  // least recently used went
  EXPECT_TRUE(f->IsCached(fresh->Offset()));
  // The evicted block was dirty, so the cache is flushed before it goes. The file holds the four
  // old blocks; the new one is not written yet.
  EXPECT_EQ(Bytes().size(), 512u + 4 * 65535);  // flushed before evicting
}

TEST_F(BlobFileTest, AllocationNeverOverwritesBlocksBeyondTheEndOffset) {
  auto f = Make();
  Store(*f, 1, "committed");
  f.reset();
  // The header still says that the file ends at 1024, but 512 more bytes follow there. Allocating
  // at 1024 would write over them, so the store is refused instead.
  std::string bytes = Bytes() + std::string(512, 'w');  // a writer died before its header
  dir_.Write("t.BLB", bytes);
  f = Open();
  EXPECT_EQ(CatchEngineError([&] { Store(*f, 2, "new"); }).ErrorCode(), ec::BlobsCorrupt);
  f->ClearBlockCache();
  // With the cache emptied, the flush has nothing of the refused value to write, and the
  // comparison below covers the whole file.
  f->FlushBlocks();
  EXPECT_EQ(Bytes(), bytes);
}

TEST_F(BlobFileTest, FileNeverGrowsIntoTheLockRegion) {
  Make().reset();
  // Works out to 0x7FFF0000. One more block of 512 would end at 0x7FFF0200, past the limit of
  // 0x7FFF0001. Only the header is patched, so the real file stays small.
  const uint32_t lastEnd = 512 + ((0x7FFF0001u - 512) / 512) * 512;  // no room for one more
  PatchU32(13, lastEnd);
  auto f = Open();
  std::string before = Bytes();
  EXPECT_EQ(CatchEngineError([&] { Store(*f, 1, "x"); }).ErrorCode(), ec::WriteError);
  EXPECT_EQ(f->GetEndOffset(), lastEnd);
  EXPECT_EQ(Bytes(), before);
}

// A sound chain of six blocks of record 1 (B = 65535, so the chain is longer
// than the cache), then one damage per case, made on disk.
TEST_F(BlobFileTest, DamagedChainsAreRefusedAndCutWithoutHarm) {
  owner_.blockSize = 65535;
  const uint32_t B = 65535;
  // Offset of the k-th block of the file, counted from 0 behind the 512-byte header. Blocks 0 to 5
  // are record 1's chain and 6 is record 2's.
  auto block = [&](uint32_t k) { return 512 + k * B; };
  struct Case {
    const char* name;
    size_t at;       // byte to patch
    uint32_t value;  // new u32 there
    uint32_t freed;  // blocks of the chain released by FreeBlob
    const char* report;
  };
  // In a block, the next link is at byte 4, the owner at 10 and the total size at 14. Freeing goes
  // as far as links and owners hold: a bad link in block 2 releases 0, 1 and 2, and a foreign
  // first block releases none. A wrong total leaves the chain whole, so all 6 go and nothing is
  // logged.
  const Case cases[] = {
      {"loop longer than the cache", block(4) + 4, block(0), 5, "Recursive"},
      {"link into the header", block(2) + 4, 100, 3, "Invalid"},
      {"misaligned link", block(2) + 4, block(3) + 1, 3, "Invalid"},
      {"link past the end", block(2) + 4, block(7), 3, "Invalid"},
      {"foreign owner", block(3) + 10, 99, 3, "Invalid"},
      {"foreign first block", block(0) + 10, 99, 0, "Invalid"},
      {"huge total size", block(0) + 14, 0xFFFFFFF0u, 6, nullptr},
      // The stored total disagrees with the chain (6 x 65517 bytes).
      {"total size 4 bytes short", block(0) + 14, 6 * (B - 18) - 4, 6, nullptr},
      {"total size a block short", block(0) + 14, 5 * (B - 18), 6, nullptr},
      {"total size 0", block(0) + 14, 0, 6, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The owner is shared by the cases, so its messages from the case before must go first.
    owner_.log.clear();
    uint32_t first = 0;
    {
      auto f = Make();
      first = Store(*f, 1, Pattern(6 * (B - 18)));
      Store(*f, 2, "other");  // block 6, so block(7) is past the end
    }
    ASSERT_EQ(first, block(0));
    PatchU32(c.at, c.value);
    const std::string damaged = Bytes();

    auto f = Open();
    int32_t h = 0;
    EXPECT_EQ(CatchEngineError([&] { (void)f->OpenBlob(first, 1, 1, h); }).ErrorCode(), ec::BlobsCorrupt);
    EXPECT_EQ(f->OpenBlobCount(), 0);  // the failed load keeps no slot
    f->FlushBlocks();
    // Refusing to open the value must not change the file; the damage is dealt with only when the
    // chain is freed.
    EXPECT_EQ(Bytes(), damaged);

    uint32_t start = first;
    // Walks the chain from start, releases the blocks that really belong to record 1, and sets
    // start to 0 in every case, even when none could be released.
    f->FreeBlob(start, 1);
    EXPECT_EQ(start, 0u);
    f->FlushBlocks();
    f->WriteHeader();
    std::vector<uint32_t> free = FreeList();
    EXPECT_EQ(free.size(), c.freed);
    EXPECT_EQ(std::set<uint32_t>(free.begin(), free.end()).size(), free.size());
    for (uint32_t at : free) EXPECT_LT(at, block(6)) << "record 2's block freed";
    if (c.report) {
      ASSERT_EQ(owner_.log.size(), 1u);
      EXPECT_EQ(owner_.log[0], std::string(c.report) +
                                   " intra-block pointer in BLOB file for physical record # 1, error fixed");
    } else {
      EXPECT_TRUE(owner_.log.empty());
    }
    EXPECT_EQ(Load(*f, 2, block(6)), "other");
  }
}

TEST_F(BlobFileTest, SaveCutsABadLinkAndContinuesInFreshBlocks) {
  auto f = Make();
  uint32_t first = Store(*f, 1, Pattern(3 * 494));
  uint32_t other = Store(*f, 2, Pattern(10));  // 2048
  int32_t h = 0;
  ASSERT_EQ(f->OpenBlob(first, 1, 1, h), ec::None);
  // The chain's second block now leads into record 2's block.
  PatchU32(1024 + 4, other);
  // The value is already loaded in its buffer, but the blocks are dropped from the cache, so that
  // saving reads the damaged link from the file.
  f->ClearBlockCache();
  const std::string value = Pattern(3 * 494, 9);
  ASSERT_EQ(f->WriteBlob(h, 0, value.data(), static_cast<int32_t>(value.size())), ec::None);
  f->SaveBlobs();
  f->FlushBlocks();
  f->WriteHeader();
  // The first block is kept, so the record's pointer stays valid. The link into record 2's block
  // is cut and the rest goes to new blocks, which leaves record 2's value whole.
  EXPECT_EQ(f->GetBlobBuffer(h)->FirstBlock(), first);
  EXPECT_EQ(Load(*f, 1, first), value);
  EXPECT_EQ(Load(*f, 2, other), Pattern(10));
}

TEST_F(BlobFileTest, LocksLieInsideTheWriteLockRegion) {
  auto a = Make(false);
  auto b = Open(false);
  platform::File probe;
  ASSERT_EQ(probe.Open(dir_.Path("t.BLB"), true, false), 0);
  for (int i = 0; i < 20; ++i) {
    a->ReadLock();
    b->ReadLock();  // readers never block each other
    for (TBlobFile* f : {a.get(), b.get()}) {
      EXPECT_GE(f->ReadLockByte(), 1);
      EXPECT_LE(f->ReadLockByte(), 65534);
      // A read lock is one byte at 0x80000000 minus the chosen number, so it lies from 0x7FFF0002
      // to 0x7FFFFFFF. The probe asks for the same byte and must be turned away.
      EXPECT_FALSE(probe.Lock(0x80000000LL - f->ReadLockByte(), 1));
    }
    // The write lock covers the bytes the readers use, so a single reader is enough to keep a
    // writer out.
    EXPECT_FALSE(probe.Lock(kBlobWriteLockOffset, kBlobWriteLockLength));
    a->ReadUnlock();
    b->ReadUnlock();
  }
  a->WriteLock();
  EXPECT_FALSE(probe.Lock(0x7FFFFFFF, 1));
  EXPECT_FALSE(probe.Lock(kBlobWriteLockOffset, 1));
  a->WriteUnlock();
  // Getting the whole region shows that neither the twenty rounds of read locks nor the write lock
  // left a byte locked.
  EXPECT_TRUE(probe.Lock(kBlobWriteLockOffset, kBlobWriteLockLength));
}

TEST_F(BlobFileTest, CursorsSeeEachOthersChangesThroughTheCounter) {
  for (bool encrypted : {false, true}) {
    SCOPED_TRACE(encrypted);
    owner_.encrypted = encrypted;
    auto a = Make(false);
    auto b = Open(false);
    uint32_t first = Store(*a, 1, "first value");
    EXPECT_EQ(Load(*b, 1, first), "first value");
    // Unchanged: b keeps its cache across lock cycles.
    EXPECT_TRUE(b->IsCached(first));
    EXPECT_EQ(Load(*b, 1, first), "first value");
    EXPECT_TRUE(b->IsCached(first));
    // The value is shortened in place, so the first block's offset does not change. Cursor b has
    // that very block in its cache and can learn of the new content only from the counter in the
    // header.
    EXPECT_EQ(Store(*a, 1, "second", first), first);
    EXPECT_EQ(Load(*b, 1, first), "second");
    // b writes next: it appends after a's blocks, never over them.
    uint32_t mine = Store(*b, 2, "from b");
    EXPECT_NE(mine, first);
    EXPECT_EQ(Load(*a, 2, mine), "from b");
    EXPECT_EQ(Load(*a, 1, first), "second");
  }
}

TEST_F(BlobFileTest, ALoadReadingAheadOnASharedFileKeepsNothingForTheNextLoad) {
  auto a = Make(false);
  auto b = Open(false);
  // Two values of several blocks, one after the other: the first one's load
  // reads the second one's blocks ahead.
  const uint32_t first = Store(*a, 1, std::string(3000, 'a'));
  // 3,000 bytes take 7 blocks, so this value lies right behind the first one, within reach of a
  // read ahead.
  const uint32_t second = Store(*a, 2, std::string(3000, 'b'));
  EXPECT_EQ(Load(*b, 1, first), std::string(3000, 'a'));
  EXPECT_EQ(Store(*a, 2, std::string(3000, 'c'), second), second);
  // b's earlier load may have fetched the old 'b' blocks ahead. They must not be served now that a
  // has changed them.
  EXPECT_EQ(Load(*b, 2, second), std::string(3000, 'c'));
}

TEST_F(BlobFileTest, AnotherProcessSeesTheChange) {
  // The file is made and closed before the fork, so that each process opens it for itself and
  // neither inherits a handle or a lock.
  Make().reset();
  testing_support::ChildProcess child([&](testing_support::ChildProcess::Channel& ch) {
    auto f = Open(false);
    uint32_t first = Store(*f, 1, "from the child");
    // One char goes over the pipe, so the offset is sent as a block number: 512 / 512 = 1. Here
    // this is small enough, as the file holds just one value.
    ch.Send(static_cast<char>(first / 512));
    return ch.Receive() == 'q' ? 0 : 1;
  });
  auto f = Open(false);
  // Makes this cursor read the header once, either before or after the child's write. The load
  // further down must see the value in both cases.
  f->ReadLock();
  f->CheckForChanges();
  f->ReadUnlock();
  char block = child.Receive();
  ASSERT_NE(block, '\0');
  EXPECT_EQ(Load(*f, 1, static_cast<uint32_t>(block) * 512), "from the child");
  // Sent after the load, so the child still had its cursor open while the value was read here. The
  // change was therefore visible without the writer closing the file.
  child.Send('q');
  EXPECT_EQ(child.Wait(), 0);
}

}  // namespace
