/*
 * Parses JSON text either into a whole document or as a stream of array elements, and wraps the
 * result in nodes that know their own path. Both parsers feed nlohmann's tree builder through SAX
 * events and count depth as containers open, so deep nesting is refused before the tree grows
 * further. A JsonNode points at its value, the file name and its parent, and spells its path only
 * when asked, mostly for an error. Failures come out as a JsonError reading "file: /path: reason".
 */
#include "engine/scene/json_reader.hpp"

#include <cmath>
#include <limits>
#include <optional>

#include "engine/core/file_reader.hpp"
#include "engine/scene/field_value.hpp"

namespace engine {

namespace {

// Appends "/" and the reference token of `key`.
void appendKey(std::string& out, std::string_view key) {
    // Shortening comes before escaping, so a cut cannot split an escape pair. The key "a/b~c" is
    // appended as "/a~1b~0c"; a long key is shown cut, so the result is meant for reading and not
    // for lookup.
    const std::string shown = shortName(key);
    out += '/';
    if (shown.find_first_of("~/") == std::string::npos) {
        out += shown;
        return;
    }
    for (char c : shown) {
        if (c == '~')
            out += "~0";
        else if (c == '/')
            out += "~1";
        else
            out += c;
    }
}

}  // namespace

namespace {

// Counts open containers and refuses depth as they open. (nlohmann's callback parser could do
// the same, but it rescans the parent array at each object's end: quadratic in a long array.)
class DepthLimit {
  public:
    // Keeps a reference to the file name, which must outlive the parse.
    explicit DepthLimit(const std::string& file) : file_(file) {}
    int depth() const { return depth_; }
    void open() {
        // Exactly kMaxJsonDepth levels are accepted; the next one throws before the container is
        // built.
        if (++depth_ > kMaxJsonDepth)
            throw JsonError(file_ + ": /: nested deeper than " + std::to_string(kMaxJsonDepth) +
                            " levels");
    }
    void close() { --depth_; }

  private:
    const std::string& file_;
    int depth_ = 0;
};

[[noreturn]] void refuseInvalid(const nlohmann::json::exception& e, const std::string& file) {
    // Keep the human part of the message ("parse error at line 3, column 1: ...").
    std::string what = e.what();
    // nlohmann's messages start with a bracketed exception id, and the text after "] " is the
    // readable part. Without that mark the message is kept whole.
    std::size_t at = what.find("] ");
    throw JsonError(
        file + ": /: not valid JSON: " + (at == std::string::npos ? what : what.substr(at + 2)));
}

using TreeBuilder = nlohmann::detail::json_sax_dom_parser<nlohmann::json>;

// nlohmann's own tree builder under a depth limit.
class DepthLimitedBuilder : public TreeBuilder {
  public:
    DepthLimitedBuilder(nlohmann::json& root, const std::string& file)
        : TreeBuilder(root), limit_(file) {}

    // These hide the base methods and do not override them. That works because sax_parse is a
    // template called with this exact type; through a TreeBuilder reference the limit would be
    // bypassed.
    bool start_object(std::size_t n) { return limit_.open(), TreeBuilder::start_object(n); }
    bool start_array(std::size_t n) { return limit_.open(), TreeBuilder::start_array(n); }
    bool end_object() { return limit_.close(), TreeBuilder::end_object(); }
    bool end_array() { return limit_.close(), TreeBuilder::end_array(); }

  private:
    DepthLimit limit_;
};

// Reads {"KEY": [ELEMENT, ...]} handing each element over as soon as it is whole; stops (and
// says so) at anything else.
class ArrayStream {
  public:
    // Holds `take` and `key` without copying them, so both must last until parsing ends.
    ArrayStream(const std::string& file, std::string_view key, const ElementTaker& take)
        : limit_(file), key_(key), take_(take) {}

