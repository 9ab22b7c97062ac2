/*
 * Edits the text of a scene or prefab file by replacing only the byte ranges that change, so the
 * rest keeps its layout. A full JSON parser first accepts the text, then Scanner records where its
 * values sit as a tree of nodes. The two public functions collect the ids in use, walk the objects
 * and gather edits whose offsets refer to the unedited text; Apply makes them together at the end.
 * RefreshPaths needs only the node tree, while RecreateGrids also builds the objects in a World
 * and pairs them with their nodes. On failure both return no result and set the error text.
 */
#include "check/SceneEdit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <set>
#include <string_view>
#include <unordered_set>

#include <nlohmann/json.hpp>

#include "farming/GridGenerator.h"
#include "platform/engine/SceneFile.h"
#include "platform/engine/World.h"

namespace furrow::scene_edit {
namespace {

using Json = nlohmann::json;

// ---------------------------------------------------------------- where each value sits

// A value of the file and the bytes it spans, so that an edit can replace exactly it.
struct Node {
    enum Kind { Object, Array, String, Other };
    // Other covers numbers, true, false and null, which are told apart only by their text.
    Kind kind = Other;
    // The span includes the brackets or quotes, so for an object begin + 1 is just after its '{'
    // and end - 1 is on its '}'. The edits below count on this.
    std::size_t begin = 0, end = 0;  // [begin, end) in the text
    // An object's members, keys and values side by side (a pair would need Node complete).
    std::vector<std::string> keys;
    // members[i] is the value of keys[i]. Only objects fill these two, and only arrays fill items.
    std::vector<Node> members;
    std::vector<Node> items;

    // Returns a pointer into members, so the tree must be complete and stay in place while such
    // pointers are held. A node that is not an object has no keys and gives nullptr, which lets
    // callers ask without checking the kind.
    const Node* Get(std::string_view key) const {
        for (std::size_t i = 0; i < keys.size(); ++i)
            if (keys[i] == key) return &members[i];
        return nullptr;
    }
};

// A name from the file, short enough for a message and never cut inside a character.
std::string Shown(const std::string& text) {
    constexpr std::size_t kMax = 60;
    if (text.size() <= kMax) return EscapeControl(text);
    // A byte of the form 10xxxxxx continues a UTF-8 character, so a cut in front of it would split
    // one. If a two-byte character takes bytes 59 and 60, the cut moves from 60 to 59 and the
    // whole character is left out.
    std::size_t cut = kMax;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xc0) == 0x80) --cut;
    return EscapeControl(text.substr(0, cut)) + "...";
}

// Reads the layout of a text already known to be valid JSON.
class Scanner {
public:
    // Keeps a reference, not a copy: the text has to outlive the scanner.
    explicit Scanner(const std::string& text) : s_(text) {}

    bool Parse(Node& root, std::string* error) {
        // Only the first value is read. Text after it is not looked at here, because the full
        // parser has already refused it.
        if (!Value(root, 0)) {
            *error = error_.empty() ? "the file is not one JSON value" : error_;
            return false;
        }
        return true;
    }

private:
    // Value calls itself for each level, so this limit bounds the stack. The root is depth 0, and
    // a value at depth 256 is still read.
    static constexpr int kMaxDepth = 256;

