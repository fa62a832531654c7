/*
 * Builds SkeletonData from parsed JSON, turning names into indices and pixel positions into units,
 * and looks up its parts by name. Bones, slots, skins and animations are read in that order,
 * because each stage resolves names that earlier ones stored. The first error is recorded with its
 * place in the JSON and every caller returns at once, so the result is null and no half-built
 * skeleton gets out. A missing sprite only adds a warning.
 */
#include "platform/skeleton/SkeletonData.h"

#include <algorithm>
#include <initializer_list>

#include "platform/data/Json.h"

namespace eng {

// The result is the index that slot poses and attachment keys store, and it is the same for every
// skin. -1 means the slot has no attachment of that name.
int SlotData::find_attachment(std::string_view name) const {
  for (std::size_t i = 0; i < attachment_names.size(); ++i)
    if (attachment_names[i] == name) return static_cast<int>(i);
  return -1;
}

// The pointer leads into the vector, so adding an animation later may invalidate it. The reader,
// which does add while searching, uses the result only as a yes or no.
const Animation* SkeletonData::find_animation(std::string_view name) const {
  for (const auto& a : animations)
    if (a.name == name) return &a;
  return nullptr;
}

const Skin* SkeletonData::find_skin(std::string_view name) const {
  for (const auto& s : skins)
    if (s.name == name) return &s;
  return nullptr;
}

// Gives an index rather than a pointer, so the result can be stored as a parent and stays right
// while the list grows. During reading it sees only the bones added so far.
int SkeletonData::find_bone(std::string_view name) const {
  for (std::size_t i = 0; i < bones.size(); ++i)
    if (bones[i].name == name) return static_cast<int>(i);
  return -1;
}

int SkeletonData::find_slot(std::string_view name) const {
  for (std::size_t i = 0; i < slots.size(); ++i)
    if (slots[i].name == name) return static_cast<int>(i);
  return -1;
}

namespace {

// Reads one skeleton file, stopping at the first problem.
class Reader {
 public:
  // The lookup is held by reference and must outlive the reader. The warnings list may be null, in
  // which case missing sprites go unmentioned.
  Reader(const SpriteLookup& sprites, std::vector<LoadError>* warnings) : sprites_(sprites), warnings_(warnings) {}

  std::shared_ptr<SkeletonData> read(const Value& json) {
    if (!json.is_object()) return fail("", "expected a skeleton object"), nullptr;
    if (!only(json, "", {"pixelsPerUnit", "bones", "slots", "skins", "animations"})) return nullptr;
    data_ = std::make_shared<SkeletonData>();
    if (const Value* ppu = json.find("pixelsPerUnit")) {
      if (!number(*ppu, "/pixelsPerUnit", data_->pixels_per_unit)) return nullptr;
      // Checked before the division below, which a zero would break; a negative value would mirror
      // every position.
      if (data_->pixels_per_unit <= 0) return fail("/pixelsPerUnit", "must be positive"), nullptr;
    }
    // At 100 pixels per unit this is 0.01, so an x of 250 in the file becomes 2.5. It must be set
    // before any pose or translate key is read.
    unit_ = 1.0f / data_->pixels_per_unit;
    const Value* skins = json.find("skins");
    // The order matters: slots name bones, skins name slots, and animations name bones, slots and
    // the attachments collected from the skins. The || chain stops at the first stage that fails.
    if (!read_bones(json.find("bones")) || !read_slots(json.find("slots")) || !read_skins(skins) ||
        !read_animations(json.find("animations")))
      return nullptr;
    return data_;
  }

  LoadError error;

 private:
  // Returns false so that a reader can end with "return fail(...)". Functions returning a pointer
  // add ", nullptr" to turn that into a null result.
  bool fail(const std::string& where, std::string message) {
    error.pointer = where;
    error.message = std::move(message);
    return false;
  }
  // A sprite's own error, with its file when the lookup named one.
  static std::string said(const LoadError& e) { return e.file.empty() ? e.message : e.line(); }
  // Extends a JSON pointer by one step: "/skins" and "default" give "/skins/default".
  static std::string at(const std::string& where, std::string_view token) {
    return where + "/" + json_pointer_token(token);
  }
  static std::string at(const std::string& where, std::size_t index) { return where + "/" + std::to_string(index); }

