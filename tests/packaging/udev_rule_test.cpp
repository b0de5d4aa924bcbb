// The package's udev rule against devices recorded in the USB test guest
// (scripts/usb-vm-test, where udevadm itself also judges the rule), so the
// rule is checked on every build without udev: the unit's bridge and
// its serial port get the seat user's and plugdev's access; the bridge's
// interface, other devices of the same maker and a device of another maker
// with the same description keep theirs. The rule's keys are matched the
// way udev matches them: device keys on the device itself, the ATTRS /
// KERNELS / SUBSYSTEMS / DRIVERS keys all on one device of its parent chain.
#include <fnmatch.h>
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace tavlin {
namespace {

struct Device {
  std::string kernel, subsystem, driver;
  std::map<std::string, std::string> attrs;
};

// A device as `udevadm info` records it: "E: KEY=value" properties, then
// the attribute walk from the device up through its parents.
struct Event {
  std::map<std::string, std::string> env;
  std::vector<Device> chain;
};

struct Key {
  std::string name, op, value;
};

struct Outcome {
  bool matched = false;
  std::string mode, group;
  std::vector<std::string> tags;
};

std::string ReadAll(const std::string& path) {
  std::ifstream in(path);
  EXPECT_TRUE(in) << path;
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

Event ReadEvent(const std::string& path) {
  Event event;
  std::istringstream in(ReadAll(path));
  const std::regex env(R"(^E: ([A-Z_]+)=(.*)$)");
  const std::regex key(R"re(^\s+([A-Z]+)(\{([^}]*)\})?=="(.*)"$)re");
  std::string line;
  std::smatch m;
  while (std::getline(in, line)) {
    if (std::regex_match(line, m, env)) {
      event.env[m[1]] = m[2];
    } else if (line.find("looking at") != std::string::npos) {
      event.chain.emplace_back();
    } else if (std::regex_match(line, m, key) && !event.chain.empty()) {
      Device& d = event.chain.back();
      std::string name = m[1];
      if (name.size() > 1 && name.back() == 'S' && event.chain.size() > 1)
        name.pop_back();  // KERNELS, ATTRS... of a parent
      if (name == "KERNEL") d.kernel = m[4];
      if (name == "SUBSYSTEM") d.subsystem = m[4];
      if (name == "DRIVER") d.driver = m[4];
      if (name == "ATTR") d.attrs[m[3]] = m[4];
    }
  }
  return event;
}

// The rule lines of a rules file, each as its keys.
std::vector<std::vector<Key>> ReadRules(const std::string& path) {
  std::vector<std::vector<Key>> rules;
  std::istringstream in(ReadAll(path));
  const std::regex key(
      R"re(\s*([A-Z_]+(\{[^}]*\})?)\s*(==|!=|\+=|-=|:=|=)\s*"([^"]*)"\s*(,|$))re");
  std::string line;
  while (std::getline(in, line)) {
    if (line.find_first_not_of(" \t") == std::string::npos || line[0] == '#')
      continue;
    std::vector<Key> keys;
    std::string rest = line;
    std::smatch m;
    while (!rest.empty() && std::regex_search(rest, m, key) &&
           m.position(0) == 0) {
      keys.push_back({m[1], m[3], m[4]});
      rest = m.suffix();
    }
    EXPECT_TRUE(rest.empty()) << "unparsed: " << rest;
    rules.push_back(keys);
  }
  return rules;
}

// udev's value match: shell glob, '|' between alternatives.
bool ValueMatches(const std::string& value, const std::string& pattern) {
  std::size_t start = 0;
  while (true) {
    const std::size_t bar = pattern.find('|', start);
    const std::string one = pattern.substr(start, bar - start);
    if (fnmatch(one.c_str(), value.c_str(), 0) == 0) return true;
    if (bar == std::string::npos) return false;
    start = bar + 1;
  }
}

bool Holds(const Key& k, const std::string* value) {
  const bool equal = value && ValueMatches(*value, k.value);
  return k.op == "==" ? equal : !equal;
}

std::string Inner(const std::string& name) {
  const auto open = name.find('{');
  return name.substr(open + 1, name.size() - open - 2);
}

const std::string* Attr(const Device& d, const std::string& name) {
  auto it = d.attrs.find(name);
  return it == d.attrs.end() ? nullptr : &it->second;
}

bool Matches(const std::vector<Key>& rule, const Event& event) {
  const Device& self = event.chain.front();
  std::vector<Key> parent_keys;
  for (const Key& k : rule) {
    if (k.op != "==" && k.op != "!=") continue;  // an assignment
    if (k.name == "ACTION") {
      const std::string add = "add";
      if (!Holds(k, &add)) return false;
    } else if (k.name == "KERNEL") {
      if (!Holds(k, &self.kernel)) return false;
    } else if (k.name == "SUBSYSTEM") {
      if (!Holds(k, &self.subsystem)) return false;
    } else if (k.name == "DRIVER") {
      if (!Holds(k, &self.driver)) return false;
    } else if (k.name.rfind("ENV{", 0) == 0) {
      auto it = event.env.find(Inner(k.name));
      if (!Holds(k, it == event.env.end() ? nullptr : &it->second))
        return false;
    } else if (k.name.rfind("ATTR{", 0) == 0) {
      if (!Holds(k, Attr(self, Inner(k.name)))) return false;
    } else if (k.name == "KERNELS" || k.name == "SUBSYSTEMS" ||
               k.name == "DRIVERS" || k.name.rfind("ATTRS{", 0) == 0) {
      parent_keys.push_back(k);
    } else {
      ADD_FAILURE() << "key the check does not know: " << k.name;
      return false;
    }
  }
  if (parent_keys.empty()) return true;
  for (const Device& d : event.chain) {
    bool all = true;
    for (const Key& k : parent_keys) {
      const std::string* value = k.name == "KERNELS"      ? &d.kernel
                                 : k.name == "SUBSYSTEMS" ? &d.subsystem
                                 : k.name == "DRIVERS"    ? &d.driver
                                                       : Attr(d, Inner(k.name));
      all = all && Holds(k, value);
    }
    if (all) return true;
  }
  return false;
}

Outcome Apply(const std::vector<std::vector<Key>>& rules, const Event& event) {
  Outcome out;
  for (const auto& rule : rules) {
    if (!Matches(rule, event)) continue;
    out.matched = true;
    for (const Key& k : rule) {
      if (k.name == "MODE") out.mode = k.value;
      if (k.name == "GROUP") out.group = k.value;
      if (k.name == "TAG" && k.op == "+=") out.tags.push_back(k.value);
    }
  }
  return out;
}

const std::string kData = TAVLIN_SOURCE_DIR "/tests/packaging/udev/";
const std::string kRule = TAVLIN_SOURCE_DIR "/packaging/60-tavlin.rules";

TEST(UdevRuleTest, OnlyTheUnitsBridgeAndItsPortAreOpenedUp) {
  const auto rules = ReadRules(kRule);
  ASSERT_EQ(rules.size(), 2u);
  struct Case {
    const char* recorded;
    bool opened;
  };
  const Case cases[] = {
      {"zarvel_bridge_usb.txt", true},        {"zarvel_bridge_tty.txt", true},
      {"zarvel_bridge_interface.txt", false}, {"other_ftdi_usb.txt", false},
      {"other_ftdi_tty.txt", false},          {"other_vendor_usb.txt", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.recorded);
    const Event event = ReadEvent(kData + c.recorded);
    ASSERT_GE(event.chain.size(), 2u);
    const Outcome out = Apply(rules, event);
    EXPECT_EQ(out.matched, c.opened);
    if (!c.opened) continue;
    EXPECT_EQ(out.group, "plugdev");
    EXPECT_EQ(out.mode, "0660");
    EXPECT_EQ(out.tags, std::vector<std::string>{"uaccess"});
  }
}

}  // namespace
}  // namespace tavlin