    void Space() {
        while (i_ < s_.size() &&
               (s_[i_] == ' ' || s_[i_] == '\n' || s_[i_] == '\r' || s_[i_] == '\t'))
            ++i_;
    }
    // Steps over one quoted string and leaves i_ just past its closing quote. The character after
    // a backslash is skipped, so the escaped quote in "a\"b" does not end the string.
    bool StringToken() {
        if (i_ >= s_.size() || s_[i_] != '"') return false;
        for (++i_; i_ < s_.size(); ++i_) {
            if (s_[i_] == '\\') {
                ++i_;
            } else if (s_[i_] == '"') {
                ++i_;
                return true;
            }
        }
        return false;
    }
    // Fills n with the value at i_ and leaves i_ just past it. On false n may be half filled, and
    // error_ is set only for excess depth and a repeated key; Parse supplies the general message
    // otherwise.
    bool Value(Node& n, int depth) {
        if (depth > kMaxDepth) {
            error_ = "the file nests deeper than " + std::to_string(kMaxDepth) + " levels";
            return false;
        }
        Space();
        if (i_ >= s_.size()) return false;
        // Taken after the white space, so that replacing the span leaves the spacing around the
        // value alone.
        n.begin = i_;
        const char c = s_[i_];
        if (c == '{') {
            n.kind = Node::Object;
            ++i_;
            Space();
            if (i_ < s_.size() && s_[i_] == '}') {
                n.end = ++i_;
                return true;
            }
            std::unordered_set<std::string> keys;
            for (;;) {
                Space();
                const std::size_t keyBegin = i_;
                if (!StringToken()) return false;
                std::string key;
                try {
                    key = Json::parse(s_.substr(keyBegin, i_ - keyBegin)).get<std::string>();
                } catch (const Json::exception&) {
                    return false;
                }
                Space();
                if (i_ >= s_.size() || s_[i_] != ':') return false;
                ++i_;
                // Readers differ on which of two equal keys counts: the edit would change one
                // and the game read the other. A file that says a key twice is refused.
                if (!keys.insert(key).second) {
                    error_ = "the key \"" + Shown(key) + "\" appears twice in one object";
                    return false;
                }
                Node v;
                if (!Value(v, depth + 1)) return false;
                // Key and value are added together, and only once the value has been read, which
                // keeps the two lists in step.
                n.keys.push_back(std::move(key));
                n.members.push_back(std::move(v));
                Space();
                if (i_ < s_.size() && s_[i_] == ',') {
                    ++i_;
                    continue;
                }
                if (i_ < s_.size() && s_[i_] == '}') {
                    n.end = ++i_;
                    return true;
                }
                return false;
            }
        }
        if (c == '[') {
            n.kind = Node::Array;
            ++i_;
            Space();
            if (i_ < s_.size() && s_[i_] == ']') {
                n.end = ++i_;
                return true;
            }
            for (;;) {
                Node v;
                if (!Value(v, depth + 1)) return false;
                n.items.push_back(std::move(v));
                Space();
                if (i_ < s_.size() && s_[i_] == ',') {
                    ++i_;
                    continue;
                }
                if (i_ < s_.size() && s_[i_] == ']') {
                    n.end = ++i_;
                    return true;
                }
                return false;
            }
        }
        if (c == '"') {
            n.kind = Node::String;
            if (!StringToken()) return false;
            n.end = i_;
            return true;
        }
        // A bare token runs to the next separator, closing bracket or white space. Its spelling is
        // not checked, since the text is known to be valid JSON.
        while (i_ < s_.size() && s_[i_] != ',' && s_[i_] != ']' && s_[i_] != '}' && s_[i_] != ' ' &&
               s_[i_] != '\n' && s_[i_] != '\r' && s_[i_] != '\t')
            ++i_;
        n.end = i_;
        // An empty token means there was no value where one was due.
        return n.end > n.begin;
    }

    const std::string& s_;
    std::size_t i_ = 0;
    std::string error_;
};

// ---------------------------------------------------------------- edits

struct Edit {
    // The offset counts in the unedited text. An erase of 0 makes the edit a pure insertion.
    std::size_t at = 0;
    std::size_t erase = 0;
    std::string insert;
};

// Works from the highest offset down, so no edit shifts the place of one still to come. On "abcd",
// replacing 1 byte at 1 with "XX" and inserting "Y" at 3 gives "abcYd", then "aXXcYd". The ranges
// must not overlap. Of two insertions at the same offset, the one added later ends up in front.
std::string Apply(std::string text, std::vector<Edit> edits) {
    std::stable_sort(edits.begin(), edits.end(),
                     [](const Edit& a, const Edit& b) { return a.at > b.at; });
    for (const Edit& e : edits) text.replace(e.at, e.erase, e.insert);
    return text;
}

