// The B+-tree of one index over an in-memory page store: randomised batches
// against a model for several key shapes, split/borrow/merge/collapse
// boundaries, the write scope, failure injection, corrupt pages, growth cap.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <random>

#include "engine/format/key_encoding.h"
#include "support/index_tree_checker.h"

using namespace index_test;

namespace {

// One kind of index key. make must return a different key for each id and the same key each time
// for the same id, because the random test keeps only ids and rebuilds the keys from them.
struct Shape {
  const char* name;
  uint16_t keyLength;
  bool descending;
  bool compressed;
  std::function<Key(uint32_t id)> make;
};

// The key is taken by value and returned, so calls can be nested to fill several parts of one key.
Key PutInt(Key k, size_t at, int32_t v) {
  auto b = Int32ToKey(v);
  std::copy(b.begin(), b.end(), k.begin() + static_cast<std::ptrdiff_t>(at));
  return k;
}

std::vector<Shape> Shapes() {
  return {
      {"deleted_flag", 5, false, false,
       [](uint32_t id) { return PutInt(Key(5, 0), 1, static_cast<int32_t>(id)); }},
      {"nonunique_int", 9, false, false,
       [](uint32_t id) {
         Key k(9, 0);
         k[0] = 1;
         // Only 37 different values occur; the id behind the value keeps the whole key unique, as
         // the tree and the model need.
         return PutInt(PutInt(k, 1, static_cast<int32_t>(id % 37)), 5, static_cast<int32_t>(id));
       }},
      {"long_prefix_strings", 80, false, true,
       [](uint32_t id) {
         std::string s = "zelvo care journal entry number " + std::to_string(id % 7) +
                         "/" + std::to_string(100000 + id);
         Key k(80, 0);
         k[0] = 1;
         std::copy(s.begin(), s.end(), k.begin() + 1);
         return k;
       }},
      {"descending", 8, true, false,
       [](uint32_t id) { return PutInt(PutInt(Key(8, 0), 0, static_cast<int32_t>(id) * 3), 4, 7); }},
      {"capacity_three", 1020, false, false,
       [](uint32_t id) {
         // With its record number such an entry takes 1024 bytes, so three fit in the 4083 bytes
         // after the page header and a few inserts already cause splits.
         Key k(1020, 0x5A);
         return PutInt(k, 0, static_cast<int32_t>(id));
       }},
  };
}

struct Model {
  // The map sorts with the same comparison and direction as the tree, so walking both in parallel
  // must give equal keys, for descending indexes too.
  explicit Model(bool desc) : map([desc](const Key& a, const Key& b) {
    return CompareBytes(a.data(), b.data(), static_cast<uint16_t>(a.size()), desc ? 1 : 0) < 0;
  }) {}
  std::map<Key, uint32_t, std::function<bool(const Key&, const Key&)>> map;
};

// One index's tree with its descriptor and the file's end offset.
struct TreeFixture {
  explicit TreeFixture(uint16_t k, bool desc = false, bool compressed = false) {
    descriptor.keyLength = k;
    descriptor.descending = desc ? 1 : 0;
    descriptor.leafCompression = compressed ? 1 : 0;
  }
  // The tree's lasting state is in cache, descriptor and endOffset, so a new IndexTree can be made
  // for each call and carries on where the last one stopped.
  IndexTree Tree() { return IndexTree(cache, 1, descriptor, endOffset); }
  std::string Check(TreeView& view) {
    IndexTree tree = Tree();
    return TreeChecker(tree).Check(view);
  }
  void Reopen() {
    // Flushing comes before clearing, so that changes reach the store; afterwards the pages have
    // to be read back from it.
    cache.FlushPages();
    cache.ClearPageCache();
  }

