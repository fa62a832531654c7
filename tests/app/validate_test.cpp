// `dravik validate`: every resource of a content tree checked, one "file: /pointer: message" line each.
#include <sys/wait.h>

#include <map>
#include <set>

#include "AppRun.h"
#include "game/Register.h"
#include "platform/data/Registry.h"

namespace app_test {
namespace {

using ValidateTest = AppRunTest;

TEST_F(ValidateTest, TheShippedContentIsClean) {
  EXPECT_EQ(run("validate --content \"" DRAVIK_CONTENT_DIR "\""), 0) << out_ << err_;
  EXPECT_EQ(out_, DRAVIK_CONTENT_DIR ": no problems\n");
}

// What play needs to start is checked too, each problem on its own line with its place.
TEST_F(ValidateTest, WhatPlayNeedsToStartIsChecked) {
  const auto content = path("content");
  std::filesystem::copy(DRAVIK_CONTENT_DIR, content, std::filesystem::copy_options::recursive);
  write_text(content / "UI/Hub.json", "{}");
  write_text(content / "0GameConfig/GameConfig.json", R"({"levelCount":"forty"})");
  std::filesystem::remove(content / "Phrases/en.json");
  std::filesystem::remove(content / "LevelNormal/Level1.json");
  write_text(content / "services/default.json", R"({"mediation":3})");
  write_text(content / "scripts/Typo.jsonl", "{\"at\":1,\"chose\":0}\n");
  write_text(content / "UI/Typo.json", R"({"name":"X","components":[{"type":"LevelControler","enabld":true}]})");
  EXPECT_EQ(run("validate --content \"" + content.string() + "\""), 1);
  for (const char* line : {
           "UI/Hub.json: /: a node needs a \"name\"\n",
           "Phrases/en.json: /: missing: the default phrase table\n",
           "0GameConfig/GameConfig.json: /levelCount: expected an integer, found string\n",
           "LevelNormal/Level1.json: /: missing: the first level",
           "services/default.json: /mediation: expected an object",
           "scripts/Typo.jsonl:1: unknown key \"chose\"; did you mean \"choose\"?\n",
           "UI/Typo.json: /components/0/type: unknown component type 'LevelControler'; did you mean 'LevelController'? "
           "(one of: ActionController, ",
       })
    EXPECT_NE(out_.find(line), std::string::npos) << line << "\nin:\n" << out_;
  write_text(content / "0GameConfig/GameConfig.json", "[]");
  EXPECT_EQ(run("validate --content \"" + content.string() + "\""), 1);
  EXPECT_NE(out_.find("0GameConfig/GameConfig.json: /: expected an object, found array"), std::string::npos) << out_;
}

// Every text is drawn in one font: without it validate fails, and neither the window nor a
// screenshot starts with blank buttons. An empty fontconfig setup stands for a machine without it.
TEST_F(ValidateTest, AMissingTextFontIsAProblemAndStopsWhatDraws) {
  write_text(path("fonts.conf"), "<?xml version=\"1.0\"?>\n<fontconfig></fontconfig>\n");
  ASSERT_EQ(::setenv("FONTCONFIG_FILE", path("fonts.conf").c_str(), 1), 0);
  const int validate = run("validate --content \"" DRAVIK_CONTENT_DIR "\"");
  const std::string validate_out = out_;
  const int window = run("play --data-dir \"" + path("data").string() + "\"");
  const std::string window_err = err_;
  const int shot = run("screenshot --out \"" + path("shot.png").string() + "\" --at 1");
  ::unsetenv("FONTCONFIG_FILE");
  EXPECT_EQ(validate, 1);
  EXPECT_EQ(validate_out,
            "font: DejaVu Sans is not installed (install fonts-dejavu-core); play draws no text without it\n");
  EXPECT_EQ(window, 1);
  EXPECT_EQ(window_err, "dravik: no font for the texts: DejaVu Sans is not installed (install fonts-dejavu-core)\n");
  EXPECT_FALSE(fs::exists(path("data")));
  EXPECT_EQ(shot, 1);
  EXPECT_FALSE(fs::exists(path("shot.png")));
}

// Every field the game marks required, left out of the first shipped component that gives it, is
// a validate error at that component's place. The fields and places come from the registry and
// the content, so a new required field or prefab is covered without a change here.
TEST_F(ValidateTest, ARequiredFieldLeftOutOfAShippedPrefabIsReported) {
  eng::Registry registry;
  Quorvel::Dravik::RegisterGameComponents(registry);
  const auto content = path("content");
  fs::copy(DRAVIK_CONTENT_DIR, content, fs::copy_options::recursive);

  std::map<fs::path, eng::Value> edited;  // file -> its prefab, the fields taken out
  std::set<std::string> done;             // "Type.field" already taken out once
  std::vector<std::string> expected;
  auto member = [](eng::Value& v, const char* name) -> eng::Value* {
    for (auto& [key, value] : v.as_object())
      if (key == name) return &value;
    return nullptr;
  };
  // Walks one node: takes each required field not yet done out of its components.
  std::function<void(eng::Value&, const std::string&, const std::string&)> walk =
      [&](eng::Value& node, const std::string& file, const std::string& pointer) {
        if (!node.is_object()) return;
        if (eng::Value* comps = member(node, "components"); comps && comps->is_array())
          for (std::size_t i = 0; i < comps->as_array().size(); ++i) {
            eng::Value& comp = comps->as_array()[i];
            const eng::Value* type = comp.is_object() ? comp.find("type") : nullptr;
            const eng::TypeInfo* info = type && type->is_string() ? registry.find(type->as_string()) : nullptr;
            if (!info) continue;
            for (const eng::FieldInfo& field : info->fields) {
              if (!field.required || !comp.find(field.name) || !done.insert(info->name + "." + field.name).second)
                continue;
              auto& members = comp.as_object();
              std::erase_if(members, [&](const auto& m) { return m.first == field.name; });
              expected.push_back(file + ": " + pointer + "/components/" + std::to_string(i) + "/" + field.name + ": " +
                                 info->name + " needs '" + field.name + "': it is required and was left out");
            }
          }
        if (eng::Value* children = member(node, "children"); children && children->is_array())
          for (std::size_t i = 0; i < children->as_array().size(); ++i)
            walk(children->as_array()[i], file, pointer + "/children/" + std::to_string(i));
      };
  for (const auto& entry : fs::recursive_directory_iterator(content)) {
    if (entry.path().extension() != ".json") continue;
    std::optional<eng::Value> prefab = eng::parse_json(read_text(entry.path()));
    if (!prefab || !prefab->is_object() || !prefab->find("name")) continue;
    const std::size_t before = expected.size();
    walk(*prefab, fs::relative(entry.path(), content).generic_string(), "");
    if (expected.size() != before) edited.emplace(entry.path(), std::move(*prefab));
  }
  ASSERT_FALSE(expected.empty()) << "the game marks no field required";
  for (const auto& [file, prefab] : edited) write_text(file, eng::to_json_pretty(prefab));

  EXPECT_EQ(run("validate --content \"" + content.string() + "\""), 1);
  for (const std::string& line : expected)
    EXPECT_NE(out_.find(line + "\n"), std::string::npos) << line << "\nin:\n" << out_;
}

// A method a shipped script invokes by name is looked up in the registry by validate, so a typo is
// found before the step comes due in a run.
TEST_F(ValidateTest, AScriptInvokingAnUnknownMethodIsReported) {
  const auto content = path("content");
  fs::copy(DRAVIK_CONTENT_DIR, content, fs::copy_options::recursive);
  write_text(content / "scripts/Wired.jsonl",
             "{\"at\":1,\"invoke\":\"Menu.HandleTapToStartLevel\"}\n"
             "{\"at\":2,\"invoke\":\"Menu.HandleTapToStartLevl\"}\n"
             "{\"at\":3,\"invoke\":\"Menuu.HandleTapToStartLevel\"}\n");
  EXPECT_EQ(run("validate --content \"" + content.string() + "\""), 1);
  EXPECT_EQ(out_,
            "scripts/Wired.jsonl:2: Menu has no method HandleTapToStartLevl\n"
            "scripts/Wired.jsonl:3: no component type Menuu\n");
}

TEST_F(ValidateTest, EachProblemNamesItsFileAndPlace) {
  EXPECT_EQ(run("validate --content \"" DRAVIK_FIXTURE_DIR "/app/badcontent\""), 1);
  for (const char* line : {
           "Sprites/Odd.json: /shapes/0/type: unknown shape type 'star'",
           "Scenes/Main.json: /children/0/components/0/orthographicSize: expected a number",
           "Scenes/Main.json: /children/1/components/0/sprite: cannot load sprite 'Sprites/Nope'",
           "Phrases/en.json: /ep_1: expected a string, found number",
           "skeletons/Broken.json: /bones: expected \"bones\" (a list)",  // used by nothing, checked all the same
           // Loaded all the same (the level plays, the clip and the action do nothing), but listed.
           "LevelNormal/Level2.json: /children/0/components/0/clipType: enumeration value 9 is outside its table",
           "LevelNormal/Level2.json: /children/0/components/1/actionType: enumeration value 99 is outside its table",
           "0GameConfig/GameConfig.json: /levelCount: 1 is below the level files, which go on to LevelNormal/Level2",
       })
    EXPECT_NE(out_.find(line), std::string::npos) << line << "\nin:\n" << out_;
}

// What play needs of its scene and of a level root is checked, however little the file holds; these
// once validated clean while play exited 1 (the scene) or never started the level yet exited 0.
TEST_F(ValidateTest, ASceneOrLevelThatPlayCannotStartIsAProblemAndPlayFails) {
  const auto content = path("content");
  std::filesystem::copy(DRAVIK_CONTENT_DIR, content, std::filesystem::copy_options::recursive);
  const struct {
    const char* file;
    const char* text;
    const char* problem;
  } cases[] = {
      {"Scenes/Main.json", "{}", "Scenes/Main.json: /: a node needs a \"name\""},
      {"Scenes/Main.json", "[]", "Scenes/Main.json: /: a prefab is a JSON object, found array"},
      {"LevelNormal/Level1.json", "{}", "LevelNormal/Level1.json: /: a node needs a \"name\""},
      {"LevelNormal/Level1.json", "[]", "LevelNormal/Level1.json: /: a prefab is a JSON object, found array"},
      {"LevelNormal/Level1.json", R"({"name":"Level1"})",
       "LevelNormal/Level1.json: /components: a level's root needs a LevelController"},
  };
  for (const auto& c : cases) {
    const auto file = content / c.file;
    const std::string kept = read_text(file);
    write_text(file, c.text);
    EXPECT_EQ(run("validate --content \"" + content.string() + "\""), 1) << c.file << " " << c.text;
    EXPECT_NE(out_.find(c.problem), std::string::npos) << c.file << " " << c.text << ":\n" << out_;
    std::filesystem::remove_all(path("data"));
    EXPECT_EQ(play("--content \"" + content.string() + "\" --script \"" DRAVIK_CONTENT_DIR "/scripts/Level1.jsonl\""),
              1)
        << c.file << " " << c.text << ": " << err_;
    write_text(file, kept);
  }
  EXPECT_EQ(run("validate --content \"" + content.string() + "\""), 0) << out_;
}

// A link that points to itself is a problem reported with its place; it once ended play with an
// uncaught file system error (status 134) while validate said "no problems".
TEST_F(ValidateTest, ALinkToItselfIsReportedNotAnAbort) {
  const auto content = path("content");
  std::filesystem::copy(DRAVIK_CONTENT_DIR, content, std::filesystem::copy_options::recursive);
  const auto services = content / "services" / "default.json";
  std::filesystem::remove(services);
  std::filesystem::create_symlink("default.json", services);
  const std::string looping = "Too many levels of symbolic links";
  EXPECT_EQ(run("validate --content \"" + content.string() + "\""), 1);
  EXPECT_NE(out_.find("services/default.json: /: "), std::string::npos) << out_;
  EXPECT_NE(out_.find(looping), std::string::npos) << out_;
  EXPECT_EQ(play("--until 1 --content \"" + content.string() + "\""), 1) << err_;
  EXPECT_NE(err_.find(looping), std::string::npos) << err_;

  // A data folder that links to itself, for every command that reads one.
  const auto data = path("loop");
  std::filesystem::create_symlink("loop", data);
  const std::string folder = " --data-dir \"" + data.string() + "\"";
  for (const std::string& command : {"notifications" + folder, "prefs list" + folder,
                                     "prefs set SoundEnable int 0" + folder, "play --headless --until 1" + folder}) {
    EXPECT_EQ(run(command), 1) << command << ": " << err_;
    EXPECT_NE(err_.find(looping), std::string::npos) << command << ": " << err_;
  }
}

TEST_F(ValidateTest, AContentFolderThatCannotBeReachedIsAMessageNotAnAbort) {
  std::filesystem::create_symlink(path("loop"), path("loop"));
  EXPECT_EQ(run("validate --content \"" + path("loop/content").string() + "\""), 1);
  EXPECT_NE(err_.find("cannot be reached"), std::string::npos) << err_;
}

}  // namespace
}  // namespace app_test
