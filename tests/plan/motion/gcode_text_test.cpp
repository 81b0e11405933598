/*
 * Checks is_plain_text, which tells G-code programs from binary files by their bytes. A NUL byte
 * rules text out; other unprintable bytes are tolerated up to a quarter of the content, so
 * comments in an older encoding pass.
 */
#include "motion/gcode_text.h"

#include <gtest/gtest.h>

#include <string>

namespace qvd {
namespace {

TEST(GCodeTextTest, PicturesAndArchivesAreNotTextButProgramsWithForeignLettersAre) {
  std::string noisy;  // every byte value but NUL, in turn
  for (int i = 0; i < 1024; i++) noisy += char(1 + i % 255);
  std::string latin1_comments;  // a few Windows-1252 letters, not UTF-8
  // The literal is split after \xd8 because a hex escape takes in every hex digit that follows,
  // and the 3 would become part of it.
  for (int i = 0; i < 50; i++) latin1_comments += "G1 X1 (Fr\xe4ser \xd8" "3)\n";
  const struct {
    const char* name;
    std::string bytes;
    bool text;
  } kCases[] = {
      {"empty", "", true},
      {"program", "G21 G90\r\nG1 X1 F100\tY2\n", true},
      {"UTF-8 comments", "G1 X1 (\xc3\x98 3 mm \xe2\x80\x94 \xf0\x9f\x94\xa7)\n", true},
      {"Latin-1 comments", latin1_comments, true},
      {"a NUL byte", std::string("G1 X1\0G1 X2\n", 12), false},
      {"PNG header", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), false},
      {"noise without NUL", noisy, false},
      {"control characters", std::string(10, '\x01') + "G1 X1\n", false},
      {"a quarter unprintable", std::string(3, '\x7f') + "G0 X1 Y2\n", true},
      {"more than a quarter", std::string(4, '\x7f') + "G0 X1 Y2\n", false},
      {"cut UTF-8 sequences", std::string(20, '\xe2') + "G0\n", false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    // The limit is inclusive: 3 unprintable bytes of 12 still pass, 4 of 13 do not.
    EXPECT_EQ(is_plain_text(c.bytes), c.text);
  }
}

}  // namespace
}  // namespace qvd
