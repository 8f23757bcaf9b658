// The page cache: write scopes as an exclusive writer uses them (many
// committed scopes without a flush, the bound restored at each commit, a roll
// back over pages that earlier scopes left dirty), the before-images a scope
// supplies to a shared writer's journal, which pages leave to keep the
// budget, and the images a flush writes.
#include <gtest/gtest.h>

#include <map>
#include <random>

#include "engine/format/key_encoding.h"
#include "engine/index/page_map.h"
#include "support/index_tree_checker.h"

using namespace index_test;

namespace {

Key K9(int32_t v) {
  Key k(9, 0);
  auto b = Int32ToKey(v);
  std::copy(b.begin(), b.end(), k.begin() + 1);
  return k;
}

// Two indexes sharing one cache and one file end, as in an index file.
struct TwoIndexes {
  TwoIndexes() {
    for (auto* d : {&a, &b}) d->keyLength = 9;
    cache.SetBound(5);
  }
  IndexTree Tree(int slot) { return IndexTree(cache, slot, slot == 1 ? a : b, endOffset); }
  // One write: the key in both indexes inside a committed scope.
  void Insert(int32_t v) {
    cache.BeginScope();
    Tree(1).InsertKey(K9(v).data(), static_cast<uint32_t>(v) + 1);  // records count from 1
    Tree(2).InsertKey(K9(-v).data(), static_cast<uint32_t>(v) + 1);
    cache.CommitScope();
  }
  std::vector<Key> Keys(int slot) {
    IndexTree tree = Tree(slot);
    TreeView view;
    EXPECT_EQ(TreeChecker(tree).Check(view), "");
    return view.keys;
  }

