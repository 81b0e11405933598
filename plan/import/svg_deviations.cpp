// The warnings of a drawing: what the reader skipped or read otherwise than
// the SVG standard, each kind once with how often it occurs.
#include <algorithm>

#include "geode/core/format.h"
#include "import/svg_document.h"

namespace qvd {
namespace Svg {

namespace {

// The sentence for one count, or for more than one.
struct Sentence {
  // Shown as it stands, not passed through geode::format, so a percent sign is written once here.
  const char* one;
  // A format string, so a literal percent sign has to be doubled: "in %%" prints as "in %".
  const char* many;  // with %d for the count
};

// Indexed by the enumerator's value, so the rows must keep the order of Deviation: a row out of
// place gives other kinds the wrong sentence. The size comes from kCount, so a row missing at the
// end still compiles and leaves null pointers.
const Sentence kSentences[int(Deviation::kCount)] = {
    {"1 element inside <use>/<symbol>/<a> was skipped", "%d elements inside <use>/<symbol>/<a> were skipped"},
    {"1 image was skipped: pictures are not milled", "%d images were skipped: pictures are not milled"},
    {"1 element inside a nested <svg> was skipped", "%d elements inside nested <svg> elements were skipped"},
    {"1 style sheet was not applied: shapes keep the paint of their own attributes",
     "%d style sheets were not applied: shapes keep the paint of their own attributes"},
    {"1 clip path was not applied: the whole shape will be milled",
     "%d clip paths were not applied: the whole shapes will be milled"},
    {"1 opacity below 1 has no effect: the shape is milled as if opaque",
     "%d opacities below 1 have no effect: the shapes are milled as if opaque"},
    {"1 element hidden by visibility is milled", "%d elements hidden by visibility are milled"},
    {"1 marker was not drawn", "%d markers were not drawn"},
    {"1 dashed stroke is milled as a solid line", "%d dashed strokes are milled as solid lines"},
    {"1 presentation attribute of the root <svg> element was not applied",
     "%d presentation attributes of the root <svg> element were not applied"},
    {"the viewBox is stretched to the width and height (browsers keep its proportions)",
     "the viewBox is stretched to the width and height (browsers keep its proportions)"},
    {"1 path command after a closepath starts at its own end point (browsers start it where the closed subpath "
     "began)",
     "%d path commands after a closepath start at their own end points (browsers start them where the closed "
     "subpath began)"},
    {"1 length in % was read as 0: positions have no percentage base",
     "%d lengths in %% were read as 0: positions have no percentage base"},
    {"", ""},  // worded with the units per inch below
    {"the width and height without a unit are read as millimetres (browsers read px, 1/96 inch): the drawing is "
     "3.78 times the size a browser shows",
     ""},
    {"the file declares external content (an external entity), which was not loaded: what it holds is missing",
     "the file declares external content (an external entity), which was not loaded: what it holds is missing"},
    {"1 transform-origin was not applied: the shape is transformed about the origin of its user space",
     "%d transform-origins were not applied: the shapes are transformed about the origins of their user spaces"},
    {"1 filter was not applied: the shape is milled without it", "%d filters were not applied: the shapes are "
     "milled without them"},
};

}  // namespace

// Counts every call but keeps each name once, in the order first met: the same attribute noted
// twice gives a count of 2 and one name. An empty name only counts.
void Document::note(Deviation kind, const std::string& name) {
  deviations_[int(kind)]++;
  std::vector<std::string>& names = deviation_names_[int(kind)];
  if (!name.empty() && std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
}

// Rebuilds the list from the counts, which stay as they are, so a second call gives the same
// sentences instead of appending them again. A kind that never occurred adds nothing.
void Document::write_warnings() {
  warnings.clear();
  for (int k = 0; k < int(Deviation::kCount); k++) {
    const int count = deviations_[k];
    if (count == 0) continue;
    std::string sentence;
    if (Deviation(k) == Deviation::kPixelSize) {
      // This sentence needs the units per inch, not the count: 72 gives 96 / 72 = 1.33 times the
      // size, 90 gives 1.07.
      sentence = geode::format("px are read as 1/%d inch (browsers read 1/96 inch): the drawing is %.2f times the "
                               "size a browser shows",
                               units_per_inch, 96.0 / units_per_inch);
    } else {
      sentence = count == 1 ? kSentences[k].one : geode::format(kSentences[k].many, count);
    }
    const std::vector<std::string>& names = deviation_names_[k];
    // A colon leads the first name and commas the rest: the names fill and stroke end the sentence
    // with ": fill, stroke".
    for (size_t i = 0; i < names.size(); i++) sentence += (i == 0 ? ": " : ", ") + names[i];
    warnings.push_back(sentence);
  }
}

}  // namespace Svg
}  // namespace qvd
