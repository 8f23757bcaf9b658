/*
 * Supplies the sample entries as constant tables that LoadSampleData walks from front to back. The
 * vectors and the photograph text are function-local statics: built on the first call, then handed
 * out by reference and valid until the program ends. The values go into the columns of the table
 * schema, so names and addresses must fit 250 characters and categories 40. Numbers must stay
 * below the keeper's first number, or DeleteSampleData would leave the row behind.
 */
#include "app/samples/sample_rows.h"

namespace {

// A character array, so the texts below wrap it in std::string before joining: two plain literals
// or arrays cannot be added with +.
constexpr char kMakerSite[] = "https://www.example.com/zelvo/";
// Used in two ways: joined into texts as a std::string, and directly as the address of the last
// link, where a const char* is needed and the array's static lifetime keeps the pointer valid.
constexpr char kSupplierSite[] = "https://fenwater.example.org/";

}  // namespace

// Neighbouring literals merge before the + is applied, so the details of both entries are a single
// memo line, however many source lines they take.
const std::vector<SampleJournalEntry>& SampleJournalEntries() {
  static const std::vector<SampleJournalEntry> rows = {
      {1, "Purchased Zelvo Condo from Fenwater Aquatics", "Purchases",
       {"Bought the Zelvo Condo at the autumn craft fair from Fenwater Aquatics, who also sell it on "
        "their web site: " + std::string(kSupplierSite)}},
      {2, "Installed Zelvo Care & Maintenance Software", "Various / Other",
       {"Downloaded this program from the maker's web site, where its updates are posted as well: " +
        std::string(kMakerSite)}},
  };
  return rows;
}

// A comma between the strings starts a new memo line, while literals without one run together. The
// details here are thus three lines: a paragraph, an empty line and a second paragraph. The 7 is
// DueAfterDays, so a load on 3 March makes the activity due on 10 March.
const std::vector<SampleActivity>& SampleActivities() {
  static const std::vector<SampleActivity> rows = {
      {1, "Change water in Aquarium", "Tank Maintenance", 7,
       {"In a tank without a filter, change half of the water every two or three days, using tap "
        "water left to stand overnight.",
        "",
        "In a tank with a filter, change a quarter of the water once a week and rinse the filter "
        "sponge in the old tank water."}},
  };
  return rows;
}

// Numbers may have gaps and are independent of the number in the title: row 9 is titled Sample 6
// and shows pas6.bmp. File names are relative to the pics folder, and the file must be there when
// the row is loaded.
const std::vector<SamplePhoto>& SamplePhotos() {
  static const std::vector<SamplePhoto> rows = {
      {1, "Lavender Zelvo Sample 1", "lav1.bmp"},
      {4, "Pastel Blue Zelvo Sample 1", "pas1.bmp"},
      {5, "Pastel Blue Zelvo Sample 2", "pas2.bmp"},
      {9, "Pastel Blue Zelvo Sample 6", "pas6.bmp"},
      {12, "Pastel Green Zelvo Sample 1", "pag1.bmp"},
      {13, "Pink Zelvo Sample 1", "pink1.bmp"},
      {16, "Purple Zelvo Sample 1", "purple1.bmp"},
      {17, "Red Zelvo Sample 1", "red1.bmp"},
      {18, "Royal Zelvo Sample 1", "royal1.bmp"},
      {20, "Steel Zelvo Sample 1", "steel1.bmp"},
      {24, "Teal Zelvo Sample 3", "teal3.bmp"},
      {25, "Teal Zelvo Sample 4", "teal4.bmp"},
  };
  return rows;
}

// One string serves all the photographs; LoadSampleData wraps it in a one-element list for the
// memo of each row.
const std::string& SamplePhotoDetails() {
  static const std::string text =
      "These photographs were kindly lent by Fenwater Aquatics, who raise healthy Zelvos: " +
      std::string(kSupplierSite) + "gallery.html";
  return text;
}

// The values follow the member order of SampleLink, with the picture file last, after the details.
// Addresses are written out in full because Url is a plain pointer, which could not keep a string
// joined at run time alive. Two rows may name the same picture, as 7 and 8 do with webcom.bmp; the
// file is then read once for each row and stored in both.
const std::vector<SampleLink>& SampleLinks() {
  static const std::vector<SampleLink> rows = {
      {1, "Software Technical Support", "Various / Other", "https://www.example.com/zelvo/support.html",
       {"Questions about this program or trouble running it? Press Browse to reach the technical "
        "support page, where the maker answers keepers quickly."},
       "support.bmp"},
      {2, "Software User Guide", "Various / Other", "https://www.example.com/zelvo/userguide.html",
       {"Press Browse to read the user guide on the maker's web site: every window, entry and "
        "listing of the journal explained in turn."},
       "userguid.bmp"},
      {3, "Provide Feedback on this Software", "Various / Other", "https://www.example.com/zelvo/feedback.html",
       {"Tell the maker what you like and what you miss in this program: press Browse to open the "
        "feedback page and write a few lines."},
       "feedback.bmp"},
      {4, "Download Other Interesting Software", "Various / Other", "https://www.example.com/zelvo/products.html",
       {"Press Browse to see the maker's catalogue of other programs for hobbyists, with a free "
        "trial of each one to download and try."},
       "products.bmp"},
      {5, "Zelvo Books -- Recommendations", "Research", "https://www.example.com/zelvo/links.html#books",
       {"Press Browse for the maker's list of recommended books on keeping Zelvos, from the first "
        "tank to breeding them."},
       "zelvobks.bmp"},
      {6, "Zelvo Resources -- Top Zelvo Sites on the Internet", "Various / Other",
       "https://www.example.com/zelvo/links.html#sites",
       {"Press Browse for the maker's list of the best web sites about Zelvos and their care."},
       "zelvolnk.bmp"},
      {7, "Start your own Internet Business! (Link 1 of 2)", "Various / Other",
       "https://webbusiness.example.org/guide/getting-started.html",
       {"Ever thought of selling fish food, plants or your own photographs on the web? This outside "
        "site explains how a small web business is set up, from choosing its name and a host to "
        "taking the first orders.",
        "",
        "Press Browse to read its guide to starting out, with a checklist for each step; the second "
        "link of this pair leads to the site's home page, with its tools, forums and newsletters."},
       "webcom.bmp"},
      {8, "Start your own Internet Business! (Link 2 of 2)", "Various / Other", "https://webbusiness.example.org/",
       {"Press Browse to visit the home page of the small web business site above."},
       "webcom.bmp"},
      {9, "Tank Setup and Maintenance", "Tank Maintenance", kSupplierSite,
       {"Fenwater Aquatics explains how to set up a new tank and keep it clean week after week. "
        "Press Browse to visit the supplier's home page."},
       "fenaqu.bmp"},
  };
  return rows;
}
