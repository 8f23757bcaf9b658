// TStringList: an ordered list of text lines with a change event. Text joins
// the lines, each followed by CR LF; setting Text splits at CR LF, LF or CR.
// An update bracket (BeginUpdate/EndUpdate, nestable) holds the change event
// back and fires it once at the last EndUpdate when anything changed.
#pragma once

#include <string>
#include <vector>

#include "classlib/events.h"
#include "classlib/persistent.h"

class TStringList : public TPersistent {
 public:
  int Count() const { return static_cast<int>(lines_.size()); }
  // Requires: 0 <= Index < Count() (else "List index out of bounds").
  const std::string& Strings(int Index) const;
  void SetStrings(int Index, const std::string& S);
  const std::vector<std::string>& Lines() const { return lines_; }

  // Appends S; answers its index.
  int Add(const std::string& S);
  void Clear();

  std::string Text() const;
  void SetText(const std::string& Value);

  // From another string list: its lines; from another object: that
  // object's AssignTo (a memo field gives its lines).
  void Assign(TPersistent* Source) override;

  void BeginUpdate();
  void EndUpdate();

  // Fired after every change outside an update bracket (Sender: the list).
  TNotifyEvent OnChange;

 private:
  void Changed();

  std::vector<std::string> lines_;
  int updateCount_ = 0;
  bool changedInUpdate_ = false;
};

// BeginUpdate for the life of the scope.
class TStringListUpdate {
 public:
  explicit TStringListUpdate(TStringList& list) : list_(list) { list_.BeginUpdate(); }
  ~TStringListUpdate() { list_.EndUpdate(); }
  TStringListUpdate(const TStringListUpdate&) = delete;
  TStringListUpdate& operator=(const TStringListUpdate&) = delete;

 private:
  TStringList& list_;
};
