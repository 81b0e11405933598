// The same input gives the same bytes: across runs, threads and locales.
#include <gtest/gtest.h>

#include <clocale>
#include <locale>
#include <thread>

#include "plan/operations/operation_cases.h"

namespace qvd::testing {
namespace {

// Every program of every case and kind, in order.
std::vector<std::string> all_programs() {
  std::vector<std::string> programs;
  for (const OperationCase& c : operation_cases())
    for (const CutKind kind : kCutKinds) {
      const Ref<MillingOperation> op = make_case_operation(c, kind);
      // The shift and the turn give the coordinates fractional digits, where a difference in
      // rounding or in the decimal sign would show.
      op->machining_origin_frame->set(frame(Vec2(0.125, -3.5), 0.3));
      for (const std::string& program : op->computed_gcode->pull()) programs.push_back(program);
    }
  return programs;
}

TEST(DeterminismTest, ProgramsAreByteIdenticalAcrossRunsAndThreads) {
  const std::vector<std::string> first = all_programs();
  EXPECT_EQ(all_programs(), first);
  // Sized before the threads start, so each one writes to its own element and none of them moves.
  std::vector<std::vector<std::string>> results(3);
  std::vector<std::thread> threads;
  for (auto& result : results) threads.emplace_back([&result] { result = all_programs(); });
  for (std::thread& thread : threads) thread.join();
  for (const auto& result : results) EXPECT_EQ(result, first);
}

TEST(DeterminismTest, ProgramsDoNotDependOnTheLocale) {
  const std::vector<std::string> in_c = all_programs();
  // Copied into a string because a later setlocale call may overwrite the returned buffer.
  const std::string previous = std::setlocale(LC_ALL, nullptr);
  if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) GTEST_SKIP() << "the de_DE.UTF-8 locale is not installed";
  // Setlocale alone would not reach C++ streams, which take the global std::locale when they are
  // built.
  const std::locale previous_global = std::locale::global(std::locale("de_DE.UTF-8"));
  const std::vector<std::string> in_german = all_programs();
  std::locale::global(previous_global);
  // Restoring a named global locale also sets the C locale, so the C locale has to be put back
  // last.
  std::setlocale(LC_ALL, previous.c_str());
  EXPECT_EQ(in_german, in_c);
  for (const std::string& program : in_c) EXPECT_EQ(program.find(','), std::string::npos);
}

}  // namespace
}  // namespace qvd::testing