  MemoryPageStore store;
  PageCache cache{store};
  IndexDescriptor a, b;
  uint32_t endOffset = 4096;
};

TEST(PageCacheScope, CommitKeepsTheCacheWithinItsBudget) {
  TwoIndexes t;
  t.cache.SetBound(10);
  int over = 0;
  for (int32_t v = 0; v < 6000; ++v) {
    t.Insert(v * 7919 % 6007);  // scattered: many pages changed between flushes
    if (t.cache.CachedPages(1) + t.cache.CachedPages(2) > t.cache.Bound()) ++over;
  }
  EXPECT_EQ(over, 0);
  EXPECT_GT(t.store.writes, 0);
  // Each commit's write-out goes in runs: fewer writes than pages written.
  size_t pagesWritten = 0;
  for (size_t bytes : t.store.writeSizes) pagesWritten += bytes / kIndexPageSize;
  EXPECT_LT(t.store.writeSizes.size(), pagesWritten);
  t.cache.FlushPages();
  t.cache.ClearPageCache();
  EXPECT_EQ(t.Keys(1).size(), 6000u);
  EXPECT_EQ(t.Keys(2).size(), 6000u);
}

// Pages changed by earlier, unflushed scopes and changed again by a scope
// that rolls back (with a flush and a failed write inside it) come back as
// the earlier scopes left them.
TEST(PageCacheScope, RollBackRestoresPagesLeftDirtyByEarlierScopes) {
  for (int failAt : {0, 1, 3}) {
    SCOPED_TRACE(failAt);
    TwoIndexes t;
    for (int32_t v = 0; v < 800; v += 2) t.Insert(v);
    std::vector<Key> before1 = t.Keys(1), before2 = t.Keys(2);
    IndexDescriptor a0 = t.a, b0 = t.b;
    uint32_t end0 = t.endOffset;

    t.cache.BeginScope();
    try {
      for (int32_t v = 1; v < 800; v += 2) {
        t.Tree(1).InsertKey(K9(v).data(), 1);
        t.Tree(2).RemoveKey(K9(-(v - 1)).data());
        if (v == 401) {
          t.store.failWrite = failAt;
          t.cache.FlushPages();
        }
      }
      throw IndexError(ec::WriteError);
    } catch (const IndexError&) {
      t.cache.RollBackScope();
      t.a = a0, t.b = b0, t.endOffset = end0;
    }
    t.store.failWrite = 0;
    EXPECT_EQ(t.Keys(1), before1);
    EXPECT_EQ(t.Keys(2), before2);
    t.cache.FlushPages();
    t.cache.ClearPageCache();
    EXPECT_EQ(t.Keys(1), before1);
    EXPECT_EQ(t.Keys(2), before2);
  }
}

// A scope keeps only the position of an entry it inserts or the bytes of
// one it removes, not a copy of the page: such a page must stay cached to the
// scope's end, even once a flush inside the scope has made it clean and many
// other pages have passed through the cache since.
TEST(PageCacheScope, RollBackAfterAFlushAndManyReadsTakesBackInPlaceChanges) {
  TwoIndexes t;
  t.cache.SetBound(3);
  for (int32_t v = 0; v < 3000; v += 2) t.Insert(v);
  t.cache.FlushPages();
  std::vector<Key> before = t.Keys(1);
  IndexDescriptor a0 = t.a;
  uint32_t end0 = t.endOffset;

  t.cache.BeginScope();
  t.Tree(1).InsertKey(K9(1001).data(), 1);  // into a leaf, no split
  t.Tree(1).RemoveKey(K9(2002).data());     // from another leaf
  t.cache.FlushPages();
  for (int32_t v = 0; v < 3000; v += 50) EXPECT_TRUE(t.Tree(1).KeyExists(K9(v).data()));
  t.cache.RollBackScope();
  t.a = a0, t.endOffset = end0;

  t.cache.FlushPages();
  t.cache.ClearPageCache();
  EXPECT_EQ(t.Keys(1), before);
}

// A flush's journal takes the before-image of each page a scope changed from
// memory: the image read when still known, else the page as the scope found
// it, rebuilt from its first copy or from the page as cached now with the
// scope's counts and entries taken back. Either way it is the disk's image
// before the scope, byte for byte; an appended page has none.
TEST(PageCacheScope, ScopeDiskImageIsTheDiskImageTheScopeFound) {
  TwoIndexes t;
  t.cache.SetBound(400);  // every page stays cached, held or not
  for (int32_t v = 0; v < 6000; v += 2) t.Insert(v);
  t.cache.FlushPages();
  t.cache.ClearPageCache();
  const std::map<uint32_t, std::vector<uint8_t>> before = t.store.pages;

  t.cache.BeginScope();
  for (int32_t v = 1; v < 400; v += 2) {  // inserts and removes in both trees; leaves split
    t.Tree(1).InsertKey(K9(v).data(), 1);
    t.Tree(1).InsertKey(K9(v + 2000).data(), 1);
    if (v % 6 == 1) t.Tree(2).RemoveKey(K9(-(v + 1)).data());
  }
  // Many pages read since: the images read for the first changes are gone.
  for (int32_t v = 400; v < 6000; v += 20) EXPECT_TRUE(t.Tree(2).KeyExists(K9(-v).data()));

  int fromMemory = 0, appended = 0;
  const std::vector<uint32_t> dirty = t.cache.DirtyOffsets();
  for (uint32_t offset : dirty) {
    SCOPED_TRACE(offset);
    std::vector<uint8_t> image(kIndexPageSize);
    bool isNew = false;
    if (t.cache.ScopeDiskImage(offset, image.data(), isNew)) {
      ++fromMemory;
      ASSERT_EQ(before.count(offset), 1u);
      EXPECT_EQ(image, before.at(offset));
    }
    if (isNew) {
      ++appended;
      EXPECT_EQ(before.count(offset), 0u);
    }
  }
  // Every page was clean when the scope began.
  EXPECT_EQ(static_cast<size_t>(fromMemory + appended), dirty.size());
  EXPECT_GT(appended, 0);
  t.cache.RollBackScope();
}

// Bringing the cache back within its budget: clean pages leave before dirty
// ones, leaves before internal pages, the least recently used first, never
// the front, whatever index they belong to; the dirty victims go in one batch
// of offset-ordered runs. A failed write keeps the dirty victims cached; the
// clean ones leave.
TEST(PageCacheBounds, RestoreChoosesCleanFirstAndWritesOneBatch) {
  MemoryPageStore store;
  PageCache cache(store);
  cache.SetBound(10);
  const PageFormat format{9, false, false};
  struct Made { int slot; uint32_t page; bool leaf, dirty; };
  // Appended from the least recently used to the front.
  const Made made[] = {{1, 1, true, true},   {1, 10, false, false}, {2, 11, false, true},
                       {1, 12, true, false}, {2, 5, true, true},    {1, 13, true, false},
                       {2, 6, true, true},   {2, 14, false, true},  {1, 15, true, false}};
  for (const Made& m : made) {
    TPage* p = cache.AppendPage(m.slot, m.page * kIndexPageSize, format);
    p->SetPageType(m.leaf ? kLeafPage : kInternalPage);
    if (!m.dirty) p->MarkClean();
  }
  auto cached = [&cache](int slot) {
    std::vector<uint32_t> pages;
    for (uint32_t page = 1; page <= 15; ++page)
      if (cache.Find(slot, page * kIndexPageSize)) pages.push_back(page);
    return pages;
  };
  cache.SetBound(3);  // six must go: 12, 13 and 10 clean, then 1, 5 and 6
  store.failWrite = 2;  // page 1 is written, the run of pages 5 and 6 fails
  EXPECT_THROW(cache.RestoreBounds(), IndexError);
  EXPECT_EQ(cached(1), (std::vector<uint32_t>{1, 15}));
  EXPECT_EQ(cached(2), (std::vector<uint32_t>{5, 6, 11, 14}));
  EXPECT_FALSE(cache.Find(1, 1 * kIndexPageSize)->Dirty());
  EXPECT_TRUE(cache.Find(2, 5 * kIndexPageSize)->Dirty());

  store.writeSizes.clear();
  cache.RestoreBounds();  // page 1 now leaves clean; 5 and 6 in one write
  EXPECT_EQ(cached(1), (std::vector<uint32_t>{15}));
  EXPECT_EQ(cached(2), (std::vector<uint32_t>{11, 14}));
  EXPECT_EQ(store.writeSizes, (std::vector<size_t>{2 * kIndexPageSize}));
  EXPECT_EQ(store.pages.count(5 * kIndexPageSize) + store.pages.count(6 * kIndexPageSize), 2u);
}

// With a byte budget, pages smaller than an image count by their bytes: the
// half-full leaves that ascending inserts leave behind, and a walk over them,
// keep more pages than the bound, within the budget. Pages that decode larger
// than an image (long shared prefixes) are kept by the bound alone, never
// fewer.
TEST(PageCacheBounds, ByteBudgetFitsMoreSmallPagesAndNeverFewerThanTheBound) {
  struct Case {
    const char* name;
    uint16_t keyLength;
    bool compressed;
    bool moreThanBound;
  };
  const Case cases[] = {{"half-full leaves of short keys", 9, false, true},
                        {"compressed leaves of long shared prefixes", 60, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryPageStore store;
    PageCache cache(store);
    IndexDescriptor d;
    d.keyLength = c.keyLength;
    d.leafCompression = c.compressed ? 1 : 0;
    uint32_t endOffset = 4096;
    IndexTree tree(cache, 1, d, endOffset);
    constexpr int kBound = 8;
    cache.SetBound(kBound);
    cache.SetByteBudget(kBound * kIndexPageSize);
    auto expectWithinBudget = [&] {
      if (c.moreThanBound) {
        EXPECT_GT(cache.CachedPages(), kBound + kBound / 2);
        EXPECT_LE(cache.ChargedBytes(), static_cast<size_t>(kBound + 1) * kIndexPageSize);
      } else {
        EXPECT_EQ(cache.CachedPages(), kBound);
      }
    };
    for (int32_t v = 1; v <= 6000; ++v) {  // ascending: every leaf split in half
      Key key(c.keyLength, 'k');
      const auto b = Int32ToKey(v);
      std::copy(b.begin(), b.end(), key.end() - 4);
      cache.BeginScope();
      tree.InsertKey(key.data(), static_cast<uint32_t>(v));
      cache.CommitScope();
    }
    expectWithinBudget();
    cache.FlushPages();
    cache.ClearPageCache();
    TreeView view;
    ASSERT_EQ(TreeChecker(tree).Check(view), "");  // reads every page
    ASSERT_GT(view.pages.size(), 2u * kBound);
    expectWithinBudget();
  }
}

// Pages read lately stay, clean as they are, while the least recently used
// dirty pages are written to make room: a key check reads the leaves of
// every index that the change right after it needs again.
TEST(PageCacheBounds, RecentlyReadCleanPagesOutstayOlderDirtyOnes) {
  MemoryPageStore store;
  PageCache cache(store);
  const PageFormat format{9, false, false};
  auto slotOf = [](uint32_t page) { return 1 + static_cast<int>(page % 2); };
  for (uint32_t page = 1; page <= 12; ++page)
    cache.AppendPage(slotOf(page), page * kIndexPageSize, format)->SetPageType(kLeafPage);
  cache.FlushPages();
  cache.ClearPageCache();
  cache.SetBound(8);
  const uint32_t end = 13 * kIndexPageSize;
  for (uint32_t page = 1; page <= 8; ++page)
    cache.GetPage(slotOf(page), page * kIndexPageSize, format, end)->MarkDirty();
  const int writes = store.writes;
  for (uint32_t page = 9; page <= 11; ++page) cache.GetPage(slotOf(page), page * kIndexPageSize, format, end);
  for (uint32_t page = 9; page <= 11; ++page) EXPECT_NE(cache.Find(slotOf(page), page * kIndexPageSize), nullptr) << page;
  for (uint32_t page = 1; page <= 3; ++page) EXPECT_EQ(cache.Find(slotOf(page), page * kIndexPageSize), nullptr) << page;
  EXPECT_EQ(store.writes - writes, 3);
  EXPECT_EQ(cache.CachedPages(), 8);
}

// A flush writes the image its journal compared (PendingImage), not a second
// encoding; a page fetched again after that, and changed, is written as it
// is then.
TEST(PageCacheFlush, WritesTheComparedImageUnlessThePageWasFetchedSince) {
  MemoryPageStore store;
  PageCache cache(store);
  const PageFormat format{9, false, false};
  const uint32_t at = kIndexPageSize, end = 2 * kIndexPageSize;
  auto insert = [](TPage& page, int32_t v) {
    page.SetCursor(page.Count());
    page.InsertEntryAfterCursor(K9(v).data(), static_cast<uint32_t>(v), 0);
    page.MarkDirty();
  };
  TPage* page = cache.AppendPage(1, at, format);
  page->SetPageType(kLeafPage);
  insert(*page, 1);
  const uint8_t* kept = cache.PendingImage(at);
  ASSERT_NE(kept, nullptr);
  const std::vector<uint8_t> compared(kept, kept + kIndexPageSize);
  cache.FlushPages();
  EXPECT_EQ(store.pages[at], compared);
  EXPECT_EQ(cache.PendingImage(at), nullptr);  // clean: nothing to write

  insert(*cache.GetPage(1, at, format, end), 2);
  ASSERT_NE(cache.PendingImage(at), nullptr);
  insert(*cache.GetPage(1, at, format, end), 3);
  cache.FlushPages();
  std::vector<uint8_t> now(kIndexPageSize);
  ASSERT_TRUE(cache.Find(1, at)->EncodeImage(now.data()));
  EXPECT_EQ(store.pages[at], now);
  EXPECT_EQ(cache.Find(1, at)->Count(), 3);
}

// The map the cache finds its pages by: after any mix of inserts and erases
// (many keys sharing a home, the table growing), every key present is found
// with its value and every key erased is gone.
TEST(PageMap, FindsEveryKeyThroughCollidingInsertsAndErases) {
  PageMap<int> map;
  std::map<uint32_t, int*> model;
  std::vector<int> values(4096);
  std::mt19937 random(7);
  for (int step = 0; step < 20000; ++step) {
    const uint32_t key = PageMap<int>::KeyOf(static_cast<int>(random() % 33), (1 + random() % 600) * 4096u);
    if (model.count(key) != 0 && random() % 2 == 0) {
      map.Erase(key);
      model.erase(key);
    } else if (model.count(key) == 0) {
      int* value = &values[static_cast<size_t>(step) % values.size()];
      map.Insert(key, value);
      model[key] = value;
    }
    if (step % 997 == 0 || step == 19999) {
      ASSERT_EQ(map.Size(), model.size());
      for (const auto& [k, v] : model) ASSERT_EQ(map.Find(k), v) << k;
    }
    ASSERT_EQ(map.Find(key), model.count(key) ? model[key] : nullptr);
  }
  map.Clear();
  for (const auto& [k, v] : model) EXPECT_EQ(map.Find(k), nullptr);
}

}  // namespace
