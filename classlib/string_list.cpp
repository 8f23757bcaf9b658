/*
 * Keeps the lines in a vector and reports changes through Changed, which fires OnChange at once
 * or, inside an update bracket, sets a flag for the last EndUpdate. Clear, SetText and Assign from
 * another list stay silent when the lines would not differ, while SetStrings and Add report even
 * an equal value.
 */
#include "classlib/string_list.h"

#include "classlib/db_consts.h"
#include "classlib/format.h"
#include "platform/exceptions.h"

const std::string& TStringList::Strings(int Index) const {
  if (Index < 0 || Index >= Count()) throw Exception(Format(dbconsts::SListIndexError, {Index}));
  return lines_[static_cast<size_t>(Index)];
}

void TStringList::SetStrings(int Index, const std::string& S) {
  if (Index < 0 || Index >= Count()) throw Exception(Format(dbconsts::SListIndexError, {Index}));
  lines_[static_cast<size_t>(Index)] = S;
  Changed();
}

int TStringList::Add(const std::string& S) {
  lines_.push_back(S);
  Changed();
  return Count() - 1;
}

void TStringList::Clear() {
  if (lines_.empty()) return;
  lines_.clear();
  Changed();
}

std::string TStringList::Text() const {
  std::string text;
  for (const std::string& line : lines_) {
    text += line;
    text += "\r\n";
  }
  return text;
}

void TStringList::SetText(const std::string& Value) {
  std::vector<std::string> lines;
  size_t start = 0;
  size_t i = 0;
  while (i < Value.size()) {
    const char c = Value[i];
    if (c != '\r' && c != '\n') {
      ++i;
      continue;
    }
    lines.push_back(Value.substr(start, i - start));
    // CR LF is one break, so "a\r\nb" gives two lines, while "a\n\nb" gives three with an empty
    // one in the middle.
    i += (c == '\r' && i + 1 < Value.size() && Value[i + 1] == '\n') ? 2 : 1;
    start = i;
  }
  // A break at the very end adds no empty line, which lets the result of Text() split back without
  // an extra line.
  if (start < Value.size()) lines.push_back(Value.substr(start));
  if (lines == lines_) return;
  lines_ = std::move(lines);
  Changed();
}

void TStringList::Assign(TPersistent* Source) {
  if (auto* other = dynamic_cast<TStringList*>(Source)) {
    if (other == this || other->lines_ == lines_) return;
    lines_ = other->lines_;
    Changed();
    return;
  }
  TPersistent::Assign(Source);
}

void TStringList::BeginUpdate() { ++updateCount_; }

void TStringList::EndUpdate() {
  // An EndUpdate without a matching BeginUpdate is ignored, so the count never drops below 0.
  if (updateCount_ == 0) return;
  if (--updateCount_ > 0 || !changedInUpdate_) return;
  // The flag is cleared before the handler runs; otherwise an empty update bracket inside the
  // handler would fire the event again.
  changedInUpdate_ = false;
  if (OnChange) OnChange(this);
}

void TStringList::Changed() {
  if (updateCount_ > 0) {
    changedInUpdate_ = true;
    return;
  }
  if (OnChange) OnChange(this);
}
