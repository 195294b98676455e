// The one JSON writer: text laid out as nlohmann's dump(2) lays it out,
// written as it goes, a long document in parts.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <span>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>


namespace veltra::refhost {

class JsonWriter;

// A member the caller adds to the next object a view writes, in its place
// among the view's own keys.
struct JsonMember {
    std::string_view key;
    const void* context;
    void (*write)(JsonWriter& writer, const void* context);
};

// JSON text laid out as nlohmann's dump(2) lays out the same tree: the members
// of an object in ascending order of their keys, two spaces of indent a level.
// Appended to |out| as it is written, without building the tree; |out| holds
// the text exactly once each value written at the top level is complete
// (until then it may run on past the text with room for more).
class JsonWriter {
public:
    // |depth|: the nesting of the place the text goes into, for its indent.
    explicit JsonWriter(std::string& out, std::size_t depth = 0) : out_(out), used_(out.size()), base_(depth) {}

    void Null();
    void Bool(bool value);
    void Integer(std::int64_t value);
    void Number(double value);
    void String(std::string_view text);
    // A tree built elsewhere (small ones: nlohmann for the leaves of a view).
    void Value(const nlohmann::json& value);

    void BeginArray();
    void EndArray();
    // Keys of an object come in ascending order (a std::logic_error otherwise);
    // the members given are put in among them.
    void BeginObject(std::span<const JsonMember> merged = {});
    void Key(std::string_view key);
    void EndObject();

    // A long document goes out in parts, so that it is never held whole: the
    // text written since the last part, then Restart to write on from the
    // start of |out| (the open objects keep their last keys aside).
    std::string_view Written() const { return {out_.data(), used_}; }
    void Restart();
    // From here on the writer does that itself: whenever |out| has no room
    // left for the next piece, what it holds goes to |sink| and the writer
    // starts again. |out| keeps |part| bytes, more only for a piece longer
    // than that; what is left at the end is Written().
    void SendInParts(std::ostream& sink, std::size_t part);

private:
    static constexpr std::size_t kMaxDepth = 24;
    struct Level {
        bool object;
        bool empty;
        // The last key of an object: where its text stands in the output, as it
        // was written there; an escaped key, or one whose text went out in a
        // part already, is kept in keptKeys_ instead.
        bool keyKept;
        std::size_t keyAt;
        std::size_t keySize;
        std::span<const JsonMember> merged;
    };
    // Room for |size| more bytes at the end of the text; Commit ends the text at |end|.
    char* Room(std::size_t size) {
        if (out_.size() - used_ < size) MakeRoom(size);
        return out_.data() + used_;
    }
    void MakeRoom(std::size_t size);
    void Commit(const char* end) { used_ = static_cast<std::size_t>(end - out_.data()); }
    void Grow(std::size_t size);
    // The text cut to what was written, once the top-level value is complete.
    void Settle() {
        if (depth_ == 0) out_.resize(used_);
    }
    void Append(std::string_view text);
    void Quoted(std::string_view text);
    void BeforeValue();
    // A line feed, its indent and a comma before them, with room for eight bytes more.
    std::size_t LineRoom() const { return (base_ + depth_) * 2 + 10; }
    char* NewLine(char* at) const;
    void WriteKey(std::string_view key);
    void WriteMerged(const std::string_view* before);
    std::string_view LastKey(std::size_t level) const;

    std::string& out_;
    std::ostream* sink_ = nullptr;
    std::size_t used_;
    std::size_t base_;
    std::size_t depth_ = 0;
    std::array<Level, kMaxDepth> levels_{};
    std::array<std::string, kMaxDepth> keptKeys_{};
};

}  // namespace veltra::refhost
