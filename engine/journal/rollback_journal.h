// TRollbackJournal: the fourth file of a disk table ("T.JNL" beside
// "T.DAT"). Before a byte of the data, index or BLOB file changes, what it
// held is in the journal, and so are the three files' sizes before the first
// change; a process killed in the middle of a write leaves the journal
// behind, and whoever next holds the table's write locks (or opens it alone)
// plays it back: the files are exactly as before the write.
//
// The journal starts at the first change after it was finished last and ends
// with Finish, which cuts it to nothing (an empty journal is no journal): a
// shared write finishes it before its write locks go, an exclusive table at
// each complete flush. The file stays beside the table, open in each writer
// (one at a time under the write locks); deleting the table removes it. Each location's before-image is
// taken the first time it changes; bytes beyond a file's size at the start
// need none (playback cuts the file back).
//
// With durability on (GetDurability() == drFull at the write's start) every
// part reaches the disk before the change it allows (fdatasync, and the
// folder's entry once the file is made), and the changed files do before
// the journal is cut: a power cut leaves the old files with a whole journal
// or the new files with none.
//
// Ownership: the journal refers to the three file handlers (not owned; the
// table that owns both detaches them before they go) and owns its own file.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/file_handler.h"
#include "engine/journal/range_set.h"
#include "platform/file.h"

inline constexpr const char* kJournalExtension = ".JNL";

class TRollbackJournal : public TWriteJournal {
 public:
  enum Slot : int { kDataSlot = 0, kIndexSlot = 1, kBlobSlot = 2, kSlotCount = 3 };
  using Files = std::array<TFileHandler*, kSlotCount>;

  TRollbackJournal() = default;
  ~TRollbackJournal();  // closes its file and leaves it where it is
  TRollbackJournal(const TRollbackJournal&) = delete;
  TRollbackJournal& operator=(const TRollbackJournal&) = delete;

  // The journal's exact name; empty: none (a table in memory).
  void SetPath(std::string path) { path_ = std::move(path); }
  const std::string& Path() const { return path_; }
  // The handler of a slot (nullptr: none); the files report their changes.
  void Attach(Slot slot, TFileHandler* file);
  void DetachAll();
  // Unarmed, changes go unjournalled (a table being made, or being put back
  // from its journal).
  void SetArmed(bool armed) { armed_ = armed; }
  bool Armed() const { return armed_ && !path_.empty(); }
  bool Started() const { return started_; }
  // One lstat of the journal's name: true when it holds anything.
  bool Present() const;

  // A part of before-images given at once (a flush knows most of them):
  // each image is clipped to the file's size at the start and to what no
  // earlier part covers; the part is complete on disk when EndPart returns.
  void BeginPart();
  void AddImage(TFileHandler& file, int64_t offset, const uint8_t* bytes, size_t length);
  void EndPart();
  // The writes to come leave the bytes of [offset, offset + length) that no
  // image covers as they are: they need none. Holds until DropUnchanged or
  // Finish; nothing else may write there meanwhile.
  void AddUnchanged(TFileHandler& file, int64_t offset, int64_t length);
  void DropUnchanged();

  // TWriteJournal: what [offset, offset + length) of file holds now, as a
  // clean cached copy shows it, about to change in memory: kept until a
  // write needs it (or it is given with the images kept before it once they
  // fill a part), so that it is never read back. Nothing when the journal
  // has it already.
  bool KeepsClean(const TFileHandler& file) const override { return Armed() && !file.InMemory(); }
  void KeepClean(TFileHandler& file, int64_t offset, const uint8_t* bytes, size_t length) override;

  // TWriteJournal: the before-image of what is about to change: when the
  // change needs any, the images kept so far and what else it needs, read
  // from the file, as one part.
  void BeforeChange(TFileHandler& file, int64_t offset, int64_t length) override;

  // The write is whole (or undone): with durability on, the files written
  // are forced to the disk first; then the journal is cut to zero bytes
  // (forced too); 9218 naming the file that fails.
  void Finish();
  // Closes the journal file and forgets it, leaving it on disk for the next
  // open (an exclusive table whose flush failed).
  void Abandon() noexcept;

  // Puts back what the journal at path holds into files (those open): the
  // images of every complete part, then each file cut to its size before
  // the first change, and last each file's change counter (its first 4
  // bytes), so that an old counter never stands over bytes not yet put
  // back. False (nothing changed) when there is no journal or
  // its header is not whole. Repeatable. Raises 9217/9218 naming the file
  // that fails.
  static bool PlayBack(const std::string& path, const Files& files);

 private:
  using Gaps = std::vector<RangeSet::Range>;
  // What an image in the buffer covers, once the buffer is on disk.
  struct Taken {
    int slot;
    int64_t from, to;
  };

  int SlotOf(const TFileHandler& file) const;
  void Start();
  // The bytes to write next start with the header while it is still to be
  // written; WriteBuffer appends them to the journal file.
  void OpenBuffer();
  // Room for length more bytes at the end of the buffer, not cleared.
  uint8_t* Grow(size_t length);
  // Appends the buffer to the journal file (what its images cover is then
  // covered); with sync and durability on, forces it (and a new file's
  // folder entry) to the disk.
  void WriteBuffer(bool sync = true);
  // Closes the part under way with its head and tail (none when it is empty).
  void SealPart();
  void SyncOut();
  // The pieces of [offset, end) of slot that no earlier part covers and the
  // part under way has not taken yet; they count as covered once the part
  // that holds them is on disk.
  void TakeGaps(int slot, int64_t offset, int64_t end, Gaps& gaps);
  // Whether any of [offset, end) of slot that was there at the start is
  // neither covered by a part on disk nor left unchanged (AddUnchanged).
  bool NeedsImage(int slot, int64_t offset, int64_t end);
  // Room for an image of length bytes at offset of slot in the part (a
  // full part is written first and a new one begun); valid until the next
  // room is asked for.
  uint8_t* PutImage(int slot, int64_t offset, size_t length);
  void ClearState();
  [[noreturn]] void RaiseWrite() const;

  std::string path_;
  Files files_{};
  bool armed_ = false;
  bool started_ = false;
  platform::File out_;
  int64_t end_ = 0;                          // bytes in the journal file
  std::array<uint8_t, 40> header_{};
  bool headerPending_ = false;               // header_ still to be written
  std::array<int64_t, kSlotCount> sizes_{};  // at the start; -1: no such file
  std::array<RangeSet, kSlotCount> covered_;    // by parts on disk
  std::array<RangeSet, kSlotCount> pending_;    // by the parts under way
  std::array<RangeSet, kSlotCount> unchanged_;  // left as they are (AddUnchanged)
  std::vector<Taken> taken_;                    // by the images in the buffer
  // KeepClean's images, laid out as in a part, and what they cover.
  std::vector<uint8_t> kept_;
  std::array<RangeSet, kSlotCount> keptRanges_;
  // Moves the kept images into the part under way.
  void PutKept();
  // What is written next: the first used_ bytes of buffer_, whose room is
  // kept between writes (up to a bound).
  std::unique_ptr<uint8_t[]> buffer_;
  size_t used_ = 0, capacity_ = 0;
  size_t partAt_ = 0;  // where the part under way starts in buffer_
  Gaps gaps_, scratch_, scratch2_;
  bool inPart_ = false;
  bool broken_ = false;  // a failed write could not be taken back
  // Durability on for the write under way (the process's setting at its
  // start): the journal and the files it covers are forced to the disk.
  bool durable_ = false;
  bool folderPending_ = false;  // the file was made; its folder is not forced yet
  std::array<bool, kSlotCount> changed_{};  // files written since the start
};
