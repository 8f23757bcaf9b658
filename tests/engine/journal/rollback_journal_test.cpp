// The rollback journal on its own: whatever mix of images a write gives it
// (a part given at once, bytes marked as left as they are, images read back
// at the write, appends), a writer killed before the end leaves a journal
// whose playback puts every file back byte for byte.
#include "engine/journal/rollback_journal.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "engine/file_handler.h"
#include "support/temp_dir.h"

namespace {

using Bytes = std::vector<uint8_t>;
using testing_support::TempDir;

class RollbackJournalTest : public ::testing::Test {
 protected:
  static constexpr int kSlots = TRollbackJournal::kSlotCount;

  RollbackJournalTest() {
    const char* names[kSlots] = {"t.DAT", "t.IDX", "t.BLB"};
    std::mt19937 random(11);
    for (int s = 0; s < kSlots; ++s) {
      original_[s].resize(3 * 4096);
      for (uint8_t& b : original_[s]) b = static_cast<uint8_t>(random());
      TFileHandler& file = files_[s];
      file.SetExclusive(true);
      file.SetFileName(dir_.Path(names[s]));
      file.CreateFile();
      Write(s, 0, original_[s]);
      journal_.Attach(static_cast<TRollbackJournal::Slot>(s), &file);
    }
    journal_.SetPath(dir_.Path("t.JNL"));
    journal_.SetArmed(true);
  }
  ~RollbackJournalTest() override { journal_.DetachAll(); }

  void Write(int slot, int64_t offset, const Bytes& bytes) {
    files_[slot].Seek(offset, 0);
    files_[slot].Write(bytes.data(), static_cast<int32_t>(bytes.size()));
  }
  // The original bytes of [offset, offset + length) with those of
  // [from, to) inside it flipped.
  Bytes Changed(int slot, int64_t offset, int64_t length, int64_t from, int64_t to) const {
    Bytes bytes(original_[slot].begin() + offset, original_[slot].begin() + offset + length);
    for (int64_t i = from; i < to; ++i) bytes[static_cast<size_t>(i - offset)] ^= 0x5A;
    return bytes;
  }
  Bytes Content(int slot) {
    const int64_t size = files_[slot].DiskSize();
    Bytes bytes(static_cast<size_t>(size));
    if (size > 0) files_[slot].ReadAt(0, bytes.data(), static_cast<int32_t>(size));
    return bytes;
  }
  // What the next opener does with the journal a killed writer left.
  void PlayBackAndExpectTheOriginals() {
    journal_.SetArmed(false);
    TRollbackJournal::Files files{&files_[0], &files_[1], &files_[2]};
    ASSERT_TRUE(TRollbackJournal::PlayBack(journal_.Path(), files));
    for (int s = 0; s < kSlots; ++s) EXPECT_EQ(Content(s), original_[s]) << "slot " << s;
  }

  TempDir dir_;
  TFileHandler files_[kSlots];
  Bytes original_[kSlots];
  TRollbackJournal journal_;
};

TEST_F(RollbackJournalTest, PlayBackPutsBackEveryByteWhereverItsImageCameFrom) {
  // A flush's part: the data header and a record whole, the changed run of
  // an index page with the rest of the page marked as left as it is.
  journal_.BeginPart();
  journal_.AddImage(files_[0], 0, original_[0].data(), 127);
  journal_.AddImage(files_[0], 1000, original_[0].data() + 1000, 66);
  journal_.AddImage(files_[1], 4096 + 64, original_[1].data() + 4096 + 64, 96);
  journal_.AddUnchanged(files_[1], 4096, 4096);
  journal_.EndPart();

  Write(0, 0, Changed(0, 0, 127, 0, 127));                          // inside the part's image
  Write(0, 1000, Changed(0, 1000, 66, 1000, 1066));                 // the same
  Write(1, 4096, Changed(1, 4096, 4096, 4096 + 64, 4096 + 160));    // its changed run and unchanged bytes
  Write(0, 100, Changed(0, 100, 200, 100, 300));                    // half in the part, half read back
  Write(2, 5000, Changed(2, 5000, 300, 5000, 5300));                // no image given: read back
  Write(1, 3 * 4096, Bytes(4096, 7));                               // past the size: cut back
  files_[2].Seek(6000, 0);
  files_[2].Truncate();                                             // the cut-off bytes read back first
  Write(2, 5100, Changed(2, 5100, 50, 5100, 5150));                 // covered by an earlier image

  PlayBackAndExpectTheOriginals();
}

TEST_F(RollbackJournalTest, AnAppendAsTheFirstChangeLeavesAJournalThatCutsItBack) {
  Write(0, 3 * 4096, Bytes(500, 9));
  Write(0, 3 * 4096 + 500, Bytes(500, 8));
  PlayBackAndExpectTheOriginals();
}

}  // namespace
