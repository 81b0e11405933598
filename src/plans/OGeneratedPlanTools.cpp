// The generated plan's tools, the order of its workplans, restoring a saved
// program, its warnings and its placement away from the fixtures.
#include <QJsonArray>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <iterator>
#include <string_view>
#include <utility>
#include <vector>

#include "libraries/LibraryJsonKeys.h"
#include "libraries/OMillTool.h"
#include "libraries/OMillingParameterLibrary.h"
#include "libraries/OSettings.h"
#include "machine/OMillStock.h"
#include "motion/gcode_parser.h"
#include "plans/OGeneratedPlan.h"
#include "plans/PlansLogging.h"

namespace {

// The support article on areas the tools cannot reach, on the host the
// settings name when the message is made.
QUrl uncuttableHelpUrl() {
  return OSettings().supportArticleUrl(
      QStringLiteral("/hc/en-us/articles/115001658954-Unmillable-Area-Warnings-Bridged-Traces-and-Skipped-Holes"));
}

// Half the room the stock leaves around the design, within 0 to 4 (NaN: 4).
double fixtureClearance(double stockSize, double designSize) {
  // The room is halved because it is shared by both sides: a stock of 100 with a design of 95
  // gives 2.5, one with a design of 80 gives 10, cut to 4, and a design larger than the stock
  // gives a negative value, raised to 0.
  const double offset = (stockSize - designSize) * 0.5;
  // Tested before the clamp, since every comparison with NaN is false and std::clamp would hand
  // the NaN on into the placement.
  if (std::isnan(offset))
    return 4;
  return std::clamp(offset, 0.0, 4.0);
}

// M2 or M30: the end of a program.
bool endsProgram(const qvd::GCodeBlock& block) {
  // A block can hold several commands, so an end that shares its line with other words is found
  // too.
  return std::any_of(std::begin(block.commands), std::end(block.commands), [](qvd::GCommand command) {
    return command == qvd::GCommand::M02 || command == qvd::GCommand::M30;
  });
}

}  // namespace

// Key 0 becomes number 1, key 1 number 2, and keys without a tool are left out, so callers can use
// each value without a null check. The QMap walks in ascending number, which gives
// toolsForPlanning and parametersInForce a stable order.
QMap<int, OMillTool*> OGeneratedPlan::toolsByNumber() const {
  QMap<int, OMillTool*> numbered;
  for (const OToolListModel::Entry& entry : tools()->entries())
    if (entry.tool)
      numbered.insert(entry.key.toInt() + 1, entry.tool);
  return numbered;
}

QList<OWorkplan*> OGeneratedPlan::toolWorkplansFromProgram(const std::vector<qvd::GCodeBlock>& program, int side) {
  QList<OWorkplan*> kept;
  for (OWorkplan* workplan : workplansFromProgram(program)) {
    OMillTool* tool = toolForNumber(workplan->toolNumber());
    if (!tool) {
      // The workplan never reaches the returned list, so it has to be deleted here; those kept
      // pass to the caller.
      delete workplan;
      continue;
    }
    workplan->setGenerated(true);
    workplan->setSide(side);
    workplan->setTool(tool->uuid());
    kept << workplan;
  }
  return kept;
}

void OGeneratedPlan::deleteGeomMarker(OGeomMarker*& marker) {
  if (!marker)
    return;
  // The marker leaves the list before it is deleted, so the list never holds a dangling pointer. A
  // marker that is not listed is still deleted, and the caller's own pointer is nulled, which
  // makes a second call do nothing.
  const int row = geomMarkers()->indexOfItem(marker);
  if (row >= 0)
    geomMarkers()->remove(row);
  delete marker;
  marker = nullptr;
}

qvd::MachiningProperties OGeneratedPlan::machiningPropertiesFor(OMillTool* tool) const {
  const OMillingParameterLibrary* library = OMillingParameterLibrary::instance();
  // The library's values go through its clamp here, so planning and the record of
  // parametersInForce work from the same limited numbers.
  return library->clamp(library->propertiesFor(m_millVersion, tool));
}

