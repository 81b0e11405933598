// A machine job made from a command template: a Mustache text among the
// resources (":/nc/<name>.nc") rendered over a map of named values.
#pragma once

#include <QString>
#include <QVariantMap>

#include "link/OMachineRunnable.h"

// Differs from a plain job only in how its text is made; rendering happens
// once, at construction.
class OTemplatedRunnable : public OMachineRunnable {
public:
  // Renders `templateText` and builds the job from it with the default job
  // state.
  OTemplatedRunnable(const QString& templateText, const QVariantMap& variables, int flags,
                     Callback callback = {});

  // The template ":/nc/<name>.nc". A missing template gives empty text, so a
  // job without body lines (with flag CompletionMark still its mark line).
  static OMachineRunnable::UPtr fromResource(const QString& name, const QVariantMap& variables, int flags,
                                             Callback callback = {});

  // Mustache rendering: {{name}} inserts the value (escaped), sections keep
  // their content for a value that is not false, inverted sections for one
  // that is false or missing. False are: false, empty text, an invalid
  // variant and empty lists or maps; numbers never are. Doubles print as
  // plain decimals, never with an exponent: integral values as integers
  // (100.0 -> "100"), others rounded to six decimals without trailing zeros
  // but with at least one decimal (3.0000001 -> "3.0", 1e-07 -> "0.0").
  // Mustache errors are not reported: a broken template renders as it comes.
  static QString render(const QString& templateText, const QVariantMap& variables);
};