  // Refuses unknown members instead of ignoring them, so a misspelt "scalex" is an error and not a
  // silent default. The value must already be known to be an object.
  bool only(const Value& v, const std::string& where, std::initializer_list<std::string_view> allowed) {
    for (const auto& [key, value] : v.as_object())
      if (std::find(allowed.begin(), allowed.end(), key) == allowed.end())
        return fail(at(where, key), "unknown member '" + key + "'");
    return true;
  }
  bool number(const Value& v, const std::string& where, float& out) {
    if (!v.is_number()) return fail(where, "expected a number, found " + std::string(v.type_name()));
    out = static_cast<float>(v.as_double());
    return true;
  }
  // An absent member leaves `out` as it was, so the caller's default stands. A member that is
  // present but null or of another type is an error.
  bool opt_number(const Value& obj, std::string_view key, const std::string& where, float& out) {
    const Value* v = obj.find(key);
    return !v || number(*v, at(where, key), out);
  }
  // Takes a pointer so that a missing member and one of the wrong type fail with the same message.
  bool object(const Value* v, const std::string& where, std::string_view what) {
    if (!v || !v->is_object()) return fail(where, "expected " + std::string(what) + " (an object)");
    return true;
  }
  bool array(const Value* v, const std::string& where, std::string_view what) {
    if (!v || !v->is_array()) return fail(where, "expected " + std::string(what) + " (a list)");
    return true;
  }
  bool name_of(const Value& obj, const std::string& where, std::string& out) {
    const Value* n = obj.find("name");
    if (!n || !n->is_string() || n->as_string().empty()) return fail(at(where, "name"), "expected a non-empty name");
    out = n->as_string();
    return true;
  }
  // Only the position is in pixels and gets scaled; rotation and scale factors are taken as
  // written.
  bool pose(const Value& obj, const std::string& where, BonePose& p) {
    if (!opt_number(obj, "x", where, p.x) || !opt_number(obj, "y", where, p.y) ||
        !opt_number(obj, "rotation", where, p.rotation) || !opt_number(obj, "scaleX", where, p.scale_x) ||
        !opt_number(obj, "scaleY", where, p.scale_y))
      return false;
    p.x *= unit_;
    p.y *= unit_;
    return true;
  }
  // Without a "curve" the key keeps its default. Any other value than the two names is an error,
  // even one of another type.
  bool curve(const Value& key, const std::string& where, Curve& out) {
    const Value* c = key.find("curve");
    if (!c) return true;
    if (c->is_string() && c->as_string() == "linear") return out = Curve::Linear, true;
    if (c->is_string() && c->as_string() == "stepped") return out = Curve::Stepped, true;
    return fail(at(where, "curve"), "expected \"linear\" or \"stepped\"");
  }
  // parse_color is given the place and the reader's own error, so callers just return false when
  // it fails.
  bool color(const Value& v, const std::string& where, Color& out) { return parse_color(v, where, out, error); }

  bool read_bones(const Value* bones) {
    if (!array(bones, "/bones", "\"bones\"")) return false;
    const auto& list = bones->as_array();
    if (list.empty()) return fail("/bones", "a skeleton needs at least one bone");
    for (std::size_t i = 0; i < list.size(); ++i) {
      const std::string where = at("/bones", i);
      if (!object(&list[i], where, "a bone")) return false;
      const Value& b = list[i];
      if (!only(b, where, {"name", "parent", "x", "y", "rotation", "scaleX", "scaleY"})) return false;
      BoneData bone;
      if (!name_of(b, where, bone.name) || !pose(b, where, bone.setup)) return false;
      // Must run before the bone is added, or the bone would find itself. The slot check further
      // down depends on the same order.
      if (data_->find_bone(bone.name) >= 0) return fail(at(where, "name"), "a second bone named '" + bone.name + "'");
      if (const Value* parent = b.find("parent"); parent && !parent->is_null()) {
        if (!parent->is_string()) return fail(at(where, "parent"), "expected the parent bone's name");
        // Searches only earlier bones, so a parent's index is always lower than its child's, and a
        // bone naming itself or a later one fails. Skeleton::update_world_transform relies on this
        // to compute all bones in one pass. An absent or null parent skips this step.
        bone.parent = data_->find_bone(parent->as_string());
        if (bone.parent < 0)
          return fail(at(where, "parent"),
                      "no bone '" + parent->as_string() + "' before this one (parents come first)");
      }
      data_->bones.push_back(std::move(bone));
    }
    return true;
  }

