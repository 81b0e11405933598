/*
 * Draws Clipper paths as SVG and lists their coordinates as text, both under the folder held here.
 * The two dump writers copy the folder setting once, stop if it is empty, and otherwise reset the
 * caller's document, append one path element per contour and then save header, body and footer.
 * The mutex guards the folder alone, so threads that dump at the same time each need their own
 * document.
 */
#include "relief/debug_dump.h"

#include <charconv>
#include <fstream>
#include <iostream>
#include <mutex>

namespace qvd {

namespace {

std::mutex folderMutex;
std::string folderValue;

// "%f" of printf, independent of the process locale.
std::string number(float value) {
  // The largest float, about 3.4e38, takes 39 digits, a sign, a point and six decimals, 47
  // characters in all, so 64 are enough. to_chars writes no terminating zero, hence the end
  // pointer.
  char text[64];
  const auto result = std::to_chars(text, text + sizeof text, double(value), std::chars_format::fixed, 6);
  return std::string(text, result.ptr);
}

// Appends one path to the drawing and its coordinates to the text file.
void dumpPath(SvgDumpDocument& document, std::ofstream& text, const ClipperLib::Path& path, int divisor,
              float multiplier) {
  document.body += "\n<path\nd=\n\"M";
  for (const ClipperLib::IntPoint& p : path) {
    // With X = 1500, multiplier 2 and divisor 1000 the written value is 3.000000.
    const std::string x = number(float(p.X) * multiplier / float(divisor));
    const std::string y = number(float(p.Y) * multiplier / float(divisor));
    document.body += x + " " + y + " ";
    text << x << ',' << y << ',';
  }
  document.body += "\"\n" + document.stroke + document.fill + " />";
  text << "e,\n";
}

void writeSvg(const SvgDumpDocument& document, const std::string& path) {
  std::ofstream svg(path, std::ios::trunc);
  svg << document.text();
}

}  // namespace

void setDumpFolder(const std::string& folder) {
  std::lock_guard<std::mutex> lock(folderMutex);
  folderValue = folder;
}

std::string dumpFolder() {
  std::lock_guard<std::mutex> lock(folderMutex);
  return folderValue;
}

void SvgDumpDocument::reset(const std::string& fillValue) {
  header = "<!DOCTYPE svg>\n<svg version=\"1.0\" xmlns=\"http://www.w3.org/2000/svg\">\n";
  body.clear();
  stroke = "stroke=\n\"black\"\n";
  setFill(fillValue);
  footer = "\n</svg>";
}

// dumpPath copies the fill into the body, so a change here affects the paths appended later and
// leaves earlier ones alone.
void SvgDumpDocument::setFill(const std::string& fillValue) { fill = "fill=\n\"" + fillValue + "\"\n"; }

void writePathDump(SvgDumpDocument& document, const std::string& name, const ClipperLib::Paths& paths, int divisor,
                   float multiplier) {
  const std::string folder = dumpFolder();
  if (folder.empty()) return;
  document.reset();
  std::ofstream text(folder + "/Text/" + name + "text.txt", std::ios::trunc);
  for (const ClipperLib::Path& path : paths) dumpPath(document, text, path, divisor, multiplier);
  text.close();
  writeSvg(document, folder + "/SVG/" + name + ".svg");
}

void writePolyTreeDump(SvgDumpDocument& document, const std::string& name, const ClipperLib::PolyTree& tree,
                       int divisor, float multiplier) {
  const std::string folder = dumpFolder();
  if (folder.empty()) return;
  document.reset();
  std::ofstream text(folder + "/Text/" + name + "text.rtf", std::ios::trunc);
  for (const ClipperLib::PolyNode* node = tree.GetFirst(); node; node = node->GetNext()) {
    document.setFill(node->IsHole() ? "white" : "black");
    dumpPath(document, text, node->Contour, divisor, multiplier);
  }
  text.close();
  std::cout << "check";
  writeSvg(document, folder + "/SVG/" + name + "a.svg");
}

}  // namespace qvd