std::string Quote(const std::string& s) {
    return Json(s).dump();
}

// Gives the decoded string, or an empty one when the member is absent or not a string. Callers
// treat an empty id or name as none, so the result of Get can be passed straight in.
std::string StringValue(const std::string& text, const Node* n) {
    if (!n || n->kind != Node::String) return {};
    try {
        return Json::parse(text.substr(n->begin, n->end - n->begin)).get<std::string>();
    } catch (const Json::exception&) {
        return {};
    }
}

// Only the literal false counts. An object with no "active" member is therefore active.
bool IsFalse(const std::string& text, const Node* n) {
    return n && n->kind == Node::Other && text.compare(n->begin, n->end - n->begin, "false") == 0;
}

// A member written as the first of an object: after its '{', with a comma when others follow.
Edit InsertFirst(const Node& object, const std::string& key, const std::string& value) {
    // The insertion point is just past the '{'. Adding id "x" to {"a": 1} gives {"id": "x", "a":
    // 1}; an empty object gets no comma, which would make it invalid JSON.
    return {object.begin + 1, 0, Quote(key) + ": " + value + (object.members.empty() ? "" : ", ")};
}

// Sets key of object to value: replaces the value there is, or adds the member.
Edit SetMember(const Node& object, const std::string& key, const std::string& value) {
    // The value goes in as it stands, so it must already be JSON text: strings have to pass
    // through Quote first.
    if (const Node* v = object.Get(key)) return {v->begin, v->end - v->begin, value};
    return InsertFirst(object, key, value);
}

// Parses twice, and in this order, because Scanner relies on the syntax having been checked. The
// nodes hold offsets into this very text, so edits made from them fit no other string.
bool Validate(const std::string& text, Json& parsed, Node& root, std::string* error) {
    try {
        parsed = Json::parse(text);
    } catch (const Json::exception& e) {  // a number too large for a double is not a parse error
        *error = std::string("not JSON: ") + e.what();
        return false;
    }
    if (!parsed.is_object() || !(parsed.contains("objects") || parsed.contains("root"))) {
        *error = "expected a scene {\"objects\": [...]} or a prefab {\"root\": {...}}";
        return false;
    }
    return Scanner(text).Parse(root, error);
}

// The file's top objects: a scene's list or a prefab's root.
std::vector<const Node*> TopObjects(const Node& root) {
    std::vector<const Node*> out;
    // An "objects" array wins over "root" when a file has both. Entries that are not objects are
    // passed over, so positions in the result can differ from those in the array.
    if (const Node* list = root.Get("objects"); list && list->kind == Node::Array) {
        for (const Node& o : list->items)
            if (o.kind == Node::Object) out.push_back(&o);
    } else if (const Node* r = root.Get("root"); r && r->kind == Node::Object) {
        out.push_back(r);
    }
    return out;
}

std::vector<const Node*> Children(const Node& object) {
    std::vector<const Node*> out;
    if (const Node* c = object.Get("children"); c && c->kind == Node::Array)
        for (const Node& o : c->items)
            if (o.kind == Node::Object) out.push_back(&o);
    return out;
}

// Every id the file defines, on objects and components.
void CollectIds(const std::string& text, const Node& object, std::set<std::string>& ids) {
    // Must run over the whole file before the first new id is made, or UniqueId could hand out one
    // that is used further down.
    if (std::string id = StringValue(text, object.Get("id")); !id.empty()) ids.insert(id);
    if (const Node* comps = object.Get("components"); comps && comps->kind == Node::Array)
        for (const Node& c : comps->items)
            if (std::string id = StringValue(text, c.Get("id")); !id.empty()) ids.insert(id);
    for (const Node* child : Children(object)) CollectIds(text, *child, ids);
}