double OGeneratedPlan::versionFactor() const { return OMillingParameterLibrary::versionFactor(m_millVersion); }

QJsonObject OGeneratedPlan::parametersInForce() const {
  using namespace LibraryJsonKey;
  QJsonArray tools;
  const QMap<int, OMillTool*> numbered = toolsByNumber();
  // The tools are listed by ascending number, because restoreSavedProgram compares whole objects
  // and JSON arrays are equal only when their elements match in order. The values are the clamped
  // ones: two library settings that clamp to the same number leave the record unchanged.
  for (auto it = numbered.cbegin(); it != numbered.cend(); ++it) {
    const qvd::MachiningProperties properties = machiningPropertiesFor(it.value());
    tools.append(QJsonObject{{kToolNumber, it.key()},
                             {kUuid, it.value()->uuid().toString()},
                             {kXyFeedRate, properties.xy_feed_rate},
                             {kZFeedRate, properties.z_feed_rate},
                             {kSpindleSpeed, properties.spindle_speed},
                             {kStepover, properties.stepover},
                             {kPassDepth, properties.pass_depth},
                             {kRampAngle, properties.ramp_angle}});
  }
  return {{kMillVersion, millVersionKey(m_millVersion).toString()}, {kTools, tools}};
}

geode::Array<qvd::MachiningProperties> OGeneratedPlan::toolsForPlanning(
    double depth, const std::function<bool(OMillTool*)>& filter) {
  geode::Array<qvd::MachiningProperties> records;
  const QMap<int, OMillTool*> numbered = toolsByNumber();
  for (auto it = numbered.cbegin(); it != numbered.cend(); ++it) {
    OMillTool* tool = it.value();
    // The filter only sees tools that exist, as toolsByNumber drops empty keys. It must hold a
    // function, since calling an empty std::function throws.
    if (!filter(tool))
      continue;
    qvd::MachiningProperties properties = machiningPropertiesFor(tool);
    // The radius depends on the height for a tapered tool, so it is taken halfway: a depth of 2
    // asks for the radius at height 1.
    properties.reference_radius = tool->radiusAtHeight(depth / 2);
    properties.tool_number = it.key();
    records.append(properties);
  }
  return records;
}

void OGeneratedPlan::sortTools(double depth) {
  // Each setMapping below may announce a mapping; with the slot disconnected, this reordering does
  // not count as a tool change by the user. The connection must be restored before returning, or
  // later changes would go unnoticed.
  disconnect(tools(), &OToolListModel::mapped, this, &OGeneratedPlan::onToolChanged);
  const QList<OMillTool*> mapped = tools()->mappedTools();
  // The set drops repeats, so a tool mapped to two keys takes one place in the order.
  QList<OMillTool*> sorted = QSet<OMillTool*>(mapped.begin(), mapped.end()).values();
  // Ascending by radius at the depth, with null below every tool, so that nulls end up on the last
  // keys.
  std::sort(sorted.begin(), sorted.end(), [depth](OMillTool* a, OMillTool* b) {
    if (!a || !b)
      return !a && b;
    return a->radiusAtHeight(depth) < b->radiusAtHeight(depth);
  });
  for (int key = 0; key < tools()->mappedTools().size(); ++key) {
    // Reads the ascending list from its end. With three keys mapped to a small, a large and the
    // same small tool, two remain: key 0 gets position 1, the large one, key 1 position 0, the
    // small one, and key 2 position -1, so it is emptied.
    const int position = sorted.size() - 1 - key;
    tools()->setMapping(key, position >= 0 ? sorted[position] : nullptr);
  }
  connect(tools(), &OToolListModel::mapped, this, &OGeneratedPlan::onToolChanged);
  planner();
}