  bool read_slots(const Value* slots) {
    // A skeleton without slots is allowed; it has bones to pose but nothing to draw.
    if (!slots) return true;
    if (!array(slots, "/slots", "\"slots\"")) return false;
    const auto& list = slots->as_array();
    for (std::size_t i = 0; i < list.size(); ++i) {
      const std::string where = at("/slots", i);
      if (!object(&list[i], where, "a slot")) return false;
      const Value& s = list[i];
      if (!only(s, where, {"name", "bone", "attachment", "color"})) return false;
      SlotData slot;
      if (!name_of(s, where, slot.name)) return false;
      if (data_->find_slot(slot.name) >= 0) return fail(at(where, "name"), "a second slot named '" + slot.name + "'");
      const Value* bone = s.find("bone");
      if (!bone || !bone->is_string()) return fail(at(where, "bone"), "expected the slot's bone name");
      slot.bone = data_->find_bone(bone->as_string());
      if (slot.bone < 0) return fail(at(where, "bone"), "no bone '" + bone->as_string() + "'");
      if (const Value* c = s.find("color"); c && !color(*c, at(where, "color"), slot.color)) return false;
      data_->slots.push_back(std::move(slot));
      const Value* att = s.find("attachment");
      if (att && !att->is_null() && !att->is_string())
        return fail(at(where, "attachment"), "expected an attachment name");
      // Kept beside the slot, one string for each, because the name can't become an index until
      // the skins have filled attachment_names. Empty stands for no setup attachment.
      setup_names_.push_back(att && att->is_string() ? att->as_string() : std::string());
    }
    return true;
  }

  bool read_attachment(const Value& v, const std::string& where, const std::string& name, AttachmentData& out) {
    out.name = name;
    std::string path;
    // The short form is just a sprite path and leaves the offset at its default. The object form
    // adds an offset, whose position is scaled like a bone's.
    if (v.is_string()) {
      path = v.as_string();
    } else if (v.is_object()) {
      if (!only(v, where, {"sprite", "x", "y", "rotation", "scaleX", "scaleY"}) || !pose(v, where, out.offset))
        return false;
      const Value* s = v.find("sprite");
      if (!s || !s->is_string()) return fail(at(where, "sprite"), "expected the sprite's path");
      path = s->as_string();
    } else {
      return fail(where, "expected a sprite path or {\"sprite\": path, \"x\", \"y\", ...}");
    }
    LoadError sprite_error;
    // With no lookup set, or a lookup that finds nothing, the sprite stays null and the attachment
    // is still kept. Its index therefore stays valid for animations, and drawing skips it.
    if (sprites_) out.sprite = sprites_(path, sprite_error);
    // The file is left blank here, as the reader doesn't know it; read_skeleton_json fills it in.
    if (!out.sprite && warnings_)
      warnings_->push_back(LoadError{
          {},
          where,
          "sprite '" + path + "' is missing" + (sprite_error.message.empty() ? "" : " (" + said(sprite_error) + ")")});
    return true;
  }

