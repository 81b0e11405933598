/*
 * Holds the settings as one JSON tree, built from factory values for the profile and then overlaid
 * with the kept groups from the state file. Each request goes through resolve, which turns a key
 * into a group and member; at reads that slot and store checks and writes it. Changes to kept
 * groups are written out at once by save. Kept groups must exist in the tree at all times, since
 * several methods look them up and dereference the result unchecked.
 */
#include "sim_settings.h"

#include "sim_status.h"

#include <array>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace sim {

namespace {

constexpr std::array<const char*, 6> kAxisNames = {"x", "y", "z", "a", "b", "c"};
// In these groups store takes numbers only and rebuilds each one with the same precision argument,
// 3, that defaults uses, so a value prints alike whoever wrote it.
constexpr std::array<const char*, 10> kCoordinateGroups = {"g54", "g55", "g56", "g57", "g58",
                                                           "g59", "g92", "g28", "g30", "tofs"};
// The groups that save writes, load reads and resetVolatile carries over. A name added here must
// also be set in defaults, because save and resetVolatile dereference the lookup without a test.
constexpr std::array<const char*, 12> kKeptGroups = {"uda", "udb", "udc", "udd", "g54", "g55",
                                                     "g56", "g57", "g58", "g59", "tofs", "tuid"};
constexpr std::array<const char*, 6> kReadOnly = {"fb", "fbs", "fv", "hp", "hv", "id"};

template <size_t N>
bool contains(const std::array<const char*, N>& names, std::string_view name) {
  for (const char* n : names)
    if (name == n) return true;
  return false;
}

Json axisGroup(double am, double vm, double tn, double tm) {
  Json g = Json::object();
  g.set("am", Json::number(am));
  g.set("vm", Json::number(vm));
  g.set("fr", Json::number(vm));
  g.set("tn", Json::number(tn, 3));
  g.set("tm", Json::number(tm, 3));
  g.set("jm", Json::number(5000));
  g.set("hi", Json::number(0));
  g.set("hd", Json::number(0));
  g.set("sv", Json::number(500));
  g.set("lv", Json::number(100));
  g.set("lb", Json::number(2, 3));
  g.set("zb", Json::number(1, 3));
  return g;
}

Json numberedGroup(int first, int last, const Json& value) {
  Json g = Json::object();
  for (int i = first; i <= last; ++i) g.set(std::to_string(i), value);
  return g;
}

}  // namespace

// defaults reads m_profile, so that member must stay declared ahead of m_values. load comes last
// and replaces single factory values with saved ones.
SettingsStore::SettingsStore(const Profile& profile, std::string stateFile)
    : m_profile(profile), m_stateFile(std::move(stateFile)), m_values(defaults()) {
  load();
}