void OGeneratedPlan::sortAndSetWorkplans(QList<OWorkplan*> workplans, WorkplanTiebreaker tiebreaker) {
  detachWorkplans();
  // The comparison below dereferences both sides, so nulls have to go first.
  workplans.removeAll(nullptr);
  // The tool of the first side 1 workplan, in the order the caller listed them; -1 while there is
  // none, which switches the preference off.
  int preferred = -1;
  for (OWorkplan* workplan : qAsConst(workplans))
    if (workplan->side() == 1) {
      preferred = workplan->toolNumber();
      break;
    }
  // With tools 3, 2 and 1 on side 0 and tool 2 on side 1, the order is 3, 1, 2 and then side 1's
  // 2, so the work on side 0 ends with the tool that side 1 needs.
  std::sort(workplans.begin(), workplans.end(), [preferred, &tiebreaker](OWorkplan* x, OWorkplan* y) {
    if (x->side() != y->side())
      return x->side() < y->side();
    if (preferred != -1) {
      const bool xPreferred = x->toolNumber() == preferred;
      const bool yPreferred = y->toolNumber() == preferred;
      if (xPreferred != yPreferred)
        return yPreferred;
    }
    if (x->toolNumber() != y->toolNumber())
      return x->toolNumber() > y->toolNumber();
    // Without a tie-breaker the two count as equal, and std::sort promises no order between
    // equals. A tie-breaker must be a strict ordering, false for a workplan against itself.
    return tiebreaker && tiebreaker(x, y);
  });
  for (OWorkplan* workplan : qAsConst(workplans))
    addWorkplan(workplan);
}

QString OGeneratedPlan::workplansFromSavedProgram(const QByteArray& bytes, const QList<SavedWorkplan>& layout,
                                                  QList<OWorkplan*>* restored) {
  if (bytes.isEmpty())
    return QStringLiteral("it is empty");
  std::vector<qvd::LineReport> reports;
  std::vector<qvd::GCodeBlock> blocks =
      qvd::parse_gcode(std::string_view(bytes.constData(), size_t(bytes.size())), nullptr, &reports);
  // One line with something dropped refuses the whole program, as the rest would mill something
  // other than what was saved. The reported line number counts from 0, the sentence from 1.
  for (const qvd::LineReport& report : reports)
    if (report.dropped() || report.unlisted_dropped > 0)
      return QStringLiteral("its line %1 cannot be read").arg(report.line_number + 1);

  // Each saved workplan is a program of its own: the plan gets back the
  // workplans it saved (a board's sections share one tool), each numbered
  // and sent as it was.
  std::vector<std::pair<std::vector<qvd::GCodeBlock>, SavedWorkplan>> programs;
  if (layout.isEmpty()) {
    std::vector<qvd::GCodeBlock> program;
    for (qvd::GCodeBlock& block : blocks) {
      // Asked before the block is moved away, as its commands cannot be relied on afterwards.
      const bool ends = endsProgram(block);
      program.push_back(std::move(block));
      if (ends)
        programs.emplace_back(std::exchange(program, {}), SavedWorkplan());
    }
    // Blocks after the last program end, or a program without one, still form a last entry.
    if (!program.empty())
      programs.emplace_back(std::move(program), SavedWorkplan());
  } else {
    size_t saved = 0;
    for (const SavedWorkplan& workplan : layout)
      saved += size_t(std::max(workplan.blocks, 0));
    // Layout entries of 40 and 25 blocks need exactly 65 parsed blocks. This equality also keeps
    // the iterators below within the list.
    if (saved != blocks.size())
      return QStringLiteral("it holds %1 lines where %2 were saved").arg(blocks.size()).arg(saved);
    auto next = blocks.begin();
    for (const SavedWorkplan& workplan : layout) {
      const auto end = next + std::max(workplan.blocks, 0);
      // An entry of zero or negative count gives an empty range, caught before the block ahead of
      // its end is read.
      if (next == end || !endsProgram(*(end - 1)))
        return QStringLiteral("a workplan of it does not end its program");
      programs.emplace_back(std::vector<qvd::GCodeBlock>(std::make_move_iterator(next), std::make_move_iterator(end)),
                            workplan);
      next = end;
    }
  }

  QString problem;
  for (auto& [program, saved] : programs) {
    for (OWorkplan* workplan : workplansFromProgram(std::move(program))) {
      // Appended before its tool is checked, so on failure the list holds every workplan made and
      // the caller can delete them all.
      restored->append(workplan);
      const int number = workplan->toolNumber();
      OMillTool* tool = toolForNumber(number);
      if (!tool) {
        qCDebug(lcPlans) << "In restore GCode, failed to find tool for number " << number;
        // Only the first problem is kept for the sentence; the loop goes on through the rest.
        if (problem.isEmpty())
          problem = number < 0 ? QStringLiteral("a workplan of it selects no tool")
                               : QStringLiteral("it selects tool %1, which the plan does not have").arg(number);
        continue;
      }
      qCDebug(lcPlans) << "In restore GCode, about to set plan tool for number " << number << " to " << tool->uuid();
      workplan->setTool(tool->uuid());
      workplan->setSide(saved.side);
      workplan->setGenerated(saved.generated);
    }
  }
  return problem;
}

