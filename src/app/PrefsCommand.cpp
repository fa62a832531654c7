#include "app/PrefsCommand.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <iostream>

#include "app/FolderCheck.h"
#include "platform/prefs/PreferenceStore.h"

namespace app {

namespace {

std::string format(const eng::PrefValue& value) {
  struct {
    std::string operator()(std::int32_t v) const { return std::to_string(v); }
    std::string operator()(float v) const {
      char buf[32];
      auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
      return ec == std::errc{} ? std::string(buf, end) : std::string("?");
    }
    std::string operator()(const std::string& v) const { return v; }
  } visitor;
  return std::visit(visitor, value);
}

const char* type_name(const eng::PrefValue& value) {
  constexpr const char* names[] = {"int", "float", "string"};
  return names[value.index()];
}

template <class T>
bool parse_number(const std::string& text, T& out) {
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, out);
  return ec == std::errc{} && ptr == end;
}

// The change is on disk, or the command fails saying why.
int saved(eng::PreferenceStore& store) {
  if (store.flush()) return 0;
  std::fprintf(stderr, "%s: the change could not be saved: %s\n", store.file().c_str(), store.last_save_error().c_str());
  return 1;
}

}  // namespace

int run_prefs(const std::filesystem::path& data_dir, const PrefsRequest& request) {
  if (const auto problem = folder_problem(data_dir, "no data folder here"); !problem.empty()) {
    std::fprintf(stderr, "%s: %s\n", data_dir.c_str(), problem.c_str());
    return 1;
  }
  eng::PreferenceStore store(data_dir);
  for (const auto& line : store.open_report()) std::fprintf(stderr, "%s: %s\n", store.file().c_str(), line.c_str());

  if (request.op == "list") {
    for (const auto& [key, value] : store.entries())
      std::cout << key << '\t' << type_name(value) << '\t' << format(value) << '\n';
    return 0;
  }
  if (request.op == "get") {
    auto value = store.get(request.key);
    if (!value) {
      std::fprintf(stderr, "no key \"%s\" in the store\n", request.key.c_str());
      return 1;
    }
    std::cout << format(*value) << '\n';
    return 0;
  }
  if (request.op == "delete") {
    if (!store.has_key(request.key)) {
      std::fprintf(stderr, "no key \"%s\" in the store\n", request.key.c_str());
      return 1;
    }
    store.delete_key(request.key);
    return saved(store);
  }
  // set
  if (request.type == "int") {
    std::int32_t v = 0;
    if (!parse_number(request.value, v)) {
      std::fprintf(stderr, "\"%s\" is not a 32-bit integer\n", request.value.c_str());
      return 1;
    }
    store.set_int(request.key, v);
  } else if (request.type == "float") {
    float v = 0;
    if (!parse_number(request.value, v) || !std::isfinite(v)) {
      std::fprintf(stderr, "\"%s\" is not a finite number\n", request.value.c_str());
      return 1;
    }
    store.set_float(request.key, v);
  } else {
    store.set_string(request.key, request.value);
  }
  return saved(store);
}

}  // namespace app
