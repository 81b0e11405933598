// The command templates among the resources, rendered with representative
// values, and the printing of numbers into them.
#include "link/OTemplatedRunnable.h"

#include <QLocale>
#include <QStringList>
#include <gtest/gtest.h>
#include <cmath>

#include "support/log_capture.h"

namespace {

using Kind = OMachineRunnable::LineKind;

// The lines a job holds, without their newlines; comments marked "#".
QStringList jobLines(const OMachineRunnable& job) {
  QStringList lines;
  for (const OMachineRunnable::LineTuple& line : job.lines()) {
    QString text = line.text;
    // Drops the newline that ends each line's text. A line stored without one would lose its last
    // real character and fail the comparison.
    text.chop(1);
    lines << (line.kind == Kind::Comment ? "# " + text : text);
  }
  return lines;
}

QStringList templateJobLines(const char* name, const QVariantMap& variables) {
  // Flags of 0 ask for no mark, so the list holds the template's own lines and nothing added to
  // them. The temporary job lives until the full expression ends, long enough for jobLines to copy
  // the texts.
  return jobLines(*OTemplatedRunnable::fromResource(QString::fromLatin1(name), variables, 0));
}

// The order counts, because whole lists are compared. The first entry sets a value instead of
// asking for one, and the list for MachineInit_edge relies on it being first when it leaves it
// out.
const char* const kInitQueries[] = {
    R"({"mt":600})",   R"({"sys":null})", R"({"x":null})",   R"({"y":null})",   R"({"z":null})",
    R"({"a":null})",   R"({"4":null})",   R"({"3":null})",   R"({"2":null})",   R"({"1":null})",
    R"({"p1":null})",  R"({"g55":null})", R"({"g56":null})", R"({"g57":null})", R"({"g58":null})",
    R"({"g59":null})", R"({"udd":null})", R"({"uda":null})", R"({"udb":null})", R"({"udc":null})"};

QStringList initQueries() {
  QStringList lines;
  for (const char* line : kInitQueries) lines << line;
  return lines;
}

TEST(TemplateTest, EveryTemplateRendersIntoTheLinesTheControllerExpects) {
  // The adjacent raw literals join into one line without a break. Reports are compared as text, so
  // the order of the keys and the bare t matter just as much as which keys are there.
  const QString g2Report = QStringLiteral(
      R"({"sr":{"mpox":t,"mpoy":t,"mpoz":t,"posx":t,"posy":t,"posz":t,"unit":t,"stat":t,"coor":t,"momo":t,)"
      R"("dist":t,"home":t,"mots":t,"plan":t,"line":t,"path":t,"frmo":t,"prbe":t,"safe":t,"estp":t,"spc":t,)"
      R"("hold":t,"macs":t,"cycs":t,"sps":t,"feed":t}})");
  // Asks for the offsets ofsx to ofsz and g55x to g55z where the g2 report asks for posx to posz.
  const QString avrReport = QStringLiteral(
      R"({"sr":{"mpox":t,"mpoy":t,"mpoz":t,"ofsx":t,"ofsy":t,"ofsz":t,"g55x":t,"g55y":t,"g55z":t,"unit":t,)"
      R"("stat":t,"coor":t,"momo":t,"dist":t,"home":t,"hold":t,"macs":t,"cycs":t,"mots":t,"plan":t,"line":t,)"
      R"("path":t,"frmo":t,"prbe":t}})");
  // Unlike the other two reports, this one covers the fourth axis with mpoa and posa, and it asks
  // for mark.
  const QString edgeReport = QStringLiteral(
      R"({"sr":{"mpox":t,"mpoy":t,"mpoz":t,"mpoa":t,"posx":t,"posy":t,"posz":t,"posa":t,"unit":t,"stat":t,)"
      R"("coor":t,"momo":t,"dist":t,"home":t,"mots":t,"plan":t,"line":t,"path":t,"frmo":t,"prbe":t,"safe":t,)"
      R"("estp":t,"spc":t,"hold":t,"macs":t,"cycs":t,"sps":t,"feed":t,"mark":t}})");
  // A comment line expected from both MachineInit with g2 set and MachineInit_edge, so it is kept
  // in one place.
  const QString reportKeys = QStringLiteral(
      R"(# ("mpox","mpoy","mpoz","ofsx","ofsy","ofsz","g55x","g55y","g55z","unit","stat","coor","momo",)"
      R"("dist","home","mots","plan","line","path","frmo","prbe","safe","estp","spc","hold","macs","cycs","sps"))");

  // Comments in a template become lines of the job, so they are expected here too. Rewording one
  // in the resource means changing it here as well.
  QStringList machineInitG2{
      QStringLiteral(
          R"(# ({"sr":{"mpox":t,"mpoy":t,"mpoz":t,"ofsx":t,"ofsy":t,"ofsz":t,"g55x":t,"g55y":t,"g55z":t,)"
          R"("unit":t,"stat":t,"coor":t,"momo":t,"dist":t,"home":t,"mots":t,"plan":t,"line":t,"path":t,)"
          R"("frmo":t,"prbe":t,"ilck":t,"estp":t,"spc":t}}))"),
      reportKeys,
      g2Report,
      "# (junction acceleration can be much higher than default of 100,000)",
      R"({"sys":{"ja":1000000}})",
      R"({"ss":null})"};
  machineInitG2 << initQueries() << R"({"hom":null})"
                << R"({"sr":null})"
                << R"({"fxa":null})";
  // The same template with g2 false: no comments, no settings for ja or ss, and no closing fxa
  // query.
  QStringList machineInitAvr{avrReport};
  machineInitAvr << initQueries() << R"({"hom":null})"
                 << R"({"sr":null})";
  QStringList machineInitEdge{
      reportKeys,
      edgeReport,
      QStringLiteral(
          R"(# ({"sr":{"mpox":t,"mpoy":t,"mpoz":t,"posx":t,"posy":t,"posz":t,"unit":t,"stat":t,"coor":t,)"
          R"("momo":t,"dist":t,"home":t,"mots":t,"plan":t,"line":t,"path":t,"frmo":t,"prbe":t,"safe":t,)"
          R"("estp":t,"spc":t,"hold":t,"macs":t,"cycs":t,"sps":t,"feed":t,"fro":t,"spo":t, "mark":t}}))"),
      "# (junction acceleration changed format, leaving at default)",
      R"(# ({"sys":{"jt":1000000}}))",
      R"({"in":null})",
      R"({"mt":600})",
      R"({"fro":1.0})",
      R"({"tro":1.0})",
      R"({"spo":1.0})"};
  // mid(1) skips the {"mt":600} at the head of the shared list, since this template sends it
  // earlier, before the override resets. The other 19 entries follow in their order.
  machineInitEdge << initQueries().mid(1) << R"({"tofs":null})"
                  << R"({"tuid":null})"
                  << R"({"hom":null})"
                  << R"({"sr":null})"
                  << R"({"fxa":null})";

  struct Case {
    const char* name;
    QVariantMap variables;
    QStringList expected;
  };
  // Some values are chosen for their edges. ProbeCycleFinish without a retract renders no line at
  // all, and an empty codeC leaves no blank line behind. The code may be a number or a text, 38.2
  // or "38.3". In SetCachedBracket the top corners travel in the z and a fields, so topLeftX 12
  // and topLeftY 49.55 end up as "z":12,"a":49.55. Tiny remainders are rounded away but leave a
  // trace: 1e-7 prints as 0.0 and -42.0000004 as -42.0, while an exact 0 prints as 0.
  const Case kCases[] = {
      {"Jog", {{"axis", "x"}, {"pos", -12.5}}, {R"({"jogx":-12.5})"}},
      {"MachineInit", {{"g2", true}}, machineInitG2},
      {"MachineInit", {{"g2", false}}, machineInitAvr},
      {"MachineInit_edge", {}, machineInitEdge},
      {"MachineInit_edge_part2", {}, {"G28.3A0", "G10L20P2A0", "G10L20P1A0"}},
      {"PostCancel",
       {{"retractZ", true}},
       {"M5", "G53G0Z0", R"({"fro":1.0})", R"({"tro":1.0})", R"({"spo":1.0})"}},
      {"PostCancel", {{"retractZ", false}}, {"M5", R"({"fro":1.0})", R"({"tro":1.0})", R"({"spo":1.0})"}},
      {"ProbeCycleFinish",
       {{"axis", "Z"}, {"pos", -3.0}, {"retract", 1.5}, {"mk1ReprobeRetract", 0.75}},
       {"G91G0Z0.75", "G38.2Z-3F20", "G91G0Z1.5"}},
      {"ProbeCycleFinish", {{"axis", "X"}, {"pos", 10.0}}, {}},
      {"ProbeCycleStart",
       {{"axis", "Z"}, {"pos", -25.0}, {"speed", 40.0}, {"code", 38.2}, {"codeB", 91}, {"codeC", "G54"}},
       {R"({"prbr":t})", "# (setting prbin probe input is a patch for a firmware issue, may remove later)",
        R"({"prbin":5})", "G54", "G91", "G38.2Z-25F40"}},
      {"ProbeCycleStart",
       {{"axis", "A"}, {"pos", 7.125}, {"speed", 12.5}, {"code", "38.3"}, {"codeB", 90}, {"codeC", ""}},
       {R"({"prbr":t})", "# (setting prbin probe input is a patch for a firmware issue, may remove later)",
        R"({"prbin":5})", "G90", "G53G0Z0", "G38.3A7.125F12.5"}},
      {"RefreshStatus", {}, {R"({"rx":""})", R"({"sr":""})", R"({"qr":""})", R"({"hom":""})"}},
      {"RequestCoordinates",
       {},
       {R"({"g55":null})", R"({"g56":null})", R"({"g57":null})", R"({"g58":null})", R"({"g59":null})"}},
      {"RequestSettings", {}, {R"({"x":null})",   R"({"y":null})",   R"({"z":null})",   R"({"a":null})",
                               R"({"b":null})",   R"({"c":null})",   R"({"1":null})",   R"({"2":null})",
                               R"({"3":null})",   R"({"4":null})",   R"({"sys":null})", R"({"g54":null})",
                               R"({"g55":null})", R"({"g56":null})", R"({"g57":null})", R"({"g58":null})",
                               R"({"g59":null})", R"({"g92":null})", R"({"g28":null})", R"({"g30":null})",
                               R"({"uda":null})", R"({"udb":null})", R"({"udc":null})", R"({"udd":null})",
                               R"({"jid":null})", R"({"p1":null})"}},
      {"SetATCTool",
       {{"slot", 3}, {"uuid", "5f0c2a9e41d34b7a9c1e8f2d6b3a7c40"}},
       {R"({"tuid3":"0x5f0c2a9e41d34b7a9c1e8f2d6b3a7c40"})", R"({"tuid":null})"}},
      {"SetATCToolOffset",
       {{"slot", 8}, {"toolOffset", -14.87}},
       {R"({"tofs8":-14.87})", R"({"tofs":null})"}},
      {"SetCachedBracket",
       {{"bottomLeftX", 12.0},
        {"bottomLeftY", 30.5},
        {"topLeftX", 12.0},
        {"topLeftY", 49.55},
        {"bottomRightX", 0.0},
        {"bottomRightY", 0.0},
        {"topRightX", -0.25},
        {"topRightY", 1e-7}},
       {R"({"g57":{"x":12,"y":30.5,"z":12,"a":49.55}})", R"({"g58":{"x":0,"y":0,"z":-0.25,"a":0.0}})"}},
      {"SetCachedTool",
       {{"uuid0", "5f0c2a9e"}, {"uuid1", "41d34b7a"}, {"uuid2", "9c1e8f2d"}, {"uuid3", "6b3a7c40"}},
       {R"({"uda":{"0":"0x5f0c2a9e","1":"0x41d34b7a","2":"0x9c1e8f2d","3":"0x6b3a7c40"}})"}},
      {"SetCachedToolOffset", {{"toolOffset", -14.87}}, {R"({"g55":{"c":-14.87}})"}},
      // No offset is written as 0, which must stay a number.
      {"SetCachedToolOffset", {{"toolOffset", 0.0}}, {R"({"g55":{"c":0}})"}},
      {"SetMilledTime",
       {{"milledtime", "fa0"}, {"lasttensioned", "ffffffff"}},
       {R"({"udb":{"0":"0xfa0","1":"0xffffffff","2":"0x0","3":"0x0"}})"}},
      {"SetWorkOrigin", {{"x", 10.25}, {"y", -3.0}, {"z", 0.1}, {"coord", 2}}, {"G10L2P2X10.25Y-3Z0.1"}},
      {"SetWorkOrigin", {{"x", 0.0}, {"y", 1e-7}, {"z", -42.0000004}, {"coord", 1}}, {"G10L2P1X0Y0.0Z-42.0"}},
  };
  LogCapture log;  // a probing finish without sections has no lines, and says so
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(templateJobLines(c.name, c.variables), c.expected);
  }
}

