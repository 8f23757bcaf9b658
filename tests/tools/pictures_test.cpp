// The picture generator: exactly the journal's files, each decoding to its
// size, the same bytes on every run, and the glyphs compiled in.
#include <QDir>
#include <QImage>
#include <QProcess>

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "support/temp_dir.h"
#include "ui/picture/picture_file.h"

using testing_support::TempDir;

namespace {

struct Expected {
  const char* name;
  int width, height;
};

// The two JPEGs are the only entries not ending in ".bmp", and the format test picks its checks by
// that ending. The table has 22 entries, a number repeated in TwoGeneratorRunsWriteTheSameBytes,
// so both change together.
const Expected kPics[] = {
    {"zelvotitle2.jpg", 255, 295}, {"zelvopic1.jpg", 255, 229},
    {"lav1.bmp", 240, 200},        {"pas1.bmp", 240, 200},
    {"pas2.bmp", 240, 200},        {"pas6.bmp", 240, 200},
    {"pag1.bmp", 240, 200},        {"pink1.bmp", 240, 200},
    {"purple1.bmp", 240, 200},     {"red1.bmp", 240, 200},
    {"royal1.bmp", 240, 200},      {"steel1.bmp", 240, 200},
    {"teal3.bmp", 240, 200},       {"teal4.bmp", 240, 200},
    {"support.bmp", 128, 112},     {"userguid.bmp", 128, 112},
    {"feedback.bmp", 128, 112},    {"products.bmp", 128, 112},
    {"zelvobks.bmp", 128, 112},    {"zelvolnk.bmp", 128, 112},
    {"webcom.bmp", 128, 112},      {"fenaqu.bmp", 128, 112},
};

const char* const kGlyphs[] = {"notebook", "calendar", "camera",    "globe", "palette",
                               "food_tin", "fish_face", "cross", "book"};

// Returns a set, so the order of the directory listing has no effect on comparisons. Subfolders
// are left out.
std::set<std::string> FilesIn(const QString& folder) {
  std::set<std::string> names;
  for (const QString& name : QDir(folder).entryList(QDir::Files)) names.insert(name.toStdString());
  return names;
}

// The two output paths lie below the temporary directory and are not created here. A generator
// that fails to start or runs longer than 120 seconds gives false. The exit status is tested
// before the exit code because the code means nothing after a crash.
bool Generate(const TempDir& into) {
  QProcess generator;
  generator.start(QStringLiteral(ZELVO_PICTURE_GENERATOR),
                  {QString::fromStdString(into.Path("pics")), QString::fromStdString(into.Path("glyphs"))});
  return generator.waitForFinished(120000) && generator.exitStatus() == QProcess::NormalExit &&
         generator.exitCode() == 0;
}

}  // namespace

TEST(Pictures, ThePicsFolderHoldsExactlyTheJournalsFilesEachDecodingToItsSize) {
  const QString pics = QStringLiteral(ZELVO_PICS_DIR);
  std::set<std::string> expected;
  for (const Expected& e : kPics) {
    expected.insert(e.name);
    const QImage image = LoadPictureFile(pics + "/" + e.name);
    EXPECT_EQ(image.size(), QSize(e.width, e.height)) << e.name;
  }
  // Equality works both ways: a stray file in the folder fails the test just as a missing one
  // does.
  EXPECT_EQ(FilesIn(pics), expected);
}

TEST(Pictures, BitmapsAreTwentyFourBitAndJpegsAreJfif) {
  const QString pics = QStringLiteral(ZELVO_PICS_DIR);
  for (const Expected& e : kPics) {
    const QByteArray bytes = ReadPictureFile(pics + "/" + e.name);
    if (QString::fromLatin1(e.name).endsWith(".bmp")) {
      // Stops here on a short file, because the next check reads byte 28. The 54 bytes are a
      // 14-byte file header and a 40-byte info header.
      ASSERT_GE(bytes.size(), 54) << e.name;
      EXPECT_EQ(bytes[28], 24) << e.name;  // bits per pixel
      // Rows are rounded up to a multiple of 4 bytes. For 240 x 200 a row is 720 bytes, which
      // needs no padding, so the file has 54 + 720 * 200 = 144054 bytes.
      EXPECT_EQ(bytes.size(), 54 + (e.width * 3 + 3) / 4 * 4 * e.height) << e.name;
    } else {
      // The length 10 is given because the fifth byte is zero and would otherwise end the string
      // there.
      EXPECT_TRUE(bytes.startsWith(QByteArray("\xFF\xD8\xFF\xE0\x00\x10JFIF", 10))) << e.name;
    }
  }
}

TEST(Pictures, TheTitlePictureHasAPlainLightStripForTheSplashMessage) {
  const QImage title = LoadPictureFile(QStringLiteral(ZELVO_PICS_DIR "/zelvotitle2.jpg"));
  for (int y = 255; y <= 290; ++y) {
    for (int x = 0; x < title.width(); ++x) {
      // Asserts rather than expects, so one dark pixel ends the test instead of reporting up to 36
      // rows of them.
      ASSERT_GE(qGray(title.pixel(x, y)), 225) << x << "," << y;
    }
  }
}

TEST(Pictures, TwoGeneratorRunsWriteTheSameBytes) {
  TempDir first;
  TempDir second;
  ASSERT_TRUE(Generate(first));
  ASSERT_TRUE(Generate(second));
  int compared = 0;
  for (const char* folder : {"pics", "glyphs"}) {
    const std::set<std::string> names = FilesIn(QString::fromStdString(first.Path(folder)));
    EXPECT_EQ(names, FilesIn(QString::fromStdString(second.Path(folder))));
    for (const std::string& name : names) {
      const std::string path = std::string(folder) + "/" + name;
      // Compares inside EXPECT_TRUE so that a difference prints the path and not the binary
      // content.
      EXPECT_TRUE(first.Read(path) == second.Read(path)) << path;
      ++compared;
    }
  }
  // Without this count, two runs that wrote nothing would compare equal and pass.
  EXPECT_EQ(compared, 22 + 9);
}

TEST(Pictures, TheGlyphsAreCompiledInAt24PixelsWithATransparentGround) {
  for (const char* name : kGlyphs) {
    const QImage glyph(QStringLiteral(":/glyphs/%1.png").arg(name));
    // A glyph missing from the resources loads as a null image of size 0 x 0 and stops here,
    // before its corner pixel is read.
    ASSERT_EQ(glyph.size(), QSize(24, 24)) << name;
    EXPECT_TRUE(glyph.hasAlphaChannel()) << name;
    EXPECT_EQ(qAlpha(glyph.pixel(0, 0)), 0) << name;
  }
}