// Letters, digits and dashes of a name, for ids made from it.
std::string Slug(const std::string& name) {
    // A run of other characters becomes one dash, and dashes at either end are dropped: " Point
    // (3)" gives "Point-3". A name with nothing left falls back to "point", so the result is never
    // empty.
    std::string out;
    for (char c : name) {
        if (std::isalnum(static_cast<unsigned char>(c)))
            out.push_back(c);
        else if (!out.empty() && out.back() != '-')
            out.push_back('-');
    }
    while (!out.empty() && out.back() == '-') out.pop_back();
    return out.empty() ? "point" : out;
}

// The new id joins the set at once, so the next call cannot return it again. With "gate" taken,
// the results are "gate-2", then "gate-3".
std::string UniqueId(std::string base, std::set<std::string>& ids) {
    std::string id = base;
    for (int n = 2; ids.count(id); ++n) id = base + "-" + std::to_string(n);
    ids.insert(id);
    return id;
}

}  // namespace

// ---------------------------------------------------------------- paths

std::optional<Edited> RefreshPaths(const std::string& text, std::string* error) {
    Json parsed;
    Node root;
    if (!Validate(text, parsed, root, error)) return std::nullopt;
    std::set<std::string> ids;
    const std::vector<const Node*> tops = TopObjects(root);
    for (const Node* o : tops) CollectIds(text, *o, ids);

    Edited out;
    std::vector<Edit> edits;
    // A point can be listed by several path components, on one object or on nested ones. The edits
    // are not in the text yet, so a later component would still find no id and make a second one;
    // this map hands it the first.
    std::map<const Node*, std::string> given;  // ids this run gave

    std::function<void(const Node&, const std::string&)> visit = [&](const Node& object,
                                                                     const std::string& path) {
        const std::string name = StringValue(text, object.Get("name"));
        const std::string here = path.empty() ? name : path + "/" + name;
        if (const Node* comps = object.Get("components"); comps && comps->kind == Node::Array)
            for (const Node& c : comps->items) {
                const std::string type = StringValue(text, c.Get("type"));
                // The component type decides which field holds the list. Other types leave this
                // null and are skipped.
                const char* field = type == "LineRendererPathDrawer" ? "points_objs"
                                    : type == "UM_EditorPath"        ? "path_objs"
                                                                     : nullptr;
                if (!field || c.kind != Node::Object) continue;
                // Active descendants, depth first, in file order.
                std::vector<const Node*> points;
                std::vector<const Node*> stack;
                // Children are pushed in reverse so that the first is popped first. With A holding
                // a1 and a2, followed by B, the points come out as A, a1, a2, B.
                const auto below = Children(object);
                for (auto it = below.rbegin(); it != below.rend(); ++it) stack.push_back(*it);
                while (!stack.empty()) {
                    const Node* p = stack.back();
                    stack.pop_back();
                    // The children of an inactive object are never pushed, so the whole branch
                    // drops out of the list.
                    if (IsFalse(text, p->Get("active"))) continue;
                    points.push_back(p);
                    if (p->Get("prefab")) continue;  // its insides belong to its prefab
                    const auto kids = Children(*p);
                    for (auto it = kids.rbegin(); it != kids.rend(); ++it) stack.push_back(*it);
                }
                const std::string owner = StringValue(text, object.Get("id"));
                std::string list = "[";
                int added = 0;
                for (const Node* p : points) {
                    std::string id = StringValue(text, p->Get("id"));
                    if (id.empty()) {
                        auto g = given.find(p);
                        if (g == given.end()) {
                            // The id joins the owner's id, or its name when it has none, to the
                            // point's name. Owner "road" and point "P 1" give "road-P-1", and a
                            // second point of that name gets "road-P-1-2".
                            id = UniqueId((owner.empty() ? Slug(name) : owner) + "-" +
                                              Slug(StringValue(text, p->Get("name"))),
                                          ids);
                            given.emplace(p, id);
                            edits.push_back(InsertFirst(*p, "id", Quote(id)));
                            ++added;
                        } else {
                            id = g->second;
                        }
                    }
                    // At size 1 the list holds only its opening bracket, so the first entry gets
                    // no comma.
                    list += (list.size() > 1 ? ", " : "") + Quote(id);
                }
                list += "]";
                const Node* fields = c.Get("fields");
                if (fields && fields->kind == Node::Object) {
                    const Node* old = fields->Get(field);
                    // The comparison is byte for byte, so a list with the same ids but other
                    // spacing is written anew. Skipping here loses no new ids, as their edits are
                    // already queued.
                    if (old && text.compare(old->begin, old->end - old->begin, list) == 0 &&
                        added == 0)
                        continue;  // already as it should be
                    edits.push_back(SetMember(*fields, field, list));
                } else if (!fields) {
                    edits.push_back(
                        InsertFirst(c, "fields", "{" + Quote(field) + ": " + list + "}"));
                } else {
                    continue;  // fields that are not an object: the checker reports those
                }
                out.notes.push_back(here + ": " + type + "." + field + " = " +
                                    std::to_string(points.size()) + " point(s)" +
                                    (added ? ", " + std::to_string(added) + " id(s) added" : ""));
            }
        // Inactive children are visited too: being inactive takes an object off the list of a path
        // above it, not the path components inside it.
        for (const Node* child : Children(object)) visit(*child, here);
    };
    for (const Node* o : tops) visit(*o, "");
    out.text = Apply(text, std::move(edits));
    return out;
}