    // True only once the outer object has closed after its single array. A stream that stopped
    // early stays false, even if elements were already handed over.
    bool whole() const { return state_ == State::Done; }

    bool null() {
        return value([](TreeBuilder& b) { return b.null(); });
    }
    bool boolean(bool v) {
        return value([&](TreeBuilder& b) { return b.boolean(v); });
    }
    bool number_integer(nlohmann::json::number_integer_t v) {
        return value([&](TreeBuilder& b) { return b.number_integer(v); });
    }
    bool number_unsigned(nlohmann::json::number_unsigned_t v) {
        return value([&](TreeBuilder& b) { return b.number_unsigned(v); });
    }
    bool number_float(nlohmann::json::number_float_t v, const std::string& text) {
        return value([&](TreeBuilder& b) { return b.number_float(v, text); });
    }
    bool string(std::string& v) {
        return value([&](TreeBuilder& b) { return b.string(v); });
    }
    bool binary(nlohmann::json::binary_t& v) {
        return value([&](TreeBuilder& b) { return b.binary(v); });
    }
    bool start_object(std::size_t n) {
        // The outer object is counted but not built, which puts it at depth 1 and the streamed
        // array at depth 2. The code below uses depth 2 to tell that an element is complete.
        if (state_ == State::Top) {
            limit_.open();
            state_ = State::Keys;
            return true;
        }
        return open([&](TreeBuilder& b) { return b.start_object(n); });
    }
    bool start_array(std::size_t n) {
        if (state_ == State::Value) {
            limit_.open();
            state_ = State::Elements;
            return true;
        }
        return open([&](TreeBuilder& b) { return b.start_array(n); });
    }
    bool key(std::string& k) {
        // Inside an element a key belongs to the tree being built, whatever its name.
        if (state_ == State::Elements) return builder_->key(k);
        // Another key, or the same one again, is for the whole-document reader to judge.
        if (state_ != State::Keys || k != key_) return false;
        state_ = State::Value;
        return true;
    }
    bool end_object() {
        if (state_ == State::Elements) return close([](TreeBuilder& b) { return b.end_object(); });
        if (state_ != State::After) return false;
        limit_.close();
        state_ = State::Done;
        return true;
    }
    bool end_array() {
        // Above depth 2 the bracket ends an array inside an element; at depth 2 it ends the
        // streamed array itself. An empty array arrives here directly and delivers nothing.
        if (limit_.depth() > 2) return close([](TreeBuilder& b) { return b.end_array(); });
        limit_.close();
        state_ = State::After;
        return true;
    }
    template <class Exception>
    bool parse_error(std::size_t, const std::string&, const Exception& e) {
        // Throwing the exception with its own type lets streamJsonArray() catch it and word it as
        // parseJson() does.
        throw e;
    }

  private:
    // The accepted path runs straight through these states in order; an event that does not fit
    // the current state returns false, which makes sax_parse stop.
    enum class State { Top, Keys, Value, Elements, After, Done };

    template <class Forward>
    bool value(Forward forward) {
        if (state_ != State::Elements) return false;
        // The builder is made at the first event of an element and serves that element alone,
        // since it fills the root it was given.
        if (!builder_) builder_.emplace(element_);
        forward(*builder_);
        // At depth 2 the scalar is an element in its own right, so it is delivered at once.
        // Deeper, it is part of an element still open.
        if (limit_.depth() == 2) deliver();
        return true;
    }
    template <class Forward>
    bool open(Forward forward) {
        if (state_ != State::Elements) return false;
        limit_.open();
        if (!builder_) builder_.emplace(element_);
        return forward(*builder_);
    }
    template <class Forward>
    bool close(Forward forward) {
        // The depth drops before the test, so closing an element's outermost container brings it
        // back to 2 and delivers. For [{"a": [1]}] the inner bracket goes from 4 to 3 and the
        // brace from 3 to 2.
        limit_.close();
        forward(*builder_);
        if (limit_.depth() == 2) deliver();
        return true;
    }
    void deliver() {
        // The builder refers to element_, so it goes before the element is handed over. element_
        // is then set to null so that the next one starts fresh.
        builder_.reset();
        take_(element_, index_++);
        element_ = nlohmann::json();
    }