Json SettingsStore::defaults() const {
  Json v = Json::object();
  Json sys = Json::object();
  // A build text that does not read as a number gives 0 here, while "fbs" below still carries the
  // text itself.
  sys.set("fb", Json::number(parseNumber(m_profile.build).value_or(0), 2));
  sys.set("fbs", Json::string(m_profile.build + "-sim"));
  sys.set("fv", Json::number(parseNumber(m_profile.version).value_or(0), 2));
  sys.set("hp", Json::integer(m_profile.hardwarePlatform));
  sys.set("hv", Json::integer(0));
  sys.set("id", Json::string("SIM-" + std::to_string(m_profile.type)));
  sys.set("ja", Json::number(100000));
  sys.set("ct", Json::number(0.01, 4));
  sys.set("mt", Json::number(2));
  sys.set("ec", Json::integer(0));   // 1: lines end in CR LF
  sys.set("jv", Json::integer(4));
  sys.set("qv", Json::integer(m_profile.queueReportsByDefault));
  sys.set("sv", Json::integer(1));   // filtered automatic status reports
  sys.set("si", Json::integer(250)); // ms between status reports while moving
  sys.set("gco", Json::integer(1));  // coordinate system after program end
  if (m_profile.watchdog) sys.set("wdog", Json::integer(0));
  v.set("sys", sys);

  v.set("x", axisGroup(1, 1500, 0, 140));
  v.set("y", axisGroup(1, 1500, 0, 120));
  v.set("z", axisGroup(1, 1000, -60, 0));
  v.set("a", axisGroup(1, 3600, -360, 360));
  v.set("b", axisGroup(0, 3600, -360, 360));
  v.set("c", axisGroup(0, 3600, -360, 360));
  for (int motor = 1; motor <= 4; ++motor) {
    Json m = Json::object();
    m.set("ma", Json::integer(motor - 1));
    m.set("sa", Json::number(1.8, 3));
    m.set("tr", Json::number(8, 3));
    m.set("mi", Json::integer(8));
    m.set("po", Json::integer(0));
    m.set("pm", Json::integer(2));
    v.set(std::to_string(motor), m);
  }
  Json pwm = Json::object();
  pwm.set("frq", Json::number(100));
  pwm.set("csl", Json::number(1000));
  pwm.set("csh", Json::number(2000));
  pwm.set("cpl", Json::number(0, 3));
  pwm.set("cph", Json::number(1, 3));
  pwm.set("pof", Json::number(0, 3));
  v.set("p1", pwm);

  Json offsets = Json::object();
  for (const char* axis : kAxisNames) offsets.set(axis, Json::number(0, 3));
  for (const char* group : {"g54", "g55", "g56", "g57", "g58", "g59", "g92", "g28", "g30"})
    v.set(group, offsets);
  for (const char* group : {"uda", "udb", "udc", "udd"})
    v.set(group, numberedGroup(0, 3, Json::string("0x0")));
  v.set("tofs", numberedGroup(1, 8, Json::number(0, 3)));
  v.set("tuid", numberedGroup(1, 8, Json::string("0x0")));
  v.set("in", numberedGroup(1, 9, Json::integer(0)));
  v.set("ss", numberedGroup(1, 9, Json::integer(0)));
  v.set("fxa", Json::object());

  v.set("fro", Json::number(1, 3));
  v.set("tro", Json::number(1, 3));
  v.set("spo", Json::number(1, 3));
  v.set("prbr", Json::boolean(false));
  v.set("prbin", Json::integer(0));
  v.set("jid", Json::string(""));
  return v;
}

bool SettingsStore::isKept(std::string_view group) const { return contains(kKeptGroups, group); }

// Names are tried from plain to composed: a top-level entry, then a member of "sys", then group
// plus member. So "x" is the axis group although "g54" also has an "x", "qv" becomes {sys, qv},
// and "g55x" becomes {g55, x}. Flattened keys match only where the member exists; "g55q" gives
// nothing.
std::optional<SettingsStore::Slot> SettingsStore::resolve(std::string_view key) const {
  if (const Json* value = m_values.find(key)) {
    if (value->isObject()) return Slot{std::string(key), ""};
    return Slot{"", std::string(key)};
  }
  if (m_values.find("sys")->find(key)) return Slot{"sys", std::string(key)};
  // Flattened "group" + "member": the longest group name that fits wins.
  std::optional<Slot> best;
  for (const auto& [name, value] : m_values.members()) {
    if (!value.isObject() || key.size() <= name.size() || key.substr(0, name.size()) != name) continue;
    std::string_view member = key.substr(name.size());
    if (value.find(member) && (!best || name.size() > best->group.size()))
      best = Slot{name, std::string(member)};
  }
  return best;
}

// A slot with a group must name one that exists, because the group is dereferenced to find the
// member. An unknown member gives null, which assign and load use as their test.
const Json* SettingsStore::at(const Slot& slot) const {
  if (slot.group.empty()) return m_values.find(slot.member);
  const Json* group = m_values.find(slot.group);
  return slot.member.empty() ? group : group->find(slot.member);
}

SettingsStore::Result SettingsStore::query(std::string_view key) const {
  auto slot = resolve(key);
  if (!slot) return {kStatusUnrecognizedName, Json()};
  // resolve returns only names it has just found, so at cannot give null here.
  return {kStatusOk, *at(*slot)};
}

// Writes one scalar, and on any refusal leaves the old value standing. It does not test whether
// the member is known; assign and load do that before they call it.
int SettingsStore::store(const Slot& slot, const Json& value) {
  if (value.isObject() || value.type() == Json::Type::Array) return kStatusMalformedCommand;
  if (slot.group == "sys" && contains(kReadOnly, slot.member)) return kStatusReadOnly;
  Json stored = value;
  if (contains(kCoordinateGroups, slot.group)) {
    if (!value.isNumber()) return kStatusBadNumberFormat;
    stored = Json::number(value.asDouble(), 3);
  }
  if (slot.group.empty()) m_values.set(slot.member, stored);
  else m_values.find(slot.group)->set(slot.member, stored);
  return kStatusOk;
}