  bool read_skins(const Value* skins) {
    const std::size_t slot_count = data_->slots.size();
    auto add_skin = [&](const std::string& name) -> Skin& {
      data_->skins.push_back(Skin{name, {}});
      return data_->skins.back();
    };
    if (skins && !object(skins, "/skins", "\"skins\"")) return false;
    // The default skin comes first, present or not.
    add_skin("default");
    struct Entry {
      int slot;
      AttachmentData data;
    };
    // One list per skin, in the order of data_->skins, starting with the default's. Attachments
    // wait here because the tables can only be sized once every skin has been read: a later skin
    // may add names to a slot that an earlier one also uses.
    std::vector<std::vector<Entry>> per_skin(1);
    if (skins) {
      for (const auto& [skin_name, skin] : skins->as_object()) {
        const std::string where = at("/skins", skin_name);
        if (!object(&skin, where, "a skin: slot name -> attachments")) return false;
        // A "default" skin in the file fills the one already added at index 0 instead of making a
        // second.
        std::size_t index = 0;
        if (skin_name != "default") {
          if (data_->find_skin(skin_name)) return fail(where, "a second skin named '" + skin_name + "'");
          add_skin(skin_name);
          per_skin.emplace_back();
          index = data_->skins.size() - 1;
        }
        for (const auto& [slot_name, attachments] : skin.as_object()) {
          const std::string slot_where = at(where, slot_name);
          const int slot = data_->find_slot(slot_name);
          if (slot < 0) return fail(slot_where, "no slot '" + slot_name + "'");
          if (!object(&attachments, slot_where, "attachments: name -> sprite")) return false;
          for (const auto& [att_name, att] : attachments.as_object()) {
            Entry e{slot, {}};
            if (!read_attachment(att, at(slot_where, att_name), att_name, e.data)) return false;
            SlotData& sd = data_->slots[static_cast<std::size_t>(slot)];
            // The slot gathers the names of all skins, each once. If one skin has "open" and
            // another has "open" and "shut", the slot lists two names and "open" is index 0 in
            // both skins.
            if (sd.find_attachment(att_name) < 0) sd.attachment_names.push_back(att_name);
            per_skin[index].push_back(std::move(e));
          }
        }
      }
    }
    for (std::size_t k = 0; k < data_->skins.size(); ++k) {
      Skin& skin = data_->skins[k];
      skin.attachments.resize(slot_count);
      // Each table gets a place for every name of the slot. Places left empty mark what this skin
      // lacks, which is what sends Skeleton::attachment to the default skin.
      for (std::size_t s = 0; s < slot_count; ++s) skin.attachments[s].resize(data_->slots[s].attachment_names.size());
      for (Entry& e : per_skin[k]) {
        const auto slot = static_cast<std::size_t>(e.slot);
        // Always found, since the first pass added the name to this slot. It is looked up before
        // the move below takes the name away.
        const int idx = data_->slots[slot].find_attachment(e.data.name);
        skin.attachments[slot][static_cast<std::size_t>(idx)] = std::move(e.data);
      }
    }
    for (std::size_t s = 0; s < slot_count; ++s) {
      if (setup_names_[s].empty()) continue;
      SlotData& slot = data_->slots[s];
      // Any skin may supply the name, so a setup attachment can be one that the default skin
      // lacks; it then shows only with a skin that has it.
      slot.setup_attachment = slot.find_attachment(setup_names_[s]);
      if (slot.setup_attachment < 0)
        return fail(at(at("/slots", s), "attachment"),
                    "no skin has an attachment '" + setup_names_[s] + "' for slot '" + slot.name + "'");
    }
    return true;
  }

  // Equal times are allowed, so 0, 0.5, 0.5 passes while 0, 0.5, 0.4 fails at index 2. An empty
  // list passes too.
  template <class Key>
  bool keys_in_order(const std::vector<Key>& keys, const std::string& where) {
    for (std::size_t i = 0; i < keys.size(); ++i) {
      if (keys[i].time < 0) return fail(at(at(where, i), "time"), "key times must not be negative");
      if (i > 0 && keys[i].time < keys[i - 1].time)
        return fail(at(at(where, i), "time"), "keys must come in time order");
    }
    return true;
  }

  bool read_bone_keys(const Value& v, const std::string& where, BoneTimeline& tl, float& last) {
    if (!array(&v, where, "a list of keys")) return false;
    const bool rotate = tl.kind == BoneTimeline::Kind::Rotate;
    const bool scale = tl.kind == BoneTimeline::Kind::Scale;
    for (std::size_t i = 0; i < v.as_array().size(); ++i) {
      const Value& k = v.as_array()[i];
      const std::string kw = at(where, i);
      if (!object(&k, kw, "a key")) return false;
      BoneKey key;
      // An omitted axis must change nothing, which is 1 for a scale and 0 for the others: a scale
      // key with only "x": 2 becomes (2, 1).
      key.x = key.y = scale ? 1.0f : 0.0f;
      if (rotate ? !only(k, kw, {"time", "angle", "curve"}) : !only(k, kw, {"time", "x", "y", "curve"})) return false;
      const Value* t = k.find("time");
      if (!t) return fail(kw, "a key needs a \"time\"");
      if (!number(*t, at(kw, "time"), key.time)) return false;
      // A rotate key keeps its angle in x and leaves y at 0.
      if (rotate ? !opt_number(k, "angle", kw, key.x)
                 : (!opt_number(k, "x", kw, key.x) || !opt_number(k, "y", kw, key.y)))
        return false;
      if (!curve(k, kw, key.curve)) return false;
      // Translations are in pixels like bone positions; angles and scale factors must not be
      // scaled.
      if (tl.kind == BoneTimeline::Kind::Translate) key.x *= unit_, key.y *= unit_;
      tl.keys.push_back(key);
      // The latest time seen across the whole animation, shared by all its timelines. The maximum
      // is needed because another timeline may already have ended later.
      last = std::max(last, key.time);
    }
    return keys_in_order(tl.keys, where);
  }