// ---------------------------------------------------------------- grids

namespace {

// Writes at most five decimals without trailing zeros: 1.5 gives "1.5" and 10 gives "10". The text
// always has a decimal point while zeros are stripped, so the zeros of a whole number stay.
std::string Num(float v) {
    if (std::abs(v) < 5e-6f) v = 0.0f;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.5f", static_cast<double>(v));
    std::string s = buf;
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    // A small negative value can still round to "-0.00000", which would leave a sign on zero.
    if (s == "-0") s = "0";
    return s;
}

std::string Vec(const glm::vec3& v) {
    return "[" + Num(v.x) + ", " + Num(v.y) + ", " + Num(v.z) + "]";
}

// Euler angles as the scene files write them, near-zero as zero, full turns as zero.
glm::vec3 CleanEuler(glm::vec3 e) {
    // Callers compare the result exactly with zero to decide whether to write a rotation at all,
    // so rounding noise has to go: 359.9995 and -0.0004 both become 0, while 90 stays.
    for (int i = 0; i < 3; ++i) {
        if (std::abs(e[i]) < 1e-3f || std::abs(e[i] - 360.0f) < 1e-3f) e[i] = 0.0f;
    }
    return e;
}

// Renames the ids inside a copied object and points its own references at the new names.
void Reid(Json& copy, int cell, std::set<std::string>& ids) {
    // Two passes are needed because a reference may name an object that comes later in the copy:
    // all ids are renamed first, and only then are references looked up in this map.
    std::map<std::string, std::string> renamed;
    std::function<void(Json&)> collect = [&](Json& o) {
        if (o.contains("id") && o["id"].is_string()) {
            const std::string old = o["id"].get<std::string>();
            // In cell 3, "post" becomes "post-cell3", with a number added if the file already uses
            // that.
            renamed[old] = UniqueId(old + "-cell" + std::to_string(cell), ids);
            o["id"] = renamed[old];
        }
        if (o.contains("components") && o["components"].is_array())
            for (Json& c : o["components"])
                if (c.is_object() && c.contains("id") && c["id"].is_string()) {
                    const std::string old = c["id"].get<std::string>();
                    renamed[old] = UniqueId(old + "-cell" + std::to_string(cell), ids);
                    c["id"] = renamed[old];
                }
        if (o.contains("children") && o["children"].is_array())
            for (Json& child : o["children"])
                if (child.is_object()) collect(child);
    };
    collect(copy);
    std::function<void(Json&)> remap = [&](Json& v) {
        // A string is replaced only when the whole of it equals an old id. References to objects
        // outside the copy are not in the map and keep their target.
        if (v.is_string()) {
            if (auto it = renamed.find(v.get<std::string>()); it != renamed.end()) v = it->second;
        } else if (v.is_array() || v.is_object()) {
            // Iterating over a JSON object yields its values, so the keys are left as they are.
            for (Json& e : v) remap(e);
        }
    };
    // Only component fields and overrides are searched for references. A name or type that happens
    // to equal an id is not touched.
    std::function<void(Json&)> fields = [&](Json& o) {
        if (o.contains("components") && o["components"].is_array())
            for (Json& c : o["components"])
                if (c.is_object() && c.contains("fields")) remap(c["fields"]);
        if (o.contains("overrides")) remap(o["overrides"]);
        if (o.contains("children") && o["children"].is_array())
            for (Json& child : o["children"])
                if (child.is_object()) fields(child);
    };
    fields(copy);
}

// Counts the spaces that open the line holding the given offset. Counting stops at the offset
// itself, and a tab ends it.
std::size_t LineIndent(const std::string& text, std::size_t at) {
    std::size_t start = text.rfind('\n', at);
    start = start == std::string::npos ? 0 : start + 1;
    std::size_t n = 0;
    while (start + n < at && text[start + n] == ' ') ++n;
    return n;
}

}  // namespace