  // Declared before cache, which is built on it and must be destroyed first.
  MemoryPageStore store;
  PageCache cache{store};
  IndexDescriptor descriptor;
  uint32_t endOffset = 4096;
};

void ExpectMatches(TreeFixture& f, const Model& model) {
  TreeView view;
  // An empty string means that the checker found nothing wrong. ASSERT leaves only this helper, so
  // callers in loops ask HasFatalFailure themselves.
  ASSERT_EQ(f.Check(view), "");
  ASSERT_EQ(view.keys.size(), model.map.size());
  size_t i = 0;
  for (const auto& [key, record] : model.map) {
    ASSERT_EQ(view.keys[i], key) << "at " << i;
    ASSERT_EQ(view.records[i], record);
    ++i;
  }
  EXPECT_EQ(f.Tree().KeyCount(), model.map.size());
}

struct RandomParam {
  int shape;
  int bound;
  bool reopen;
};

// Shown as its fields in test names and failures.
void PrintTo(const RandomParam& p, std::ostream* os) {
  *os << "shape " << p.shape << ", bound " << p.bound << (p.reopen ? ", reopened" : "");
}

class IndexTreeRandom : public ::testing::TestWithParam<RandomParam> {};

TEST_P(IndexTreeRandom, BatchesKeepEveryInvariant) {
  const Shape shape = Shapes()[static_cast<size_t>(GetParam().shape)];
  TreeFixture f(shape.keyLength, shape.descending, shape.compressed);
  f.cache.SetBound(GetParam().bound);
  Model model(shape.descending);
  std::mt19937 rng(1234u + static_cast<unsigned>(GetParam().shape));
  uint32_t nextId = 1;
  std::vector<uint32_t> live;
  const int batches = 8;
  // Keys above 500 bytes get fewer operations, since their pages split and merge after very few of
  // them.
  const int perBatch = shape.keyLength > 500 ? 120 : 700;
  for (int b = 0; b < batches; ++b) {
    // Grow for the first half, then mostly shrink.
    int insertShare = b < batches / 2 ? 75 : 30;
    for (int op = 0; op < perBatch; ++op) {
      int roll = static_cast<int>(rng() % 100);
      IndexTree tree = f.Tree();
      if (live.empty() || roll < insertShare) {
        uint32_t id = nextId++;
        Key k = shape.make(id);
        tree.InsertKey(k.data(), id);
        model.map[k] = id;
        live.push_back(id);
      } else {
        size_t at = rng() % live.size();
        uint32_t id = live[at];
        Key k = shape.make(id);
        ASSERT_TRUE(tree.KeyExists(k.data()));
        tree.RemoveKey(k.data());
        model.map.erase(k);
        // The new key comes from a fresh id but files the old record number. live must then keep
        // the fresh id, because later removals rebuild the key from it.
        if (roll % 3 == 0) {  // an update: the record filed under a new key
          uint32_t fresh = nextId++;
          Key nk = shape.make(fresh);
          tree.InsertKey(nk.data(), id);
          model.map[nk] = id;
          live[at] = fresh;
        } else {
          // The last id takes the place of the removed one; the order of live does not matter, as
          // picks are random.
          live[at] = live.back();
          live.pop_back();
        }
      }
    }
    if (GetParam().reopen) f.Reopen();
    ExpectMatches(f, model);
    if (HasFatalFailure()) return;
  }
  // Empty it completely: the root goes and every page is free.
  for (uint32_t id : live) {
    Key k = shape.make(id);
    f.Tree().RemoveKey(k.data());
  }
  model.map.clear();
  ExpectMatches(f, model);
  // A root page of 0 stands for an index without any page in use.
  EXPECT_EQ(f.descriptor.rootPage, 0u);
}

std::vector<RandomParam> RandomParams() {
  std::vector<RandomParam> params;
  for (int s = 0; s < static_cast<int>(Shapes().size()); ++s) {
    // Each shape runs with the default cache bound, with a bound of 4 pages to force constant
    // eviction, and with the cache emptied after each batch.
    params.push_back({s, PageCache::kUnsizedBound, false});
    params.push_back({s, 4, false});
    params.push_back({s, PageCache::kUnsizedBound, true});
  }
  return params;
}

INSTANTIATE_TEST_SUITE_P(Shapes, IndexTreeRandom, ::testing::ValuesIn(RandomParams()),
                         [](const auto& info) {
                           return std::string(Shapes()[static_cast<size_t>(info.param.shape)].name) +
                                  "_bound" + std::to_string(info.param.bound) +
                                  (info.param.reopen ? "_reopened" : "");
                         });

// The leading byte stays 0, so K5(1) is 00 80 00 00 01.
Key K5(int32_t v) { return PutInt(Key(5, 0), 1, v); }

void InsertAll(TreeFixture& f, const std::vector<int32_t>& values) {
  for (int32_t v : values) f.Tree().InsertKey(K5(v).data(), static_cast<uint32_t>(v));
}

std::vector<int32_t> Range(int32_t from, int32_t to, int32_t step = 1) {
  std::vector<int32_t> v;
  // Both ends are included, and an end below the start gives an empty list, which the merge case
  // further down relies on.
  for (int32_t i = from; i <= to; i += step) v.push_back(i);
  return v;
}

// Counts of the root's entries.
std::vector<uint32_t> RootCounts(TreeFixture& f) {
  IndexTree tree = f.Tree();
  TPage* root = tree.GetPage(tree.Root());
  std::vector<uint32_t> counts;
  for (int i = 1; i <= root->Count(); ++i) counts.push_back(root->KeyCountAt(i));
  return counts;
}

TEST(IndexTree, FirstKeyMakesLeafRootAtEndOffset) {
  TreeFixture f(5);
  f.endOffset = 3 * 4096;
  f.Tree().InsertKey(K5(1).data(), 1);
  EXPECT_EQ(f.descriptor.rootPage, 3u * 4096);
  EXPECT_EQ(f.endOffset, 4u * 4096);
  EXPECT_EQ(f.Tree().GetPage(f.descriptor.rootPage)->PageType(), kLeafRoot);
}

TEST(IndexTree, LeafSplitsInHalvesAtCapacity) {
  TreeFixture f(5);
  // A leaf entry is 5 key bytes and 4 record bytes. 4096 less the 13-byte header leaves 4083, room
  // for 453 entries; key 454 forces the split into 227 and 227.
  InsertAll(f, Range(1, 453));
  EXPECT_EQ(f.Tree().GetPage(f.descriptor.rootPage)->PageType(), kLeafRoot);
  InsertAll(f, {454});
  EXPECT_EQ(RootCounts(f), (std::vector<uint32_t>{227, 227}));
  TreeView view;
  EXPECT_EQ(f.Check(view), "");
}

TEST(IndexTree, UnderfullLeafBorrowsOrMerges) {
  struct Case {
    const char* name;
    int extraLeft;  // keys added to the left leaf before the deletes
    std::vector<uint32_t> rootAfter;
  };
  // Two deletes bring the right leaf from 227 to 225 keys. Without extra keys 227 + 225 = 452 fits
  // in one leaf, so they merge. With 20 extra the left has 247, the total of 472 is too much for
  // one leaf, and it is shared as 236 and 236.
  for (const Case& c : {Case{"merge", 0, {}}, Case{"borrow", 20, {236, 236}}}) {
    SCOPED_TRACE(c.name);
    TreeFixture f(5);
    InsertAll(f, Range(2, 908, 2));  // 227 | 227
    // With extraLeft 0 this is Range(3, 1, 2), which adds nothing; with 20 it adds the odd keys 3
    // to 41, all in the left leaf.
    InsertAll(f, Range(3, 3 + 2 * (c.extraLeft - 1), 2));
    for (int32_t v : {908, 906}) f.Tree().RemoveKey(K5(v).data());
    TreeView view;
    ASSERT_EQ(f.Check(view), "");
    if (c.rootAfter.empty()) {
      // Merged: one leaf is left and it became the root.
      EXPECT_EQ(f.Tree().GetPage(f.descriptor.rootPage)->PageType(), kLeafRoot);
      EXPECT_NE(f.descriptor.freePageHead, 0u);
    } else {
      EXPECT_EQ(RootCounts(f), c.rootAfter);
    }
    EXPECT_EQ(view.keys.size(), static_cast<size_t>(452 + c.extraLeft));
  }
}

TEST(IndexTree, FreedPagesAreReusedByTheSameIndex) {
  TreeFixture f(5);
  f.Tree().InsertKey(K5(1).data(), 1);
  uint32_t page = f.descriptor.rootPage;
  f.Tree().RemoveKey(K5(1).data());
  EXPECT_EQ(f.descriptor.rootPage, 0u);
  EXPECT_EQ(f.descriptor.freePageHead, page);
  uint32_t end = f.endOffset;
  f.Tree().InsertKey(K5(2).data(), 2);
  // The free page is taken before the file grows, so endOffset stays put and the free list is
  // empty again.
  EXPECT_EQ(f.descriptor.rootPage, page);
  EXPECT_EQ(f.endOffset, end);
  EXPECT_EQ(f.descriptor.freePageHead, 0u);
}

TEST(IndexTree, MissingKeyRaisesKeyNotFoundAndChangesNothing) {
  TreeFixture f(5);
  InsertAll(f, Range(1, 600));
  f.Reopen();
  auto before = f.store.pages;
  try {
    f.Tree().RemoveKey(K5(1000).data());
    FAIL();
  } catch (const IndexError& e) {
    EXPECT_EQ(e.code, ec::KeyNotFound);
  }
  // A page wrongly marked dirty by the failed removal would be written here and show up in the
  // comparison.
  f.cache.FlushPages();
  EXPECT_EQ(f.store.pages, before);
}

TEST(IndexTree, CompressedLeafGoldenBytes) {
  TreeFixture f(6, false, true);
  const char* keys[] = {"AAA01", "AAA02", "AB"};
  for (uint32_t i = 0; i < 3; ++i) {
    Key k(6, 0);
    std::copy(keys[i], keys[i] + std::strlen(keys[i]), k.begin());
    f.Tree().InsertKey(k.data(), i + 1);
  }
  f.cache.FlushPages();
  // An entry holds the length of the prefix shared with the key before it, the rest of the key and
  // the record number. AAA02 shares 4 bytes with AAA01; AB shares 1 and stores its zero padding.
  // The entries take 12 + 8 + 11 = 31 bytes, the 0x1F in the header.
  const std::vector<uint8_t> expected = {
      0x03, 0x03, 0x00, 0, 0, 0, 0, 0, 0, 0, 0, 0x1F, 0x00,              // header
      0x00, 0x00, 'A', 'A', 'A', '0', '1', 0x00, 0x01, 0x00, 0x00, 0x00,  // whole key
      0x04, 0x00, '2', 0x00, 0x02, 0x00, 0x00, 0x00,                      // shares 4
      0x01, 0x00, 'B', 0x00, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00,    // shares 1
  };
  const auto& page = f.store.pages.at(4096);
  EXPECT_EQ(std::vector<uint8_t>(page.begin(), page.begin() + static_cast<std::ptrdiff_t>(expected.size())),
            expected);
  EXPECT_TRUE(std::all_of(page.begin() + static_cast<std::ptrdiff_t>(expected.size()), page.end(),
                          [](uint8_t b) { return b == 0; }));
}

TEST(IndexTree, RolledBackScopeLeavesEverythingAsBefore) {
  TreeFixture f(5);
  f.cache.SetBound(4);
  InsertAll(f, Range(1, 2000, 2));
  f.Reopen();
  auto filesBefore = f.store.pages;
  IndexDescriptor descriptorBefore = f.descriptor;
  uint32_t endBefore = f.endOffset;
  TreeView viewBefore;
  ASSERT_EQ(f.Check(viewBefore), "");

  f.cache.BeginScope();
  int done = 0;
  try {
    for (int32_t v : {0, 2001, 4001, 6001, 8001}) {  // the fourth "fails"
      if (done == 3) throw IndexError(ec::WriteError);
      // The first round fills the even gaps between existing odd keys and the next two append
      // beyond them, so both old pages and new ones change. With a bound of 4, far more pages
      // change than the cache normally holds.
      for (int32_t i = 0; i < 500; ++i) f.Tree().InsertKey(K5(v + 2 * i).data(), 1);
      ++done;
    }
  } catch (const IndexError&) {
    f.cache.RollBackScope();
    // The scope covers only cached pages. The descriptor and the end offset are outside it and
    // must be put back by the caller, or the tree would point at pages that no longer exist.
    f.descriptor = descriptorBefore;
    f.endOffset = endBefore;
  }
  f.cache.FlushPages();
  TreeView viewAfter;
  ASSERT_EQ(f.Check(viewAfter), "");
  EXPECT_EQ(viewAfter.keys, viewBefore.keys);
  EXPECT_EQ(f.store.pages, filesBefore);
}

// A read or write failing at any point of an insert, update or delete leaves a
// consistent tree once the scope is rolled back, and a retried flush stores no
// half-changed page.
TEST(IndexTree, FailingReadOrWriteInsideKeyOperations) {
  enum Op { kInsert, kUpdate, kDelete };
  for (Op op : {kInsert, kUpdate, kDelete}) {
    for (bool failWrite : {false, true}) {
      for (int n = 1; n <= 6; ++n) {
        SCOPED_TRACE(std::to_string(op) + (failWrite ? " write " : " read ") + std::to_string(n));
        TreeFixture f(5);
        f.cache.SetBound(4);
        InsertAll(f, Range(1, 3000, 3));
        f.Reopen();
        Model model(false);
        for (int32_t v : Range(1, 3000, 3)) model.map[K5(v)] = static_cast<uint32_t>(v);
        IndexDescriptor d0 = f.descriptor;
        uint32_t e0 = f.endOffset;
        // Set after the tree is built and reopened, so the failure falls into the operations below
        // and the first pages must come from the store.
        if (failWrite) f.store.failWrite = n;
        else f.store.failRead = n;
        f.cache.BeginScope();
        try {
          for (int32_t i = 0; i < 300; ++i) {
            // 7919 shares no factor with 1000, so the 300 steps pick 300 different stored keys.
            // These are all 1 modulo 3, so v + 1 and v + 2 are free and no removal misses its key.
            int32_t v = 1 + 3 * ((i * 7919) % 1000);
            IndexTree tree = f.Tree();
            if (op == kInsert) tree.InsertKey(K5(v + 1).data(), 9);
            if (op != kInsert) tree.RemoveKey(K5(v).data());
            if (op == kUpdate) tree.InsertKey(K5(v + 2).data(), static_cast<uint32_t>(v));
            if (i % 50 == 49) f.cache.FlushPages();  // a flush inside the operation
          }
          f.cache.RollBackScope();  // keep the model; the outcome is compared below
          f.descriptor = d0;
          f.endOffset = e0;
        } catch (const IndexError&) {
          f.cache.RollBackScope();
          f.descriptor = d0;
          f.endOffset = e0;
        }
        // The failure is switched off first, because this flush has to succeed; clearing the cache
        // then makes the comparison read the stored pages.
        f.store.failRead = f.store.failWrite = 0;
        f.cache.FlushPages();
        f.cache.ClearPageCache();
        ExpectMatches(f, model);
        if (HasFatalFailure()) return;
      }
    }
  }
}

TEST(IndexTree, CorruptPagesRaiseIndexPagesCorrupt) {
  struct Case {
    const char* name;
    std::function<void(std::vector<uint8_t>&)> damage;
  };
  // The bytes are those of the root page: a 13-byte header, then entries of key 5, child 4 and
  // count 4. The next link becomes 0x11000, a proper page offset but beyond the file's end at
  // 16384.
  const Case cases[] = {
      {"count 65535", [](auto& p) { p[1] = 0xFF, p[2] = 0xFF; }},
      {"type 7", [](auto& p) { p[0] = 7; }},
      {"next link beyond end", [](auto& p) { p[7] = 0, p[8] = 0x10, p[9] = 0x01; }},
      {"child beyond end", [](auto& p) { p[13 + 5 + 2] = 0x7F; }},
      {"child count 0", [](auto& p) { p[13 + 5 + 4] = 0, p[13 + 5 + 5] = 0; }},
      {"keys out of order", [](auto& p) { p[13 + 13 + 4] = 0; }},
      {"zero page", [](auto& p) { std::fill(p.begin(), p.end(), 0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TreeFixture f(5);
    InsertAll(f, Range(1, 454));  // root at the third page, leaves at 4096 and 8192
    f.Reopen();
    uint32_t root = f.descriptor.rootPage;
    c.damage(f.store.pages.at(root));
    auto before = f.store.pages;
    try {
      f.Tree().InsertKey(K5(500).data(), 1);
      FAIL();
    } catch (const IndexError& e) {
      EXPECT_EQ(e.code, ec::IndexPagesCorrupt);
    }
    // The refused insert must not have marked a page dirty, so the store still holds exactly the
    // damaged image.
    f.cache.FlushPages();
    EXPECT_EQ(f.store.pages, before);
  }
}

TEST(IndexTree, CompressedPrefixBeyondKeyIsRefused) {
  TreeFixture f(6, false, true);
  for (int32_t v : {1, 2}) {
    Key k(6, 0x41);
    f.Tree().InsertKey(PutInt(k, 2, v).data(), 1);
  }
  f.Reopen();
  // The first entry takes 2 + 6 + 4 = 12 bytes after the header. A prefix of 7 is longer than the
  // 6-byte key and would copy past its end.
  f.store.pages.at(4096)[13 + 12] = 7;  // the second entry's prefix length
  EXPECT_THROW(f.Tree().KeyExists(Key(6, 0).data()), IndexError);
}

TEST(IndexTree, GrowthStopsBelowTheLockRegion) {
  TreeFixture f(5);
  f.endOffset = 0x7FFF0000u;
  try {
    f.Tree().InsertKey(K5(1).data(), 1);
    FAIL();
  } catch (const IndexError& e) {
    EXPECT_EQ(e.code, ec::IndexLimits);
  }
  EXPECT_EQ(f.descriptor.rootPage, 0u);
  EXPECT_EQ(f.endOffset, 0x7FFF0000u);

  // The last page that fits is used; the split that needs two more is refused
  // before anything changes.
  f.endOffset = 0x7FFEF000u;
  InsertAll(f, Range(1, 453));
  EXPECT_EQ(f.descriptor.rootPage, 0x7FFEF000u);
  // A root leaf that splits needs a sibling and a new root. The check that follows shows that the
  // tree still holds its 453 keys.
  EXPECT_THROW(f.Tree().InsertKey(K5(454).data(), 454), IndexError);
  TreeView view;
  EXPECT_EQ(f.Check(view), "");
  EXPECT_EQ(view.keys.size(), 453u);
}

TEST(PageCache, FlushWritesRunsInOffsetOrderAndSkipsPinned) {
  TreeFixture f(5);
  PageFormat format{5, false, false};
  f.endOffset = 5 * 4096;
  std::vector<TPage*> pages;
  // The last two offsets are swapped on purpose. The flush has to sort them to see that the four
  // pages adjoin and can go out as one write of 16384 bytes.
  for (uint32_t at : {4096u, 8192u, 16384u, 12288u}) {
    TPage* p = f.cache.AppendPage(1, at, format);
    p->SetPageType(kLeafPage);
    pages.push_back(p);
  }
  f.cache.FlushPages();
  EXPECT_EQ(f.store.writeSizes, (std::vector<size_t>{16384}));
  pages[1]->MarkDirty();
  pages[1]->Pin();
  // A pinned page is passed over and keeps its dirty mark, so this flush writes nothing and the
  // next one makes the second write.
  f.cache.FlushPages();
  EXPECT_TRUE(pages[1]->Dirty());
  pages[1]->Unpin();
  f.cache.FlushPages();
  EXPECT_FALSE(pages[1]->Dirty());
  EXPECT_EQ(f.store.writeSizes.size(), 2u);
}

TEST(PageCache, EvictsLeastRecentlyUsedCleanPage) {
  MemoryPageStore store;
  PageCache cache(store);
  PageFormat format{5, false, false};
  for (uint32_t i = 1; i <= 31; ++i) cache.AppendPage(0, i * 4096, format)->MarkClean();
  cache.AppendPage(0, 32 * 4096, format);
  EXPECT_EQ(cache.CachedPages(0), 31);
  // The page at 4096 was used longest ago and is clean, so it makes room for the 32nd.
  EXPECT_EQ(cache.Find(0, 4096), nullptr);
  // All but the front dirty: the fetch flushes them, then evicts.
  for (uint32_t i = 2; i <= 32; ++i) cache.Find(0, i * 4096)->MarkDirty();
  cache.AppendPage(0, 33 * 4096, format);
  EXPECT_EQ(cache.CachedPages(0), 31);
  // The 31 dirty pages adjoin, so making room for the next page costs a single write.
  EXPECT_EQ(store.writes, 1);
}

}  // namespace
