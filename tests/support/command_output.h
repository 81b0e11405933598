// Runs a shell command (our own fixed text and our own file names) and
// returns what it writes to standard output.
#pragma once

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace test_support {

inline std::string command_output(const std::string& command) {
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return output;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
  pclose(pipe);
  return output;
}

// The number after `label` in a program's report (blanks, ':' and '='
// skipped); NaN if absent.
inline double number_after(const std::string& text, const std::string& label) {
  size_t i = text.find(label);
  if (i == std::string::npos) return NAN;
  i += label.size();
  while (i < text.size() && (text[i] == ' ' || text[i] == ':' || text[i] == '=')) i++;
  double value = NAN;
  std::from_chars(text.data() + i, text.data() + text.size(), value);
  return value;
}

inline bool program_installed(const std::string& name) {
  return std::system(("command -v " + name + " > /dev/null 2>&1").c_str()) == 0;
}

// The system's Python, whose modules Debian's packages install, or else the
// python3 of the PATH: a version manager's launcher there may take seconds
// to start on a loaded machine, once for every call.
inline std::string python_program() {
  return std::filesystem::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
}

inline bool python_module_installed(const std::string& module) {
  return std::system((python_program() + " -c 'import " + module + "' > /dev/null 2>&1").c_str()) == 0;
}

}  // namespace test_support
