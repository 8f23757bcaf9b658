// The sample entries of the first run, as data: two journal entries, one
// activity, twelve photographs and nine links, in the order they are loaded.
// Numbers lie below 1000 (the keeper's own start at 1000). A memo is a list
// of lines; an empty line is a line of its own.
#pragma once

#include <string>
#include <vector>

struct SampleJournalEntry {
  int Number;
  const char* Name;
  const char* Category;
  std::vector<std::string> Details;
};

struct SampleActivity {
  int Number;
  const char* Name;
  const char* Category;
  int DueAfterDays;
  std::vector<std::string> Details;
};

struct SamplePhoto {
  int Number;
  const char* Name;
  const char* PictureFile;
};

struct SampleLink {
  int Number;
  const char* Name;
  const char* Category;
  const char* Url;
  std::vector<std::string> Details;
  const char* PictureFile;
};

const std::vector<SampleJournalEntry>& SampleJournalEntries();
const std::vector<SampleActivity>& SampleActivities();
const std::vector<SamplePhoto>& SamplePhotos();
const std::vector<SampleLink>& SampleLinks();
// The one line of details every sample photograph carries.
const std::string& SamplePhotoDetails();
// Every sample photograph's date: 20 November 1999.
inline constexpr int kSamplePhotoYear = 1999;
inline constexpr int kSamplePhotoMonth = 11;
inline constexpr int kSamplePhotoDay = 20;