QString OGeneratedPlan::takeSavedProgram(const QByteArray& bytes, const QList<SavedWorkplan>& layout) {
  QList<OWorkplan*> restored;
  const QString problem = workplansFromSavedProgram(bytes, layout, &restored);
  if (!problem.isEmpty()) {
    // Nothing of the plan has been touched yet, so deleting the new workplans leaves it as it was.
    qDeleteAll(restored);
    return problem;
  }
  clearWorkplans();
  for (OWorkplan* workplan : qAsConst(restored))
    addWorkplan(workplan);
  m_programParameters = parametersInForce();
  // The saved program is the plan's finished program, as a run leaves one,
  // until an input changes.
  setPlanningFailure(QString());
  setInputsChanged(false);
  // recalculateWarnings judges the workplans only at 100.
  setProgress(100);
  return {};
}

QString OGeneratedPlan::restoreSavedProgram(const QByteArray& bytes, const QList<SavedWorkplan>& layout,
                                           const QJsonObject& madeWith) {
  const QString problem = takeSavedProgram(bytes, layout);
  if (!problem.isEmpty())
    return problem;
  // takeSavedProgram has just set m_programParameters to those in force, so this compares the
  // saved record with the present settings. Any difference outside the machine model, a different
  // set of mapped tools included, is reported as other tool settings.
  if (!madeWith.isEmpty() && madeWith != m_programParameters) {
    const bool otherModel = madeWith.value(LibraryJsonKey::kMillVersion) !=
                            m_programParameters.value(LibraryJsonKey::kMillVersion);
    planAgainWithoutSavedProgram(otherModel ? QStringLiteral("it was made for another machine model")
                                            : QStringLiteral("it was made with other tool settings"));
    // Empty although a new plan was started: the program itself was readable. savedGCodeWasLoaded
    // is not emitted, as the program is being replaced.
    return {};
  }
  emit savedGCodeWasLoaded();
  return {};
}

// Takes the parameters in force as those the program was made with, so it never starts a replan.
bool OGeneratedPlan::loadFromByteArray(QByteArray arg) { return takeSavedProgram(arg, {}).isEmpty(); }

bool OGeneratedPlan::restoreGeneratedGcodeFromFile(QUrl url) { return restoreSavedProgram(readFileBytes(url), {}).isEmpty(); }

void OGeneratedPlan::planAgainWithoutSavedProgram(const QString& reason) {
  // Comes before the sentence is stored, because the sentence lasts only until the plan is
  // generated again and belongs to the run started here. The reason is a clause that fits after
  // "because", such as "it is empty".
  generateGcodeNow();
  if (reason.isEmpty())
    return;
  m_savedProgramProblem =
      QStringLiteral("The saved program could not be used because %1, so the plan was planned again.").arg(reason);
  recalculateWarnings();
}

void OGeneratedPlan::forgetSavedProgramProblem() {
  if (m_savedProgramProblem.isEmpty())
    return;
  m_savedProgramProblem.clear();
  recalculateWarnings();
}

