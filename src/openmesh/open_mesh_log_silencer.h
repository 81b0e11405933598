// Quiets OpenMesh's log streams for a scope.
#pragma once

namespace geode {

// Disables the chosen OpenMesh streams (omlog, omerr, omout) and, at the end
// of its scope, re-enables every stream that was enabled when it was made.
// The enabled flags are process-wide, so this is not thread-safe.
class OpenMeshLogSilencer {
 public:
  OpenMeshLogSilencer(bool log, bool err, bool out);
  ~OpenMeshLogSilencer();
  OpenMeshLogSilencer(const OpenMeshLogSilencer&) = delete;
  OpenMeshLogSilencer& operator=(const OpenMeshLogSilencer&) = delete;

 private:
  bool log_enabled_, err_enabled_, out_enabled_;
};

}  // namespace geode