// The result carries what is stored afterwards, not what was sent, except for an unknown key,
// whose value is echoed.
SettingsStore::Result SettingsStore::assign(std::string_view key, const Json& value) {
  auto slot = resolve(key);
  if (!slot) return {kStatusUnrecognizedName, value};
  int status = kStatusOk;
  if (!slot->member.empty()) {
    status = store(*slot, value);
  } else if (!value.isObject()) {
    status = kStatusMalformedCommand;
  } else {
    // One bad member does not stop the rest, and the first error is the status returned. Sending
    // {"q":2,"x":1} to "g55" gives kStatusUnrecognizedName for "q" but still stores "x".
    for (const auto& [member, memberValue] : value.members()) {
      Slot memberSlot{slot->group, member};
      int memberStatus = at(memberSlot) ? store(memberSlot, memberValue) : kStatusUnrecognizedName;
      if (status == kStatusOk) status = memberStatus;
    }
  }
  // Saved whatever the status, since a group that reports an error may have taken some of its
  // members.
  if (isKept(slot->group)) save();
  return {status, *at(*slot)};
}

// A missing group or member reads as 0, so callers cannot tell it from a stored zero.
double SettingsStore::number(std::string_view group, std::string_view member) const {
  const Json* g = m_values.find(group);
  const Json* value = g ? g->find(member) : nullptr;
  return value ? value->asDouble() : 0;
}

// The status of store is dropped: a refused value changes nothing and is not reported. The group
// must exist, or be empty for a top-level entry.
void SettingsStore::setNumber(std::string_view group, std::string_view member, double value) {
  store(Slot{std::string(group), std::string(member)}, Json::number(value));
  if (isKept(group)) save();
}

// Saving here puts the factory values in the state file too, so the next start does not bring the
// old ones back.
void SettingsStore::restoreDefaults() {
  m_values = defaults();
  save();
}

void SettingsStore::resetVolatile() {
  Json fresh = defaults();
  // Kept groups are copied out of the old tree before it is replaced. They do not change, so
  // nothing needs saving.
  for (const char* group : kKeptGroups) fresh.set(group, *m_values.find(group));
  m_values = std::move(fresh);
}

void SettingsStore::save() const {
  if (m_stateFile.empty()) return;
  Json kept = Json::object();
  for (const char* group : kKeptGroups) kept.set(group, *m_values.find(group));
  // Write beside and rename, so a reader never sees half a file.
  std::string temporary = m_stateFile + ".tmp";
  {
    // The inner block ends the stream, and so closes the file, before the rename gives it its
    // final name.
    std::ofstream out(temporary, std::ios::trunc);
    out << kept.dump() << '\n';
    if (!out) {
      std::fprintf(stderr, "tinyg-sim: cannot write state file %s\n", temporary.c_str());
      return;
    }
  }
  if (std::rename(temporary.c_str(), m_stateFile.c_str()) != 0)
    std::fprintf(stderr, "tinyg-sim: cannot replace state file %s\n", m_stateFile.c_str());
}

void SettingsStore::load() {
  if (m_stateFile.empty()) return;
  std::ifstream in(m_stateFile);
  if (!in) return;  // first run: factory values
  std::stringstream text;
  text << in.rdbuf();
  std::string content = text.str();
  while (!content.empty() && (content.back() == '\n' || content.back() == '\r')) content.pop_back();
  auto kept = Json::parse(content);
  if (!kept || !kept->isObject()) {
    std::fprintf(stderr, "tinyg-sim: state file %s is unreadable; using factory values\n",
                 m_stateFile.c_str());
    return;
  }
  for (const char* group : kKeptGroups) {
    const Json* saved = kept->find(group);
    if (!saved || !saved->isObject()) continue;
    for (const auto& [member, value] : saved->members()) {
      Slot slot{group, member};
      // Saved values pass the same checks as new ones. An unknown member, or text in an offset
      // group, is skipped, and the factory value stays.
      if (at(slot)) store(slot, value);
    }
  }
}

}  // namespace sim
