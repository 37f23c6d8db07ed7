// What the question form's field keeps of what is typed, and which picked files it refuses
// before anything is sent (the form itself is played through the driver in game/backend).
#include "game/menu/QuestionForm.h"

#include <gtest/gtest.h>

#include <fstream>

#include "support/TempFolder.h"

namespace tarvok::game {
namespace {

// Each row is one call of edit, which takes eraseBack characters off the end first and then adds
// the insert: "abc" with one erased is "ab", and the new letter follows. The other order would
// erase what was just typed.
TEST(QuestionFormField, KeepsPrintableTextUpToItsLengthAndErasesWholeCharacters) {
  struct Case {
    const char* what;
    std::string text, insert;
    int eraseBack;
    // Counted in characters: with 3, five Arabic letters of two bytes each are cut to the first
    // three, six bytes.
    size_t max;
    std::string want;
  };
  // The malformed row's literal is split because \xC3b would be read as one hexadecimal escape.
  const Case cases[] = {
      {"Arabic with spaces and marks", "", "أين تقع؟ 12!", 0, 200, "أين تقع؟ 12!"},
      {"a line break and a tab are dropped", "", "سطر\n\tآخر", 0, 200, "سطرآخر"},
      {"erasing takes whole letters", "مدينة", "", 2, 200, "مدي"},
      {"erasing more than there is", "ab", "", 5, 200, ""},
      {"erase then type", "abc", "ي", 1, 200, "abي"},
      {"the length counts letters, not bytes", "", "ابتثج", 0, 3, "ابت"},
      {"a malformed byte is dropped", "", std::string("a\xC3") + "b", 0, 200, "ab"},
      {"an emoji is one character", "", "😀x", 0, 2, "😀x"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(QuestionForm::edit(c.text, c.insert, c.eraseBack, c.max), c.want) << c.what;
}

TEST(QuestionFormPhoto, OnlyJpegAndPngFilesWithinTheCapAreOffered) {
  test::TempFolder tmp;
  auto write = [&](const char* name, const std::string& bytes) {
    // The stream is a temporary that closes at the end of the statement, so the bytes are written
    // before refuse gets the path.
    std::ofstream(tmp / name, std::ios::binary) << bytes;
    return tmp / name;
  };
  const std::string png = "\x89PNG\r\n\x1A\n....";
  struct Case {
    const char* what;
    std::filesystem::path file;
    bool refused;
  };
  // The large file starts like the accepted JPEG and is three bytes over kMaxPhotoBytes, so its
  // size alone gets it refused.
  const Case cases[] = {
      {"a JPEG", write("a.jpg", "\xFF\xD8\xFF\xE0rest"), false},
      {"a PNG under any name", write("b.dat", png), false},
      {"words named .jpg", write("c.jpg", "not a picture"), true},
      {"a GIF", write("d.gif", "GIF89a......"), true},
      {"empty", write("e.png", ""), true},
      {"a PNG's first bytes cut short", write("f.png", "\x89PNG"), true},
      {"missing", tmp / "none.jpg", true},
      {"too large", write("g.jpg", "\xFF\xD8\xFF" + std::string(QuestionForm::kMaxPhotoBytes, 'x')),
       true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(QuestionForm::refuse(c.file).has_value(), c.refused) << c.what;
}

}  // namespace
}  // namespace tarvok::game
