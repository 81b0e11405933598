/*
 * Tests the writers that dump paths and polygon trees as text and as SVG drawings. The dump folder
 * is a setting kept outside the fixture: while it is empty nothing is written, otherwise text goes
 * to its Text subfolder and drawings to SVG. The fixture makes both subfolders in a temporary
 * folder; a test then sets the dump folder, writes under a base name and checks the files.
 */
#include <filesystem>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "relief/debug_dump.h"
#include "support/temp_dir.h"

namespace qvd {
namespace {

// A file that cannot be opened reads as an empty string.
std::string contents(const std::string& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class DebugDumpTest : public testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directory(dir_.file("Text"));
    std::filesystem::create_directory(dir_.file("SVG"));
  }
  // The setting outlives the fixture, so without this the next test would start with this one's
  // folder.
  void TearDown() override { setDumpFolder(""); }
  test_support::TempDir dir_;
};

TEST_F(DebugDumpTest, NothingIsWrittenWithoutAFolder) {
  setDumpFolder("");
  SvgDumpDocument document;
  writePathDump(document, "slice", ClipperLib::Paths{{{1, 2}}}, 1, 1);
  EXPECT_TRUE(std::filesystem::is_empty(dir_.file("Text")));
  EXPECT_TRUE(std::filesystem::is_empty(dir_.file("SVG")));
}

TEST_F(DebugDumpTest, PathDumpsWriteCoordinatesAndADrawing) {
  setDumpFolder(dir_.path());
  SvgDumpDocument document;
  writePathDump(document, "slice", ClipperLib::Paths{{{1, 2}, {3, 4}}, {}}, 1, 1);
  // An e closes each path, so the empty path still leaves a line.
  EXPECT_EQ(contents(dir_.file("Text/slicetext.txt")), "1.000000,2.000000,3.000000,4.000000,e,\ne,\n");
  const std::string svg = contents(dir_.file("SVG/slice.svg"));
  EXPECT_EQ(svg.rfind("<!DOCTYPE svg>\n<svg version=\"1.0\" xmlns=\"http://www.w3.org/2000/svg\">\n", 0), 0u);
  EXPECT_NE(svg.find("d=\n\"M1.000000 2.000000 3.000000 4.000000 \"\nstroke=\n\"black\"\nfill=\n\"none\"\n />"),
            std::string::npos);
  EXPECT_NE(svg.find("d=\n\"M\"\n"), std::string::npos);
  EXPECT_EQ(svg.substr(svg.size() - 7), "\n</svg>");
  // Scaled by multiplier / divisor; a second dump replaces the files.
  writePathDump(document, "slice", ClipperLib::Paths{{{1000, -500}}}, 1000, 2);
  // The first number divides and the second multiplies: 1000 * 2 / 1000 = 2 and -500 * 2 / 1000 =
  // -1.
  EXPECT_EQ(contents(dir_.file("Text/slicetext.txt")), "2.000000,-1.000000,e,\n");
  writePathDump(document, "none", ClipperLib::Paths{}, 1, 1);
  EXPECT_EQ(contents(dir_.file("Text/nonetext.txt")), "");
  EXPECT_EQ(contents(dir_.file("SVG/none.svg")), document.header + document.footer);
}

TEST_F(DebugDumpTest, TreeDumpsFillHolesWhite) {
  setDumpFolder(dir_.path());
  // Both squares wind the same way; the even-odd rule makes the inner one a hole all the same.
  ClipperLib::Clipper clipper;
  clipper.AddPaths(ClipperLib::Paths{{{0, 0}, {10, 0}, {10, 10}, {0, 10}}, {{2, 2}, {8, 2}, {8, 8}, {2, 8}}},
                   ClipperLib::ptSubject, true);
  ClipperLib::PolyTree tree;
  clipper.Execute(ClipperLib::ctUnion, tree, ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd);
  SvgDumpDocument document;
  testing::internal::CaptureStdout();
  writePolyTreeDump(document, "tree", tree, 1, 1);
  // The tree writer prints this word to standard output, so the capture has to start before the
  // call.
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "check");
  const std::string svg = contents(dir_.file("SVG/treea.svg"));
  EXPECT_NE(svg.find("fill=\n\"black\""), std::string::npos);
  EXPECT_NE(svg.find("fill=\n\"white\""), std::string::npos);
  EXPECT_TRUE(std::filesystem::exists(dir_.file("Text/treetext.rtf")));
}

}  // namespace
}  // namespace qvd
