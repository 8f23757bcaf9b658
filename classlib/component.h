// TComponent: an object with a name and an owner. The owner frees what it
// owns when it goes; components hear (Notification) when a component joins or
// leaves their owner, and when a component they asked about is freed.
//
// Ownership:
//   - A component owns the components of its list (Components); freeing it
//     frees them, last first, after telling its free-notification partners.
//   - A component created with an owner joins the owner's list at once and
//     leaves it when it is freed or inserted into another owner.
// Invariants:
//   1. Every component in Components(i) has Owner() == this, and is there once.
//   2. FreeNotification links are mutual and vanish when either side goes.
//   3. csDestroying, once set, stays until the object is gone.
//
// Notifications reach a component while the other one may be half built (an
// insert is announced from TComponent's constructor) or half destroyed (a
// remove is announced from TComponent's destructor): handlers compare its
// address only, they do not use it.
//
// C++ runs a derived destructor before TComponent's. A class whose owned
// components still need it while they go (or that must hear their removal)
// starts its destructor with Destroying(); DestroyComponents();.
#pragma once

#include <string>
#include <vector>

#include "classlib/persistent.h"
#include "classlib/set.h"

enum TComponentStateFlag {
  csLoading,     // inside a loading bracket, before Loaded
  csDesigning,   // kept for the components that test it; never set here
  csWriting,     // its binary properties are being written
  csDestroying,  // being freed
};
using TComponentState = TSet<TComponentStateFlag>;

enum class TOperation { opInsert, opRemove };

class TComponentLoader;

class TComponent : public TPersistent {
 public:
  // Joins AOwner's list (AOwner may be nullptr). Inside a loading bracket of
  // an owner, the component is loading too (see TComponentLoader).
  explicit TComponent(TComponent* AOwner);
  ~TComponent() override;

  TComponent* Owner() const { return owner_; }
  int ComponentCount() const { return static_cast<int>(components_.size()); }
  // Requires: 0 <= Index < ComponentCount(); else Exception "List index out
  // of bounds".
  TComponent* Components(int Index) const;

  const std::string& Name() const { return name_; }
  virtual void SetName(const std::string& NewName);

  TComponentState ComponentState() const { return state_; }

  // Takes AComponent from its present owner into this one's list; its
  // siblings (and it) hear opInsert.
  void InsertComponent(TComponent* AComponent);
  // Removes AComponent from the list without freeing it; the owner, its
  // components and AComponent hear opRemove first.
  void RemoveComponent(TComponent* AComponent);
  // Frees every owned component, last first.
  void DestroyComponents();
  // Marks this component and everything it owns as being freed. A class
  // whose destructor does more than free memory calls it first, so that the
  // handlers it triggers can tell.
  void Destroying();

  // AComponent will hear opRemove when this component is freed, and the other
  // way round; for references across owners.
  void FreeNotification(TComponent* AComponent);
  void RemoveFreeNotification(TComponent* AComponent);

 protected:
  // AComponent joins or leaves the owner of this component (or this one), or
  // a free-notification partner is being freed. The base hands the news to
  // every owned component.
  virtual void Notification(TComponent* AComponent, TOperation Operation);
  // The end of the loading bracket: properties are all set. The base clears
  // csLoading; an override calls it first.
  virtual void Loaded();

 private:
  friend class TComponentLoader;
  friend class TComponentStateScope;

  TComponent* owner_ = nullptr;             // not owned
  std::vector<TComponent*> components_;     // owned
  std::vector<TComponent*> freeNotifies_;   // not owned (mutual links)
  std::string name_;
  TComponentState state_;
  TComponentLoader* loader_ = nullptr;      // the bracket loading it, not owned
};

// The loading bracket: stands in for reading a form's data. While it lives,
// every component created with a loading owner (the root first) is loading
// (csLoading) and is listed in creation order; Finish calls Loaded on each,
// in that order (how a streamed Active or Connected takes effect once all
// properties are set).
//
//   TComponentLoader load(dataModule);
//   auto* db = new TVarnelDatabase(dataModule); db->SetConnected(true);  // only remembered
//   load.Finish();                                                        // db->Loaded() connects
class TComponentLoader {
 public:
  // Requires: Root is not already loading.
  explicit TComponentLoader(TComponent* Root);
  // Without Finish (an error while building), the components stop loading
  // without Loaded.
  ~TComponentLoader();
  TComponentLoader(const TComponentLoader&) = delete;
  TComponentLoader& operator=(const TComponentLoader&) = delete;

  // Loaded of every listed component still alive, in creation order. The
  // first exception passes on; the components after it stop loading
  // without Loaded.
  void Finish();

 private:
  friend class TComponent;
  void Add(TComponent* component);
  void Forget(TComponent* component);
  void Release();

  std::vector<TComponent*> loading_;  // not owned; freed components are removed
  bool finishing_ = false;
};

// Sets one state flag of a component for the life of the scope (nullptr: no-op).
class TComponentStateScope {
 public:
  TComponentStateScope(TComponent* component, TComponentStateFlag flag);
  ~TComponentStateScope();
  TComponentStateScope(const TComponentStateScope&) = delete;
  TComponentStateScope& operator=(const TComponentStateScope&) = delete;

 private:
  TComponent* component_;
  TComponentStateFlag flag_;
  bool wasSet_ = false;
};