QString OGeneratedPlan::nothingToMillMessage() const {
  // Not planned since its inputs changed, the plan has no program to judge
  // its tools by.
  if (needsGCodeRegenerated())
    return notGeneratedMessage();
  return QStringLiteral("Nothing to mill - tool may be too large");
}

void OGeneratedPlan::recalculateWarnings() {
  OPlan::recalculateWarnings();
  if (!m_savedProgramProblem.isEmpty())
    messages()->addMessage(OPlanMessage(OPlanMessage::Warning, m_savedProgramProblem, this));
  // A failed run explains the missing workplans by itself, so the checks below, which would add a
  // second reason, are skipped.
  if (!m_planningFailure.isEmpty()) {
    messages()->addMessage(OPlanMessage(OPlanMessage::Failure, m_planningFailure, this));
    return;
  }
  // Below 100 the workplans are not final, and an empty list would be reported as a failure while
  // the run is still going.
  if (progress() != 100 || tools()->mappedTools().isEmpty())
    return;
  if (workplans().isEmpty()) {
    messages()->addMessage(OPlanMessage(OPlanMessage::Failure,
                                        nothingSelectedToCut() ? QStringLiteral("No parts to mill are selected")
                                                               : nothingToMillMessage(),
                                        this));
  } else if (m_hasUncuttableGeometry) {
    messages()->addMessage(
        OPlanMessage(OPlanMessage::Warning, QStringLiteral("Marked areas need a smaller tool"), this, uncuttableHelpUrl()));
  }
}

void OGeneratedPlan::addDefaultToolWarning() {
  OMillStock* stock = parentStock();
  // A plan without a stock counts as one of unknown material and goes on to the check.
  if (progress() != 100 || (stock && stock->laminate()))
    return;
  const QList<OMillTool*> mapped = tools()->mappedTools();
  if (std::any_of(mapped.begin(), mapped.end(), [](OMillTool* tool) { return tool->source() == OMillTool::Default; }))
    messages()->addMessage(
        OPlanMessage(OPlanMessage::Warning, QStringLiteral("Default tools may break in some materials!"), this));
}

void OGeneratedPlan::addWideStepoverWarning() {
  if (progress() != 100)
    return;
  // A tool mapped to two keys is named once.
  QSet<OMillTool*> seen;
  for (OMillTool* tool : tools()->mappedTools()) {
    if (seen.contains(tool))
      continue;
    seen.insert(tool);
    // Read without the clamp of machiningPropertiesFor, so the warning judges and quotes the
    // library's own setting: 1.2 is shown as 120 %.
    const double stepover = OMillingParameterLibrary::instance()->propertiesFor(m_millVersion, tool).stepover;
    // Written as a negation so that a NaN stepover is skipped as well; exactly 1 gives no warning.
    if (!(stepover > 1))
      continue;
    messages()->addMessage(OPlanMessage(
        OPlanMessage::Warning,
        QStringLiteral("The stepover of \u201c%1\u201d is %2 % of its diameter: passes farther apart than the tool is "
                       "wide leave ribs standing, so the pocket is cleared at 100 %. Set a smaller stepover in the "
                       "Tool Library.")
            .arg(tool->name(), QString::number(stepover * 100, 'g', 6)),
        this));
  }
}

void OGeneratedPlan::adjustOffsetToAvoidFixturing() {
  OMillStock* stock = parentStock();
  if (!stock)
    return;
  const geode::Box2 extent = scaledExtent();
  geode::Vec3 offset = placement()->offset();
  offset.x = fixtureClearance(stock->size().x, extent.max.x - extent.min.x);
  placement()->setOffset(offset);
  // Read back from the placement, so that y is changed on top of the offset it holds after the x
  // step. z is passed through as read.
  offset = placement()->offset();
  offset.y = fixtureClearance(stock->size().y, extent.max.y - extent.min.y);
  placement()->setOffset(offset);
}