  bool read_animation(const std::string& name, const Value& a, const std::string& where) {
    if (!object(&a, where, "an animation")) return false;
    if (!only(a, where, {"duration", "bones", "slots", "events"})) return false;
    Animation anim;
    anim.name = name;
    float last = 0;
    if (const Value* bones = a.find("bones")) {
      if (!object(bones, at(where, "bones"), "bone timelines: bone name -> timelines")) return false;
      for (const auto& [bone_name, timelines] : bones->as_object()) {
        const std::string bw = at(at(where, "bones"), bone_name);
        const int bone = data_->find_bone(bone_name);
        if (bone < 0) return fail(bw, "no bone '" + bone_name + "'");
        if (!object(&timelines, bw, "timelines: translate, rotate, scale")) return false;
        for (const auto& [kind, keys] : timelines.as_object()) {
          BoneTimeline tl;
          tl.bone = bone;
          if (kind == "translate") {
            tl.kind = BoneTimeline::Kind::Translate;
          } else if (kind == "rotate") {
            tl.kind = BoneTimeline::Kind::Rotate;
          } else if (kind == "scale") {
            tl.kind = BoneTimeline::Kind::Scale;
          } else {
            return fail(at(bw, kind), "unknown bone timeline '" + kind + "' (translate, rotate, scale)");
          }
          if (!read_bone_keys(keys, at(bw, kind), tl, last)) return false;
          // A timeline without keys is dropped, so each bone timeline that is kept has at least
          // one key.
          if (!tl.keys.empty()) anim.bones.push_back(std::move(tl));
        }
      }
    }
    if (const Value* slots = a.find("slots")) {
      if (!object(slots, at(where, "slots"), "slot timelines: slot name -> timelines")) return false;
      for (const auto& [slot_name, timelines] : slots->as_object()) {
        const std::string sw = at(at(where, "slots"), slot_name);
        const int slot = data_->find_slot(slot_name);
        if (slot < 0) return fail(sw, "no slot '" + slot_name + "'");
        if (!object(&timelines, sw, "timelines: attachment, color")) return false;
        if (!only(timelines, sw, {"attachment", "color"})) return false;
        SlotTimeline tl;
        tl.slot = slot;
        const SlotData& sd = data_->slots[static_cast<std::size_t>(slot)];
        if (const Value* att = timelines.find("attachment")) {
          const std::string aw = at(sw, "attachment");
          if (!array(att, aw, "a list of keys")) return false;
          for (std::size_t i = 0; i < att->as_array().size(); ++i) {
            const Value& k = att->as_array()[i];
            const std::string kw = at(aw, i);
            if (!object(&k, kw, "a key") || !only(k, kw, {"time", "name"})) return false;
            AttachmentKey key;
            const Value* t = k.find("time");
            if (!t) return fail(kw, "a key needs a \"time\"");
            if (!number(*t, at(kw, "time"), key.time)) return false;
            const Value* n = k.find("name");
            // A missing or null name skips the lookup and leaves the key's default attachment.
            if (n && !n->is_null()) {
              if (!n->is_string()) return fail(at(kw, "name"), "expected an attachment name or null");
              // Searches the names of all skins, so a key may name an attachment that only some of
              // them have.
              key.attachment = sd.find_attachment(n->as_string());
              if (key.attachment < 0)
                return fail(at(kw, "name"),
                            "no skin has an attachment '" + n->as_string() + "' for slot '" + slot_name + "'");
            }
            tl.attachments.push_back(key);
            last = std::max(last, key.time);
          }
          if (!keys_in_order(tl.attachments, aw)) return false;
        }
        if (const Value* col = timelines.find("color")) {
          const std::string cw = at(sw, "color");
          if (!array(col, cw, "a list of keys")) return false;
          for (std::size_t i = 0; i < col->as_array().size(); ++i) {
            const Value& k = col->as_array()[i];
            const std::string kw = at(cw, i);
            if (!object(&k, kw, "a key") || !only(k, kw, {"time", "color", "curve"})) return false;
            ColorKey key;
            const Value* t = k.find("time");
            const Value* c = k.find("color");
            if (!t) return fail(kw, "a key needs a \"time\"");
            if (!c) return fail(kw, "a colour key needs a \"color\"");
            if (!number(*t, at(kw, "time"), key.time) || !color(*c, at(kw, "color"), key.color) ||
                !curve(k, kw, key.curve))
              return false;
            tl.colors.push_back(key);
            last = std::max(last, key.time);
          }
          if (!keys_in_order(tl.colors, cw)) return false;
        }
        // Added even when both lists are empty, unlike a bone timeline, so code using it can't
        // count on a first key.
        anim.slots.push_back(std::move(tl));
      }
    }
    if (const Value* events = a.find("events")) {
      const std::string ew = at(where, "events");
      if (!array(events, ew, "a list of events")) return false;
      for (std::size_t i = 0; i < events->as_array().size(); ++i) {
        const Value& e = events->as_array()[i];
        const std::string kw = at(ew, i);
        if (!object(&e, kw, "an event") || !only(e, kw, {"time", "name"})) return false;
        EventKey key;
        const Value* t = e.find("time");
        if (!t) return fail(kw, "an event needs a \"time\"");
        if (!number(*t, at(kw, "time"), key.time) || !name_of(e, kw, key.name)) return false;
        // The key is moved away here, which is why its time is read back from the list on the next
        // line.
        anim.events.push_back(std::move(key));
        last = std::max(last, anim.events.back().time);
      }
      if (!keys_in_order(anim.events, ew)) return false;
    }
    // Without a "duration" the animation ends at its last key or event: a bone key at 0.8 and an
    // event at 1.2 give 1.2. A written duration replaces this and may be longer or shorter; only a
    // negative one is refused.
    anim.duration = last;
    if (const Value* d = a.find("duration")) {
      if (!number(*d, at(where, "duration"), anim.duration)) return false;
      if (anim.duration < 0) return fail(at(where, "duration"), "must not be negative");
    }
    data_->animations.push_back(std::move(anim));
    return true;
  }

