/*
 * Keeps the ownership tree, the mutual free-notification links and the loading bracket consistent
 * while components come and go. Joins and departures are announced down the owner's list through
 * Notification; destruction marks the subtree, tells linked partners, frees the children and then
 * unhooks the component from its owner and loader. Loops that call handlers copy or re-read their
 * list, because a handler may change it.
 */
#include "classlib/component.h"

#include <algorithm>

#include "classlib/db_consts.h"
#include "classlib/format.h"
#include "platform/exceptions.h"

namespace {

void Erase(std::vector<TComponent*>& list, TComponent* item) {
  list.erase(std::remove(list.begin(), list.end(), item), list.end());
}

}  // namespace

TComponent::TComponent(TComponent* AOwner) {
  if (AOwner == nullptr) return;
  // Joins the bracket before the owner's list, so csLoading is already set when the siblings hear
  // opInsert. Once Finish has begun, new components stay out of the bracket.
  if (AOwner->loader_ != nullptr && !AOwner->loader_->finishing_) AOwner->loader_->Add(this);
  AOwner->InsertComponent(this);
}

TComponent::~TComponent() {
  Destroying();
  while (!freeNotifies_.empty()) {
    TComponent* partner = freeNotifies_.back();
    freeNotifies_.pop_back();
    // Both halves of the link are gone before the partner is told, so its handler can drop the
    // link or free the partner without meeting a stale entry.
    Erase(partner->freeNotifies_, this);
    partner->Notification(this, TOperation::opRemove);
  }
  DestroyComponents();
  // The derived part is already destroyed, so a Notification reaching this object now runs the
  // TComponent version. owner_ is null here when the owner's DestroyComponents is doing the
  // freeing.
  if (owner_ != nullptr) owner_->RemoveComponent(this);
  if (loader_ != nullptr) loader_->Forget(this);
}

TComponent* TComponent::Components(int Index) const {
  if (Index < 0 || Index >= ComponentCount()) {
    throw Exception(Format(dbconsts::SListIndexError, {Index}));
  }
  return components_[static_cast<size_t>(Index)];
}

void TComponent::SetName(const std::string& NewName) { name_ = NewName; }

void TComponent::InsertComponent(TComponent* AComponent) {
  if (AComponent == nullptr || AComponent->owner_ == this) return;
  if (AComponent->owner_ != nullptr) AComponent->owner_->RemoveComponent(AComponent);
  components_.push_back(AComponent);
  AComponent->owner_ = this;
  Notification(AComponent, TOperation::opInsert);
}

void TComponent::RemoveComponent(TComponent* AComponent) {
  if (AComponent == nullptr || AComponent->owner_ != this) return;
  // Announced while AComponent is still listed, because Notification reaches only list members.
  Notification(AComponent, TOperation::opRemove);
  Erase(components_, AComponent);
  AComponent->owner_ = nullptr;
}

void TComponent::DestroyComponents() {
  while (!components_.empty()) {
    TComponent* last = components_.back();
    components_.pop_back();
    // Clearing the owner keeps the child's destructor from calling RemoveComponent and announcing
    // the removal twice. With children A, B and C, C is popped first, A and B hear of it, C is
    // freed, then B follows.
    last->owner_ = nullptr;
    Notification(last, TOperation::opRemove);
    delete last;
  }
}

void TComponent::Destroying() {
  // Lets a derived destructor and ~TComponent both call this; the second call does nothing.
  if (state_.Contains(csDestroying)) return;
  state_.Include(csDestroying);
  for (TComponent* c : components_) c->Destroying();
}

void TComponent::FreeNotification(TComponent* AComponent) {
  if (AComponent == nullptr || AComponent == this) return;
  if (std::find(freeNotifies_.begin(), freeNotifies_.end(), AComponent) != freeNotifies_.end()) return;
  freeNotifies_.push_back(AComponent);
  AComponent->freeNotifies_.push_back(this);
}

void TComponent::RemoveFreeNotification(TComponent* AComponent) {
  if (AComponent == nullptr) return;
  Erase(freeNotifies_, AComponent);
  Erase(AComponent->freeNotifies_, this);
}

void TComponent::Notification(TComponent* AComponent, TOperation Operation) {
  // Copy: a handler may free or move components of the list.
  const std::vector<TComponent*> components = components_;
  for (TComponent* c : components) {
    // Compares addresses only, so a component freed by an earlier handler is skipped without being
    // touched. Components added during the loop are not told.
    if (std::find(components_.begin(), components_.end(), c) != components_.end()) {
      c->Notification(AComponent, Operation);
    }
  }
}

void TComponent::Loaded() { state_.Exclude(csLoading); }

// --- Loading bracket ---------------------------------------------------------

TComponentLoader::TComponentLoader(TComponent* Root) {
  // A root that already belongs to a bracket stays there, and this one remains empty.
  if (Root != nullptr && Root->loader_ == nullptr) Add(Root);
}

TComponentLoader::~TComponentLoader() { Release(); }

void TComponentLoader::Add(TComponent* component) {
  component->loader_ = this;
  component->state_.Include(csLoading);
  loading_.push_back(component);
}

void TComponentLoader::Forget(TComponent* component) { Erase(loading_, component); }

void TComponentLoader::Release() {
  for (TComponent* c : loading_) {
    c->loader_ = nullptr;
    c->state_.Exclude(csLoading);
  }
  loading_.clear();
}

void TComponentLoader::Finish() {
  // Components created from here on (by a Loaded) are not part of the bracket.
  finishing_ = true;
  while (!loading_.empty()) {
    TComponent* next = loading_.front();
    // Leaves the list before Loaded runs, so after an exception Release handles just the
    // components behind it; this one's flag is cleared separately.
    loading_.erase(loading_.begin());
    next->loader_ = nullptr;
    try {
      next->Loaded();
    } catch (...) {
      next->state_.Exclude(csLoading);
      Release();
      throw;
    }
    // Covers an override of Loaded that does not call the base.
    next->state_.Exclude(csLoading);
  }
}

// --- State scope -------------------------------------------------------------

TComponentStateScope::TComponentStateScope(TComponent* component, TComponentStateFlag flag)
    : component_(component), flag_(flag) {
  if (component_ == nullptr) return;
  // Remembered so that a nested scope on the same flag leaves it set for the outer one.
  wasSet_ = component_->state_.Contains(flag_);
  component_->state_.Include(flag_);
}

TComponentStateScope::~TComponentStateScope() {
  if (component_ != nullptr && !wasSet_) component_->state_.Exclude(flag_);
}
