// The reference host's JSON writer over any bytes: the text it writes is the
// text nlohmann's dump(2) makes of the same tree, and it refuses what dump()
// refuses. The bytes are read as a JSON document when they are one, and are
// always also written as one text and as the keys of an object, cut at the
// input's first byte.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "refhost/json_writer.hpp"

namespace {

using nlohmann::json;

// The writer nests at most this deep (a view of the host's items needs five).
constexpr std::size_t kWriterDepth = 24;

std::size_t Depth(const json& value) {
    if (!value.is_structured()) return 0;
    std::size_t deepest = 0;
    for (const auto& element : value) deepest = std::max(deepest, Depth(element));
    return deepest + 1;
}

// The writer's text, or nothing where it threw what dump() throws.
std::optional<std::string> Written(const json& tree) {
    std::string text = "kept";  // the writer appends to what is there
    try {
        veltra::refhost::JsonWriter writer(text);
        writer.Value(tree);
    } catch (const json::type_error&) {
        return std::nullopt;
    }
    return text.substr(4);
}

std::optional<std::string> Dumped(const json& tree) {
    try {
        return tree.dump(2);
    } catch (const json::type_error&) {
        return std::nullopt;
    }
}

void Compare(const json& tree) {
    if (Depth(tree) > kWriterDepth) return;
    if (Written(tree) != Dumped(tree)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const json parsed = json::parse(bytes, nullptr, false);
    if (!parsed.is_discarded()) Compare(parsed);
    if (bytes.empty()) return 0;
    // Texts of every length and content, as a value and as keys (escaped ones among them).
    json texts = json::array();
    json keys = json::object();
    std::size_t start = 1;
    for (std::size_t at = 1; at <= bytes.size(); ++at) {
        if (at == bytes.size() || bytes[at] == bytes[0]) {
            const std::string piece(bytes.substr(start, at - start));
            texts.push_back(piece);
            keys[piece] = texts.size();
            start = at + 1;
        }
    }
    Compare(texts);
    Compare(keys);
    return 0;
}