TEST(TemplateTest, RenderingFillsInTheValuesAndKeepsTheRestVerbatim) {
  // Spaces and the carriage return must survive, so rendering may not trim or normalise what lies
  // between the tags.
  EXPECT_EQ(OTemplatedRunnable::render(QStringLiteral("G10 L2 P{{coord}} X{{x}} Y{{y}} Z{{z}}\r\n"),
                                       {{"x", 10.25}, {"y", -3.0}, {"z", 0.1}, {"coord", 2}}),
            QStringLiteral("G10 L2 P2 X10.25 Y-3 Z0.1\r\n"));
  // Three closing braces meet here: the first two end the tag and the third belongs to the JSON,
  // giving {"jogy":250}.
  EXPECT_EQ(OTemplatedRunnable::render(QStringLiteral("{\"jog{{axis}}\":{{pos}}}"),
                                       {{"axis", "y"}, {"pos", 250.0}}),
            QStringLiteral("{\"jogy\":250}"));
}

TEST(TemplateTest, NumbersPrintAsPlainDecimalsWhateverTheLocale) {
  struct Case {
    QVariant value;
    const char* expected;
  };
  // An exact whole number prints without a point, as 100.0 gives 100. A value that only rounds to
  // a whole one keeps a decimal, as 3.0000001 gives 3.0. The fifth decimal of -0.00001 is still
  // kept, and 1e8 is written out because exponents are never expected. True prints as a word,
  // whereas false, an empty text and an invalid value print nothing.
  const Case kCases[] = {
      {12.5, "12.5"},
      {100.0, "100"},
      {0.1 + 0.2, "0.3"},
      {3.0000001, "3.0"},
      {0.00000015, "0.0"},
      {1e-07, "0.0"},
      {-3.0, "-3"},
      {-0.00001, "-0.00001"},
      {1234567.8125, "1234567.8125"},
      {1e8, "100000000"},
      {2.5e-4, "0.00025"},
      {0.0, "0"},
      {true, "true"},
      {7, "7"},
      {-12, "-12"},
      {QString("G54"), "G54"},
      {false, ""},
      {QString(), ""},
      {QVariant(), ""},
  };
  // A default-constructed QLocale takes the current default, so it has to be made before the
  // default is replaced.
  const QLocale previous;
  // Formatting that followed this locale would turn 12.5 into 12,5, which the comparison catches.
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));  // decimal comma
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.value.toString().toStdString());
    EXPECT_EQ(OTemplatedRunnable::render(QStringLiteral("{{v}}"), {{"v", c.value}}), QString(c.expected));
  }
  // The default locale is shared by the whole process, so later tests would inherit the German
  // one. The loop uses EXPECT and not ASSERT, which means a failed case still reaches this line.
  QLocale::setDefault(previous);
}

