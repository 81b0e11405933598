// A machine job: the lines the driver hands one by one to the line writer,
// optionally wrapped in a sandbox and followed by a completion mark.
#pragma once

#include <QString>
#include <QUuid>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "geode/core/noncopyable.h"
#include "link/OTinyGState.h"
#include "link/OTouchoffRelativePoint.h"
#include "link/OWorkplanID.h"
#include "motion/canonical_machine_state.h"

class QDebug;

// Line order of a job with both flags: lead-in, sandbox entry, body lines,
// sandbox exit, mark. Only `currentIndex` changes once the job is queued; the
// job is read by one thread at a time.
//
// Lines given as text never turn the rotary axis with the tool down: before
// a line that moves A (a motion word and an A word) the job lifts the tool to
// machine Z 0 (kLiftLine), unless it already did so with no Z move since. A
// line that moves A without a motion word of its own (a console line the
// user typed, whose mode only the controller knows) is sent as it is.
class OMachineRunnable : public geode::Noncopyable {
public:
  using UPtr = std::unique_ptr<OMachineRunnable>;
  using Callback = std::function<void()>;

  enum LineKind : std::int32_t {
    Empty = 0,
    GCode = 1,
    Comment = 2,
    Message = 3,  // a comment beginning "(MSG@" or "(MSG,", any case; or a job's mark
    Json = 4,     // begins "{"
    Control = 5,  // real-time characters: begins "!", "%", "~" or 0x18
  };

  enum Flag : std::int32_t {
    Sandbox = 1,         // the first line writes jobState, the last restores restoreState
    CompletionMark = 2,  // a final line that the controller echoes when it gets there
    Jog = 4,             // dropped unsent when a stop goes out
  };

  enum LineSource { Invalid = -1, SandboxEntry = 0, SandboxExit = 1, Body = 2, Mark = 3, LeadIn = 4 };

  struct LineTuple {
    QString text;  // null: no line
    LineKind kind = Empty;
  };

  struct LinePosition {
    LineSource source = Invalid;
    std::uint32_t bodyIndex = 0;  // for Body and LeadIn
  };

  // The line that lifts the tool before a turn of the rotary axis.
  static const QString kLiftLine;

  // Splits the text into lines and cleans each up (see the .cpp); a text
  // without any line gives a job without body lines and a warning.
  OMachineRunnable(const QString& text, const qvd::CanonicalMachineState& state, int flags,
                   Callback callback = {});
  // With defaultJobState().
  OMachineRunnable(const QString& text, int flags, Callback callback = {});
  virtual ~OMachineRunnable();

  virtual std::uint32_t bodyLineCount() const;
  // Index below bodyLineCount().
  virtual LineTuple bodyLine(std::uint32_t index) const;

  // The default state of jobs: a default machine state in G55.
  static const qvd::CanonicalMachineState& defaultJobState();
  // Classifies one line by its first characters; the line writer uses it on
  // what the controller sends too.
  static LineKind lineKind(const QString& line);

  // Lines sent before everything else of the job, once the driver's
  // questions about it are answered, cleaned and lifted as the text of a
  // job is; they run in the controller's state as it is, so they say what
  // they need (the sandbox entry follows them).
  void setLeadIn(const QString& text);
  const std::vector<LineTuple>& leadIn() const { return m_leadIn; }

  // Lead-in and body lines, + 2 with Sandbox, + 1 with CompletionMark.
  std::uint32_t totalLines() const;
  // Invalid for an index at or beyond totalLines().
  LinePosition lineSource(std::uint32_t index) const;
  // The line at an index; an invalid index gives "\n" and a warning.
  LineTuple lineAt(std::uint32_t index) const;
  LineTuple currentLine() const { return lineAt(currentIndex); }
  bool isOnLastLine() const { return currentIndex + 1 >= totalLines(); }
  bool isFinished() const { return currentIndex >= totalLines(); }

  // The state that the sandbox exit line restores.
  void setModalState(const qvd::CanonicalMachineState& state) { m_restoreState = state; }

  int flags() const { return m_flags; }
  QString markId() const { return m_markId; }
  bool hasGCode() const { return m_hasGCode; }
  const std::vector<LineTuple>& lines() const { return m_lines; }
  const qvd::CanonicalMachineState& jobState() const { return m_jobState; }
  const qvd::CanonicalMachineState& restoreState() const { return m_restoreState; }

  // Set and read by the job's owners: the maker, the workplan and the driver.
  Callback callback;
  QString label;
  std::uint32_t currentIndex = 0;
  QUuid toolId;
  OWorkplanID verificationJob;
  OTouchoffRelativePoint workOrigin;
  OTinyGState::CoordSystem coordinateSystem = OTinyGState::G55;

private:
  LineTuple sandboxLine(const qvd::CanonicalMachineState& state, const char* note) const;

  std::vector<LineTuple> m_lines;
  std::vector<LineTuple> m_leadIn;
  bool m_hasGCode = false;
  int m_flags = 0;
  qvd::CanonicalMachineState m_restoreState;
  qvd::CanonicalMachineState m_jobState;
  QString m_markId;
};

// "OMachineRunnable(<label, workplan address or first line> lines: <total>)".
QDebug operator<<(QDebug debug, const OMachineRunnable& job);
QDebug operator<<(QDebug debug, const OMachineRunnable::UPtr& job);