std::optional<Edited> RecreateGrids(World& world, const std::string& file, const std::string& text,
                                    std::string* error) {
    Json parsed;
    Node root;
    if (!Validate(text, parsed, root, error)) return std::nullopt;
    std::vector<std::string> errors;
    // Owns the built objects until the function returns; nodeOf holds plain pointers into them.
    std::vector<std::unique_ptr<Object>> built;
    if (parsed.contains("objects")) {
        // The objects are built from the file while the edits aim at the text, so both must have
        // the same content for the pairing below to hold.
        built = BuildSceneTree(world, file, errors);
    } else {
        Prefab prefab = world.GetAssets().LoadPrefab(file, errors);
        if (prefab)
            if (auto r = BuildPrefabTree(world, *prefab, errors)) built.push_back(std::move(r));
    }
    if (!errors.empty()) {
        *error = errors.front();
        // All messages are passed on, one to a line. A tree built with errors is not used, because
        // the pairing below goes by position.
        for (std::size_t i = 1; i < errors.size(); ++i) *error += "\n" + errors[i];
        return std::nullopt;
    }
    std::set<std::string> ids;
    const std::vector<const Node*> tops = TopObjects(root);
    for (const Node* o : tops) CollectIds(text, *o, ids);

    // The file's objects and the built ones side by side, in the same order.
    std::map<const Object*, const Node*> nodeOf;
    // Matches the n-th child in the text with the n-th built child. It stops at a prefab instance,
    // whose built children come from the prefab and have no text here.
    std::function<void(const Node&, const Object&)> pair = [&](const Node& n, const Object& o) {
        nodeOf[&o] = &n;
        if (n.Get("prefab")) return;
        const auto kids = Children(n);
        for (std::size_t i = 0; i < kids.size() && i < o.ChildCount(); ++i)
            pair(*kids[i], *o.Child(i));
    };
    for (std::size_t i = 0; i < tops.size() && i < built.size(); ++i) pair(*tops[i], *built[i]);

    Edited out;
    std::vector<Edit> edits;
    std::string refusal;
    std::function<void(Object&)> visit = [&](Object& o) {
        auto* editor = o.GetComponent<GridGeneratorEditor>();
        // Asking count first keeps the lookup from adding an empty entry for an unknown object.
        const Node* n = nodeOf.count(&o) ? nodeOf[&o] : nullptr;
        // Only an object that has the editor component and is written out in this file can be
        // edited. For others, prefab instances included, the search goes on below them.
        if (!editor || !n || n->Get("prefab")) {
            for (std::size_t i = 0; i < o.ChildCount(); ++i) visit(*o.Child(i));
            return;
        }
        // What the game would refuse to build, the editor refuses to write.
        if (std::string why = GridRefusal(o, editor->cellTemplate, editor->width, editor->depth,
                                          "GridGeneratorEditor");
            !why.empty()) {
            // The first refusal is the one reported. The walk goes on, but its edits are dropped
            // at the end.
            if (refusal.empty()) refusal = o.Path() + ": " + why;
            return;
        }
        const ObjectTemplate tpl = editor->cellTemplate;
        // Found and parsed before Recreate gives the object new children, so the cells are written
        // from the file's own JSON and not from the built template. Null means the template is no
        // object of this file.
        const Node* tplNode =
            tpl.object ? (nodeOf.count(tpl.object.Get()) ? nodeOf[tpl.object.Get()] : nullptr)
                       : nullptr;
        Json tplJson;
        if (tplNode)
            tplJson = Json::parse(text.substr(tplNode->begin, tplNode->end - tplNode->begin));
        editor->Recreate();
        // Each cell goes on its own line, two spaces deeper than the line its grid object starts
        // on: 4 spaces there give 6 here.
        const std::string indent(LineIndent(text, n->begin) + 2, ' ');
        std::string list = "[";
        for (std::size_t i = 0; i < o.ChildCount(); ++i) {
            const Object& cell = *o.Child(i);
            const glm::vec3 euler = CleanEuler(cell.LocalEulerAngles());
            // A scale this close to 1 on all axes is rounding noise and is left out of the entry.
            const bool unscaled = glm::length(cell.LocalScale() - glm::vec3(1.0f)) < 1e-5f;
            std::string entry;
            // A cell made from a prefab is written as an instance of it: path, name and position,
            // with rotation and scale only when they differ from the defaults.
            if (tpl.prefab) {
                entry = "{\"prefab\": " + Quote(tpl.prefab->path) +
                        ", \"name\": " + Quote(cell.Name()) +
                        ", \"position\": " + Vec(cell.LocalPosition());
                if (euler != glm::vec3(0.0f)) entry += ", \"rotation\": " + Vec(euler);
                if (!unscaled) entry += ", \"scale\": " + Vec(cell.LocalScale());
                entry += "}";
            } else if (tplNode) {
                // Each cell starts from the untouched template, so Reid sees the original ids and
                // not those given to the cell before.
                Json copy = tplJson;
                Reid(copy, static_cast<int>(i), ids);
                copy["name"] = cell.Name();
                // Going through Vec rounds to five decimals. A float 0.1 assigned directly would
                // be written as 0.10000000149011612.
                copy["position"] = Json::parse(Vec(cell.LocalPosition()));
                // The copy carries the template's own rotation, so a cell without one has to erase
                // it; the same holds for scale below.
                if (euler != glm::vec3(0.0f))
                    copy["rotation"] = Json::parse(Vec(euler));
                else
                    copy.erase("rotation");
                if (!unscaled)
                    copy["scale"] = Json::parse(Vec(cell.LocalScale()));
                else
                    copy.erase("scale");
                entry = copy.dump();
            } else {
                continue;  // a template outside this file: nothing to write it as
            }
            list += (list.size() > 1 ? ",\n" : "\n") + indent + entry;
        }
        list += "]";
        // An existing child list is replaced whole. Otherwise the member goes in just before the
        // closing '}', so {"name": "g"} becomes {"name": "g", "children": [...]}.
        if (const Node* c = n->Get("children"))
            edits.push_back({c->begin, c->end - c->begin, list});
        else
            edits.push_back(
                {n->end - 1, 0,
                 std::string(n->members.empty() ? "" : ", ") + "\"children\": " + list});
        out.notes.push_back(o.Path() + ": " + std::to_string(o.ChildCount()) + " cell(s)");
        // Its children are the cells now: nothing below it is the file's any more.
    };
    for (auto& r : built) visit(*r);
    // One refused grid withholds the whole result, so the caller never gets a text with only some
    // of the grids rebuilt.
    if (!refusal.empty()) {
        *error = refusal;
        return std::nullopt;
    }
    out.text = Apply(text, std::move(edits));
    return out;
}

}  // namespace furrow::scene_edit