TEST(TemplateTest, SectionsOpenForEveryNumberButNotForFalseOrEmptyValues) {
  struct Case {
    QVariant value;
    const char* expected;
  };
  // Zero opens a section, both as a double and as an integer, so a template can tell a value of 0
  // from one that was not given. Only false, empty and invalid values close it.
  const Case kCases[] = {
      {0.0, "yes"},  {0, "yes"},          {true, "yes"},      {QString("x"), "yes"},
      {false, "no"}, {QString(""), "no"}, {QVariant(), "no"}, {QVariantList(), "no"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.value.toString().toStdString());
    // The section and its inverse stand side by side, so exactly one word must appear. If the two
    // disagreed about a value, the result would be "yesno" or nothing.
    EXPECT_EQ(OTemplatedRunnable::render(QStringLiteral("{{#v}}yes{{/v}}{{^v}}no{{/v}}"), {{"v", c.value}}),
              QString(c.expected));
  }
  // A variable that is not in the map behaves like an empty one: it prints nothing and opens the
  // inverted section.
  EXPECT_EQ(OTemplatedRunnable::render(QStringLiteral("[{{missing}}]{{^missing}}no{{/missing}}"), {}),
            QStringLiteral("[]no"));
}

TEST(TemplateTest, MissingTemplateGivesAJobWithOnlyItsMark) {
  LogCapture log;
  const OMachineRunnable::UPtr plain = OTemplatedRunnable::fromResource("NoSuchTemplate", {}, 0);
  // The caller still gets a job and not a null pointer; it simply has no lines.
  EXPECT_EQ(plain->totalLines(), 0u);
  const OMachineRunnable::UPtr marked =
      OTemplatedRunnable::fromResource("NoSuchTemplate", {}, OMachineRunnable::CompletionMark);
  // The mark is added even though the template gave nothing, so whoever waits for it still has a
  // line to wait for. The assertion also guards lineAt(0) below.
  ASSERT_EQ(marked->totalLines(), 1u);
  // The number is taken from the job itself, so the test does not depend on how many marks were
  // handed out before.
  EXPECT_EQ(marked->lineAt(0).text, QStringLiteral("{\"msg\":\"@mark:%1\"}\n").arg(marked->markId()));
}

TEST(TemplateTest, TemplatedJobKeepsFlagsAndCallback) {
  int calls = 0;
  const OMachineRunnable::UPtr job = OTemplatedRunnable::fromResource(
      "SetWorkOrigin", {{"x", 1.0}, {"y", 2.0}, {"z", 3.0}, {"coord", 2}},
      OMachineRunnable::Sandbox | OMachineRunnable::CompletionMark, [&calls] { ++calls; });
  // The template gives one line and the mark is another; the remaining two come with the Sandbox
  // flag. They enclose the template's line, which is why it is found at index 1 and the mark at
  // index 3.
  EXPECT_EQ(job->totalLines(), 4u);
  EXPECT_EQ(job->lineAt(1).text, QStringLiteral("G10L2P2X1Y2Z3\n"));
  EXPECT_EQ(job->lineAt(3).kind, Kind::Message);  // a G-code job's mark
  // Stops the test if the callback was lost, since the next line calls it.
  ASSERT_TRUE(job->callback);
  job->callback();
  // Exactly one call also shows that building the job did not run the callback by itself.
  EXPECT_EQ(calls, 1);
}

}  // namespace