    DepthLimit limit_;
    std::string_view key_;
    const ElementTaker& take_;
    State state_ = State::Top;
    nlohmann::json element_;
    std::optional<TreeBuilder> builder_;
    std::size_t index_ = 0;
};

}  // namespace

nlohmann::json parseJson(std::string_view text, const std::string& file) {
    nlohmann::json doc;
    try {
        DepthLimitedBuilder builder(doc, file);
        nlohmann::json::sax_parse(text, &builder);
    } catch (const nlohmann::json::exception& e) {
        refuseInvalid(e, file);
    }
    return doc;
}

// Elements reach `take` while the text is still being parsed. On a false result or an exception
// some may already have been taken, so the caller must be ready to discard them.
bool streamJsonArray(std::string_view text, const std::string& file, std::string_view key,
                     const ElementTaker& take) {
    ArrayStream stream(file, key, take);
    try {
        nlohmann::json::sax_parse(text, &stream);
    } catch (const nlohmann::json::exception& e) {
        refuseInvalid(e, file);
    }
    return stream.whole();
}

std::string readTextFile(const FileReader& reader, const std::string& file,
                         const std::string& fullPath, std::size_t maxBytes) {
    try {
        return reader.read(fullPath, maxBytes);
    } catch (const FileReadError& e) {
        // The message names `file`, not the full path that was opened, and gives "/" as the place
        // because there is no document yet.
        throw JsonError(file + ": /: " + e.reason());
    }
}

std::string readTextFile(const Engine& engine, const std::string& file, const std::string& fullPath,
                         std::size_t maxBytes) {
    return readTextFile(fileReader(engine), file, fullPath, maxBytes);
}

nlohmann::json readJsonFile(const Engine& engine, const std::string& file,
                            const std::string& fullPath) {
    return parseJson(readTextFile(engine, file, fullPath), file);
}

// A copy spells its path at once and keeps no link to a parent, so it may outlive the node it was
// reached through. The JSON value and the file name are still only pointed at and must stay alive.
JsonNode::JsonNode(const JsonNode& other)
    : value_(other.value_), file_(other.file_), pointer_(other.pointer()) {}

JsonNode& JsonNode::operator=(const JsonNode& other) {
    // The path is spelled before any member changes because `other` may be a child of this node,
    // as in node = node.at("x"); its path then runs through the fields overwritten below.
    std::string at = other.pointer();
    value_ = other.value_;
    file_ = other.file_;
    parent_ = nullptr;
    key_.clear();
    keyed_ = false;
    pointer_ = std::move(at);
    return *this;
}

std::string JsonNode::pointer() const {
    std::string out;
    appendPointer(out);
    return out;
}

// Spelled into one string from the top down: no string for each level on the way.
void JsonNode::appendPointer(std::string& out) const {
    // A node without a parent is a root or a copy, and its path is already stored in pointer_.
    // Children climb to such a node first, so each parent must still be alive when a path is
    // spelled.
    if (!parent_) {
        out += pointer_;
        return;
    }
    parent_->appendPointer(out);
    if (keyed_) {
        appendKey(out, key_);
    } else {
        out += '/';
        out += std::to_string(index_);
    }
}

std::string JsonNode::where() const {
    std::string at = pointer();
    // The root's path is empty, and is shown as "/".
    return *file_ + ": " + (at.empty() ? "/" : at);
}

bool JsonNode::has(std::string_view key) const {
    // False for a value that is not an object, where at() would throw.
    return value_->is_object() && value_->contains(key);
}

JsonNode JsonNode::place(std::string_view key) const {
    // A node for a key that may not exist: its path names the key but its value is still this
    // object's. It serves to report errors at that key, not to read from.
    return JsonNode(*value_, *this, key);
}

JsonNode JsonNode::at(std::string_view key) const {
    if (!value_->is_object()) fail("expected an object, got " + jsonKind(*value_));
    auto it = value_->find(key);
    // The error is raised through place() so that its path ends in the missing key and not in the
    // parent.
    if (it == value_->end()) place(key).fail("missing: this key is required");
    return JsonNode(*it, *this, key);
}

JsonNode JsonNode::at(std::size_t index) const {
    if (!value_->is_array() || index >= value_->size())
        fail("expected an array of more than " + std::to_string(index) + ", got " +
             jsonKind(*value_));
    return JsonNode((*value_)[index], *this, index);
}

void JsonNode::fail(std::string_view what) const {
    throw JsonError(where() + ": " + std::string(what));
}

void JsonNode::expectObject(std::initializer_list<std::string_view> allowed) const {
    if (!value_->is_object()) fail("expected an object, got " + jsonKind(*value_));
    // Stops at the first unknown key, in the sorted order nlohmann keeps by default. Keys that are
    // allowed but absent are not reported here; at() does that when they are read.
    for (auto it = value_->begin(); it != value_->end(); ++it) {
        bool known = false;
        for (std::string_view a : allowed) known = known || it.key() == a;
        if (known) continue;
        std::string list;
        for (std::string_view a : allowed) list += (list.empty() ? "" : ", ") + std::string(a);
        place(it.key()).fail("unknown key (expected one of " + list + ")");
    }
}

void JsonNode::expectArray() const {
    if (!value_->is_array()) fail("expected an array, got " + jsonKind(*value_));
}

std::string JsonNode::string() const {
    if (!value_->is_string()) fail("expected a string, got " + jsonKind(*value_));
    return value_->get<std::string>();
}

// Returns a double already known to be within a float's range, which is what lets vec3() cast
// without a check.
double JsonNode::number() const {
    if (!value_->is_number()) fail("expected a number, got " + jsonKind(*value_));
    double v = value_->get<double>();
    // Loaders keep floats; a larger value would not survive the conversion.
    if (!(std::abs(v) <= std::numeric_limits<float>::max())) fail(doesNotFitFloat(*value_));
    return v;
}

bool JsonNode::boolean() const {
    if (!value_->is_boolean()) fail("expected a bool, got " + jsonKind(*value_));
    return value_->get<bool>();
}

// Stricter than readInt(): 3.0 is refused because it was written as a float. Unsigned values are
// compared as unsigned, since 18446744073709551615 read as a signed 64-bit number would turn into
// -1 and pass.
int JsonNode::integer() const {
    const nlohmann::json& j = *value_;
    bool fits =
        j.is_number_integer() &&
        (j.is_number_unsigned() ? j.get<std::uint64_t>() <= std::numeric_limits<int>::max()
                                : j.get<std::int64_t>() >= std::numeric_limits<int>::min() &&
                                      j.get<std::int64_t>() <= std::numeric_limits<int>::max());
    if (!fits) fail("expected an integer, got " + jsonKind(j));
    return j.get<int>();
}

Vec3 JsonNode::vec3() const {
    const nlohmann::json& j = *value_;
    // The shape is checked first so that a wrong one is reported for the array as a whole. Reading
    // through at() and number() then puts a range error on its element: for [1, 1e39, 0] the path
    // ends in "/1".
    bool ok =
        j.is_array() && j.size() == 3 && j[0].is_number() && j[1].is_number() && j[2].is_number();
    if (!ok) fail("expected an array of 3 numbers, got " + jsonKind(j));
    return {static_cast<float>(at(std::size_t{0}).number()),
            static_cast<float>(at(std::size_t{1}).number()),
            static_cast<float>(at(std::size_t{2}).number())};
}

}  // namespace engine
