/*
 * Checks ownership and notification between components, the loading bracket, the application's
 * exception handler and the storing of binary properties. Most component tests build small trees
 * of probes that write to one shared log, clear it once the tree stands, and compare the exact
 * order of entries after a delete, a Finish or an abandoned bracket. The log has to outlive the
 * probes, since their destructors still write to it. The later tests use plain components, a
 * string list and a holder with a single binary property.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "classlib/application.h"
#include "classlib/component.h"
#include "classlib/memory_stream.h"
#include "classlib/string_list.h"
#include "dataset_fixture.h"
#include "platform/exceptions.h"

namespace {

// A component that writes what happens to it into a shared log.
class TProbe : public TComponent {
 public:
  // While the base constructor runs, the object is not yet a TProbe and log_ is not bound. An
  // insert told from there cannot reach this class's Notification for the new object, but its
  // owner and siblings do hear it.
  TProbe(TComponent* owner, std::string name, std::vector<std::string>& log) : TComponent(owner), log_(log) {
    SetName(name);
  }
  ~TProbe() override {
    // Owned components go while this object is whole, then it.
    Destroying();
    // Has to run here and not be left to the base destructor: by then the object is a plain
    // TComponent, its Notification override is out of reach, and "hears remove" would be missing
    // for an owner that is being freed.
    DestroyComponents();
    log_.push_back("free " + Name());
  }

  bool FailLoaded = false;

 protected:
  void Notification(TComponent* c, TOperation op) override {
    TComponent::Notification(c, op);
    // A component may be told about itself; the log keeps just what it hears about others.
    if (c == this) return;
    log_.push_back(Name() + (op == TOperation::opInsert ? " hears insert" : " hears remove"));
  }
  void Loaded() override {
    TComponent::Loaded();
    log_.push_back("loaded " + Name());
    // Raised after the log entry, so a failing probe still shows up as loaded.
    if (FailLoaded) throw Exception("cannot load " + Name());
  }

 private:
  std::vector<std::string>& log_;
};

TEST(Component, OwnerFreesWhatItOwnsLastFirst) {
  std::vector<std::string> log;
  auto* root = new TProbe(nullptr, "root", log);
  new TProbe(root, "a", log);
  auto* b = new TProbe(root, "b", log);
  new TProbe(b, "b1", log);
  ASSERT_EQ(root->ComponentCount(), 2);
  EXPECT_EQ(root->Components(1), b);
  EXPECT_EQ(b->Owner(), root);
  log.clear();
  delete root;
  // An owner takes a child off its list and tells the rest before it deletes it, so the remove
  // lines precede that child's free line. Here b leaves, then frees b1 and itself, and a follows
  // with just root left to hear it.
  EXPECT_EQ(log, (std::vector<std::string>{"a hears remove", "root hears remove", "b hears remove", "free b1",
                                           "free b", "root hears remove", "free a", "free root"}));
}

TEST(Component, SiblingsHearAComponentJoinAndLeaveTheirOwner) {
  std::vector<std::string> log;
  TProbe root(nullptr, "root", log);
  new TProbe(&root, "a", log);
  auto* b = new TProbe(&root, "b", log);
  // The first entry is for a, which has no sibling yet; the other two are for b.
  EXPECT_EQ(log, (std::vector<std::string>{"root hears insert", "a hears insert", "root hears insert"}));
  log.clear();
  delete b;
  // In a direct delete the probe's destructor body logs first and the removal is told afterwards,
  // the reverse of the order seen when the owner does the freeing.
  EXPECT_EQ(log, (std::vector<std::string>{"free b", "a hears remove", "root hears remove"}));
  EXPECT_EQ(root.ComponentCount(), 1);
}

TEST(Component, InsertComponentMovesAComponentToAnotherOwner) {
  std::vector<std::string> log;
  TProbe first(nullptr, "first", log);
  TProbe second(nullptr, "second", log);
  auto* c = new TProbe(&first, "c", log);
  second.InsertComponent(c);
  EXPECT_EQ(first.ComponentCount(), 0);
  EXPECT_EQ(c->Owner(), &second);
  EXPECT_THROW(first.Components(0), Exception);
}

TEST(Component, AFreeNotificationPartnerHearsTheOtherGoAndTheLinkDiesWithEitherSide) {
  std::vector<std::string> log;
  auto* watcher = new TProbe(nullptr, "watcher", log);
  auto* watched = new TProbe(nullptr, "watched", log);
  // Neither probe has an owner, so whatever one hears of the other comes through this link.
  watcher->FreeNotification(watched);
  delete watched;
  EXPECT_EQ(log, (std::vector<std::string>{"free watched", "watcher hears remove"}));
  log.clear();
  auto* other = new TProbe(nullptr, "other", log);
  other->FreeNotification(watcher);
  delete watcher;  // other hears it; then other's own going must not reach the freed watcher
  delete other;
  EXPECT_EQ(log, (std::vector<std::string>{"free watcher", "other hears remove", "free other"}));
}

TEST(Component, DestroyingMarksTheComponentAndWhatItOwns) {
  std::vector<std::string> log;
  TProbe root(nullptr, "root", log);
  auto* child = new TProbe(&root, "child", log);
  // Marks the tree but frees nothing, so both states can still be read. The probe's destructor
  // calls Destroying again at the end of the test, so a second call has to be harmless.
  root.Destroying();
  EXPECT_TRUE(root.ComponentState().Contains(csDestroying));
  EXPECT_TRUE(child->ComponentState().Contains(csDestroying));
}

TEST(ComponentLoader, LoadedRunsInCreationOrderAtTheEndOfTheBracket) {
  std::vector<std::string> log;
  TProbe root(nullptr, "module", log);
  // The root was made before the bracket opened, yet it takes part: it gets Loaded too, ahead of
  // the components made inside.
  TComponentLoader load(&root);
  auto* first = new TProbe(&root, "first", log);
  auto* nested = new TProbe(first, "nested", log);
  auto* second = new TProbe(&root, "second", log);
  EXPECT_TRUE(second->ComponentState().Contains(csLoading));
  EXPECT_TRUE(nested->ComponentState().Contains(csLoading));
  // Drops the insert notifications, which leaves the Loaded calls alone to be compared.
  log.clear();
  load.Finish();
  EXPECT_EQ(log, (std::vector<std::string>{"loaded module", "loaded first", "loaded nested", "loaded second"}));
  EXPECT_FALSE(second->ComponentState().Contains(csLoading));
  // Made after the bracket: not loading.
  auto* late = new TProbe(&root, "late", log);
  EXPECT_FALSE(late->ComponentState().Contains(csLoading));
}

TEST(ComponentLoader, AFailingLoadedPassesItsErrorAndTheRestStopLoadingWithoutLoaded) {
  std::vector<std::string> log;
  TProbe root(nullptr, "module", log);
  TComponentLoader load(&root);
  auto* bad = new TProbe(&root, "bad", log);
  bad->FailLoaded = true;
  auto* after = new TProbe(&root, "after", log);
  auto* freed = new TProbe(&root, "freed", log);
  delete freed;  // a component freed inside the bracket is forgotten
  log.clear();
  EXPECT_EQ(ErrorOf([&] { load.Finish(); }), "cannot load bad");
  // Finish stops calling Loaded at the probe that raised, so "after" has no entry, but its
  // csLoading flag is cleared all the same.
  EXPECT_EQ(log, (std::vector<std::string>{"loaded module", "loaded bad"}));
  EXPECT_FALSE(after->ComponentState().Contains(csLoading));
}

TEST(ComponentLoader, ABracketLeftWithoutFinishCallsNoLoaded) {
  std::vector<std::string> log;
  TProbe root(nullptr, "module", log);
  TProbe* child = nullptr;
  {
    // The inner block ends the loader while root and child still live, so their states can be
    // checked after its destructor.
    TComponentLoader load(&root);
    child = new TProbe(&root, "child", log);
    log.clear();
  }
  EXPECT_TRUE(log.empty());
  EXPECT_FALSE(child->ComponentState().Contains(csLoading));
  EXPECT_FALSE(root.ComponentState().Contains(csLoading));
}

TEST(Application, HandleExceptionGoesToTheInstalledHandlerWithTheSender) {
  TApplication app;
  TObject* seenSender = nullptr;
  std::string seenMessage;
  app.OnException = [&](TObject* sender, const std::exception& e) {
    seenSender = sender;
    seenMessage = e.what();
  };
  TComponent sender(nullptr);
  try {
    throw EDatabaseError("boom");
  } catch (...) {
    // The exception is not passed as an argument, so the call must be made inside a catch block,
    // where the current exception can still be reached.
    app.HandleException(&sender);
  }
  EXPECT_EQ(seenSender, &sender);
  EXPECT_EQ(seenMessage, "boom");
}

TEST(Application, AHandlerThatRaisesIsReportedWithoutLeavingHandleException) {
  TApplication app;
  app.OnException = [](TObject*, const std::exception&) { throw Exception("handler broke"); };
  testing::internal::CaptureStderr();
  try {
    throw Exception("first");
  } catch (...) {
    EXPECT_NO_THROW(app.HandleException(nullptr));
  }
  EXPECT_NE(testing::internal::GetCapturedStderr().find("handler broke"), std::string::npos);
}

TEST(Application, IsTheRootOwnerOfTheProcess) {
  auto* c = new TComponent(&Application());
  EXPECT_EQ(c->Owner(), &Application());
  // The application object is shared by the whole process; freeing c keeps the count at 0, which
  // also requires that no other test leaves a component there.
  delete c;
  EXPECT_EQ(Application().ComponentCount(), 0);
}

// --- Persistent ---------------------------------------------------------------------

TEST(Persistent, AnUnsupportedAssignRaisesCannotAssign) {
  TStringList lines;
  TMemoryStream stream;
  TComponent component(nullptr);
  EXPECT_EQ(ErrorOf([&] { lines.Assign(&component); }), "Cannot assign a TComponent to a TStringList");
  EXPECT_THROW(component.Assign(&lines), EConvertError);
  (void)stream;
}

// Keeps one binary property "Data": its bytes, written only when not empty
// and different from the ancestor's.
class TBlobHolder : public TComponent {
 public:
  TBlobHolder() : TComponent(nullptr) {}
  std::string Data;
  bool WritingSeen = false;

 protected:
  void DefineProperties(TFiler& Filer) override {
    const auto* ancestor = dynamic_cast<TBlobHolder*>(Filer.Ancestor);
    // With an ancestor of this class the two values are compared, so "abc" against "abc" is not
    // written, while an empty Data against "abc" would be. An ancestor that is null or of another
    // class makes the cast null, and then a non-empty value is enough.
    const bool hasData = ancestor ? ancestor->Data != Data : !Data.empty();
    Filer.DefineBinaryProperty(
        "Data",
        [this](TStream& s) {
          // The string gets its full length first, because ReadBuffer fills memory that must
          // already be there.
          Data.assign(static_cast<size_t>(s.Size()), '\0');
          s.ReadBuffer(Data.data(), static_cast<int32_t>(Data.size()));
        },
        [this](TStream& s) {
          WritingSeen = ComponentState().Contains(csWriting);
          s.WriteBuffer(Data.data(), static_cast<int32_t>(Data.size()));
        },
        hasData);
  }
};

TEST(Persistent, ABinaryPropertyIsWrittenWhenItHasDataAndReadBackByName) {
  TBlobHolder holder;
  EXPECT_TRUE(WriteBinaryProperties(holder).empty());
  holder.Data = "abc";
  const TBinaryProperties stored = WriteBinaryProperties(holder);
  ASSERT_EQ(stored.count("Data"), 1u);
  EXPECT_EQ(stored.at("Data"), (std::vector<uint8_t>{'a', 'b', 'c'}));
  EXPECT_TRUE(holder.WritingSeen);
  EXPECT_FALSE(holder.ComponentState().Contains(csWriting));

  TBlobHolder same;
  same.Data = "abc";
  EXPECT_TRUE(WriteBinaryProperties(holder, &same).empty());

  TBlobHolder copy;
  ReadBinaryProperties(copy, stored);
  EXPECT_EQ(copy.Data, "abc");
  // A stored name that the component does not define is passed over and leaves Data as it was.
  ReadBinaryProperties(copy, {{"Other", {1, 2}}});
  EXPECT_EQ(copy.Data, "abc");
}

}  // namespace
