// The controller's settings as JSON groups ("sys", axes, motors, offsets,
// user data, tool tables) with the firmware's ways of naming them: a whole
// group ("g55"), a member of the system group by its own name ("qv"), or a
// group member flattened into one key ("g55x", "tofs3", "xvm").
//
// The user-data groups, the work offsets and the tool-changer tables survive
// a restart: with a state file they are written to it on every change and
// read back at start.
#pragma once

#include "sim_json.h"
#include "sim_profile.h"

#include <optional>
#include <string>
#include <string_view>

namespace sim {

class SettingsStore {
public:
  SettingsStore(const Profile& profile, std::string stateFile);

  struct Result {
    int status;
    Json value;  // what the response carries under the key
  };

  Result query(std::string_view key) const;
  // A group takes an object and merges it member by member.
  Result assign(std::string_view key, const Json& value);

  double number(std::string_view group, std::string_view member) const;
  // Offsets written by G-code (G10, G92); kept groups are saved.
  void setNumber(std::string_view group, std::string_view member, double value);

  // {"defa":1}: everything, kept groups included, back to factory values.
  void restoreDefaults();
  // Power cycle: what is not kept goes back to factory values.
  void resetVolatile();

private:
  struct Slot {
    std::string group;   // empty: a top-level scalar
    std::string member;  // empty: the whole group (or the scalar itself)
  };

  Json defaults() const;
  std::optional<Slot> resolve(std::string_view key) const;
  const Json* at(const Slot& slot) const;
  int store(const Slot& slot, const Json& value);
  bool isKept(std::string_view group) const;
  void save() const;
  void load();

  Profile m_profile;
  std::string m_stateFile;
  Json m_values;
};

}  // namespace sim