  bool read_animations(const Value* animations) {
    if (!animations) return true;
    if (!object(animations, "/animations", "\"animations\": name -> animation")) return false;
    for (const auto& [name, a] : animations->as_object()) {
      // Tested before reading, since read_animation adds its result to the list.
      if (data_->find_animation(name)) return fail(at("/animations", name), "a second animation named '" + name + "'");
      if (!read_animation(name, a, at("/animations", name))) return false;
    }
    return true;
  }

  const SpriteLookup& sprites_;
  std::vector<LoadError>* warnings_;
  std::shared_ptr<SkeletonData> data_;
  // Setup attachment names, in the order of data_->slots; read_skins turns them into indices.
  std::vector<std::string> setup_names_;
  float unit_ = 0.01f;
};

}  // namespace

std::shared_ptr<SkeletonData> read_skeleton_json(const Value& json, const SpriteLookup& sprites, LoadError& error,
                                                 std::vector<LoadError>* warnings) {
  // The caller's list may already hold warnings from elsewhere. With 3 on entry and 2 added, only
  // entries 3 and 4 get this file's name.
  const std::size_t earlier = warnings ? warnings->size() : 0;
  Reader reader(sprites, warnings);
  auto data = reader.read(json);
  if (warnings)
    for (std::size_t i = earlier; i < warnings->size(); ++i) (*warnings)[i].file = error.file;
  // Only the place and the message are copied, so the file name the caller put in `error`
  // survives. On success `error` is left untouched.
  if (!data) {
    error.pointer = std::move(reader.error.pointer);
    error.message = std::move(reader.error.message);
  }
  return data;
}

}  // namespace eng
