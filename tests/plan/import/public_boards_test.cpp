// Every Gerber and Excellon file of the public board archive reads as the
// table beside this test records: opened, warned or refused, and the area of
// its region. The archive is not part of the repository: it is unpacked from
// the folder in PUBLIC_BOARDS_DIR, else ../shared/corpus beside the sources,
// into a temporary folder, and the test is skipped without it. With
// PUBLIC_BOARDS_RECORD set to a folder, each shard writes its rows there
// (shard-N.txt) instead of comparing; sorted together they make the table.
//
// Which reader takes a file is decided by its content: a file with a format
// statement ("%FS") that begins, after white space, with a block ('%', 'G' or
// an empty block '*') is Gerber; else a file with a line that starts a drill
// header ("M48") or defines a tool ("T1C0.8") is Excellon; any other file
// (reports, pictures, pick-and-place lists) is skipped.
#include <stdlib.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "geode/shapes/circle_arc.h"
#include "import/excellon_reader.h"
#include "import/gerber_reader.h"

namespace qvd {
namespace {

namespace fs = std::filesystem;

// Reading the Gerber files takes about a minute on one core; the shards run
// as separate ctest entries.
constexpr int kShards = 12;

const char kTablePath[] = IMPORT_TEST_SOURCE_DIR "/public_boards_table.txt";

std::string archive_path() {
  const char* set = std::getenv("PUBLIC_BOARDS_DIR");
  return std::string(set && *set ? set : IMPORT_TEST_SOURCE_DIR "/../../../../shared/corpus") +
         "/public-boards.tar.xz";
}

enum class Reader { gerber, excellon, none };

bool starts_drill_header(const std::string& text, size_t pos) {
  if (text.compare(pos, 3, "M48") == 0) return true;
  if (pos >= text.size() || text[pos] != 'T') return false;
  size_t k = pos + 1;
  while (k < text.size() && text[k] >= '0' && text[k] <= '9') k++;
  return k > pos + 1 && k < text.size() && text[k] == 'C';
}

Reader reader_of(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t\r\n");
  if (text.find("%FS") != std::string::npos && first != std::string::npos &&
      std::string("%G*").find(text[first]) != std::string::npos)
    return Reader::gerber;
  for (size_t pos = 0; pos < text.size(); pos++) {
    if (starts_drill_header(text, pos)) return Reader::excellon;
    pos = std::min(text.find('\n', pos), text.size());
  }
  return Reader::none;
}

struct Row {
  std::string status;  // opened, warned or refused
  double area = 0;     // mm², signed sum over the contours
};

// The archive unpacked into a temporary folder, removed at the end.
struct UnpackedArchive {
  fs::path folder;
  std::vector<std::string> files;  // read by one of the readers, by path inside the archive, sorted

  bool unpack(const std::string& archive) {
    std::string name = (fs::temp_directory_path() / "public-boards-XXXXXX").string();
    if (!mkdtemp(name.data())) return false;
    folder = name;
    const std::string command = "tar -xJf '" + archive + "' -C '" + name + "'";
    if (std::system(command.c_str()) != 0) return false;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
      if (entry.is_regular_file() && reader_of(text(entry.path())) != Reader::none)
        files.push_back(entry.path().lexically_relative(folder).generic_string());
    std::sort(files.begin(), files.end());
    return true;
  }
  ~UnpackedArchive() {
    std::error_code ignored;
    if (!folder.empty()) fs::remove_all(folder, ignored);
  }

  static std::string text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  Row read(const std::string& file) const {
    const std::string bytes = text(folder / file);
    const ImportedLayer layer = reader_of(bytes) == Reader::gerber ? parse_gerber(bytes, kMillimetreFlag)
                                                                   : parse_excellon(bytes, kMillimetreFlag);
    return {!layer.error.empty() ? "refused" : layer.warnings.empty() ? "opened" : "warned",
            geode::circle_arc_area(layer.arcs)};
  }
};

// One row per line: status, area and the path inside the archive (which may
// hold spaces); lines starting with '#' are comments.
std::map<std::string, Row> read_table() {
  std::map<std::string, Row> table;
  std::ifstream in(kTablePath);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    const size_t status_end = line.find(' '), area_end = line.find(' ', status_end + 1);
    Row row;
    row.status = line.substr(0, status_end);
    std::from_chars(line.data() + status_end + 1, line.data() + area_end, row.area);
    table[line.substr(area_end + 1)] = row;
  }
  return table;
}

std::string format_row(const Row& row, const std::string& file) {
  char area[32];
  *std::to_chars(area, area + sizeof area - 1, row.area).ptr = '\0';
  return row.status + " " + area + " " + file;
}

class PublicBoardsTest : public ::testing::TestWithParam<int> {};

TEST_P(PublicBoardsTest, EveryFileReadsAsTheTableRecords) {
  if (!fs::exists(archive_path()))
    GTEST_SKIP() << "the archive is not at " << archive_path() << " (set PUBLIC_BOARDS_DIR)";
  UnpackedArchive archive;
  ASSERT_TRUE(archive.unpack(archive_path())) << "could not unpack " << archive_path();
  const int shard = GetParam();
  std::vector<std::string> rows;
  const std::map<std::string, Row> table = read_table();
  const char* record = std::getenv("PUBLIC_BOARDS_RECORD");
  for (size_t k = shard; k < archive.files.size(); k += kShards) {
    const std::string& file = archive.files[k];
    SCOPED_TRACE(file);
    const Row row = archive.read(file);
    rows.push_back(format_row(row, file));
    if (record) continue;
    const auto expected = table.find(file);
    ASSERT_NE(expected, table.end()) << "the table has no row for this file";
    EXPECT_EQ(row.status, expected->second.status);
    // A pad of 0.1 mm on a board of 10000 mm² changes the area by 1e-6 of it.
    EXPECT_NEAR(row.area, expected->second.area, 1e-9 * std::abs(expected->second.area) + 1e-9);
  }
  if (record) {
    std::ofstream out(fs::path(record) / ("shard-" + std::to_string(shard) + ".txt"));
    for (const std::string& row : rows) out << row << '\n';
    GTEST_SKIP() << "recorded " << rows.size() << " rows in " << record;
  }
}

INSTANTIATE_TEST_SUITE_P(Shard, PublicBoardsTest, ::testing::Range(0, kShards));

TEST(PublicBoardsTableTest, EveryRowNamesAFileOfTheArchive) {
  if (!fs::exists(archive_path()))
    GTEST_SKIP() << "the archive is not at " << archive_path() << " (set PUBLIC_BOARDS_DIR)";
  UnpackedArchive archive;
  ASSERT_TRUE(archive.unpack(archive_path())) << "could not unpack " << archive_path();
  for (const auto& [file, row] : read_table())
    EXPECT_TRUE(std::binary_search(archive.files.begin(), archive.files.end(), file)) << file;
}

}  // namespace
}  // namespace qvd
