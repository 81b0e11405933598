/*
 * Copies the inner message character by character, so nested contexts indent two blanks deeper per
 * level.
 */
#include "motion/errors.h"

namespace qvd {

ContextualError::ContextualError(const std::string& context, const ErrorBase& inner)
    : text_(context + ":\n") {
  for (const char* p = inner.message(); *p; ++p) {
    if (text_.back() == '\n') text_ += "  ";
    text_ += *p;
  }
}

}  // namespace qvd
