/*
 * Splits a line of G-code into words of a letter and a number, and keeps message comments and the
 * JSON argument of M100 apart from them. readGCodeLine() scans left to right and stops at the
 * first thing it cannot read; the result is then marked invalid but keeps the words read so far.
 */
#include "sim_gcode.h"

#include "sim_json.h"

#include <cctype>
#include <cmath>

namespace sim {

bool GCodeLine::has(char letter) const { return value(letter).has_value(); }

// The first match wins: for "G90 G1", value('G') is 90, so hasCode() is needed to find the G1.
std::optional<double> GCodeLine::value(char letter) const {
  for (const auto& word : words)
    if (word.letter == letter) return word.value;
  return std::nullopt;
}

bool GCodeLine::hasCode(char letter, double code) const {
  for (const auto& word : words)
    if (word.letter == letter && std::fabs(word.value - code) < 1e-6) return true;
  return false;
}

namespace {

bool startsWithMsg(std::string_view comment) {
  return comment.size() >= 3 && std::toupper(static_cast<unsigned char>(comment[0])) == 'M' &&
         std::toupper(static_cast<unsigned char>(comment[1])) == 'S' &&
         std::toupper(static_cast<unsigned char>(comment[2])) == 'G';
}

bool isNumberChar(char c) { return std::isdigit(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '+'; }

}  // namespace

GCodeLine readGCodeLine(std::string_view line) {
  GCodeLine result;
  size_t i = 0;
  auto skipBlanks = [&] {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
  };
  while (true) {
    skipBlanks();
    if (i >= line.size() || line[i] == ';') break;
    char c = line[i];
    if (c == '(') {
      size_t close = line.find(')', i);
      std::string_view comment = line.substr(i + 1, close == std::string_view::npos ? std::string_view::npos : close - i - 1);
      // The text after MSG is kept with its leading blank, and a later message on the line
      // replaces an earlier one.
      if (startsWithMsg(comment)) result.message = std::string(comment.substr(3));
      i = close == std::string_view::npos ? line.size() : close + 1;
      continue;
    }
    if (!std::isalpha(static_cast<unsigned char>(c))) {
      result.valid = false;
      break;
    }
    char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    ++i;
    skipBlanks();
    std::string number;
    // Blanks inside a number are skipped, so "X1 0" reads as X10.
    while (i < line.size() && (isNumberChar(line[i]) || line[i] == ' ')) {
      if (line[i] != ' ') number += line[i];
      ++i;
    }
    auto value = parseNumber(number);
    if (!value) {
      result.valid = false;
      break;
    }
    result.words.push_back({letter, *value});
    if (letter == 'M' && *value == 100) {
      // The argument is a parenthesised JSON object, not a comment.
      skipBlanks();
      if (i < line.size() && line[i] == '(') {
        // Searches from the end of the line, so parentheses inside the JSON do not cut it short.
        size_t close = line.rfind(')');
        if (close == std::string_view::npos || close < i) {
          result.valid = false;
          break;
        }
        result.m100Json = std::string(line.substr(i + 1, close - i - 1));
        i = close + 1;
      }
    }
  }
  return result;
}

}  // namespace sim
