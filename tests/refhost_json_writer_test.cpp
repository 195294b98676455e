// The JSON view written as text: the same text nlohmann's dump(2) makes of the
// tree, whatever the keys, texts and numbers; keys out of order refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <limits>
#include <sstream>
#include <stdexcept>
#include <string>

#include "refhost/host.hpp"
#include "refhost/json_view.hpp"
#include "refhost/objects.hpp"

namespace veltra {
namespace {

using nlohmann::json;
using refhost::JsonMember;
using refhost::JsonWriter;

std::string Written(const json& tree) {
    std::string text;
    JsonWriter writer(text);
    writer.Value(tree);
    return text;
}

TEST(RefhostJsonWriterTest, WritesWhatDumpWrites) {
    const json cases[] = {
        json::object(),
        json::array(),
        json::parse(R"({"a": [], "b": {}, "c": [[], {}, [1, [2]]], "d": {"e": {"f": null}}})"),
        json::parse(R"({"10": 1, "9": 2, "-1": 3, "flag10": true, "flag2": false, "B": 0, "a": 0})"),
        json::array({"", "quote \" backslash \\ slash /", "\b\f\n\r\t", std::string("\x01\x1f\x7f", 3),
                     std::string("nul\0byte", 8), "|de|m³/h ÄÖÜ", "€ 𝄞"}),
        json::array({0, -1, 32767, std::numeric_limits<std::int64_t>::min(),
                     std::numeric_limits<std::uint64_t>::max(), 0.1, 0.5f, -0.0, 1e21, 1e-5, 100000.0, 1e300,
                     0.00027778, std::numeric_limits<double>::quiet_NaN(),
                     std::numeric_limits<double>::infinity(), true, false, nullptr}),
    };
    for (const auto& tree : cases) EXPECT_EQ(Written(tree), tree.dump(2)) << tree.dump();
}

TEST(RefhostJsonWriterTest, IndentsForThePlaceTheTextGoes) {
    std::string text;
    JsonWriter writer(text, 2);
    writer.Value(json::parse(R"({"a": [1], "b": {}})"));
    EXPECT_EQ(text, "{\n      \"a\": [\n        1\n      ],\n      \"b\": {}\n    }");
}

// The writer checks UTF-8 itself and must draw the line where dump() does:
// what dump() refuses, the writer refuses, and the rest is written alike.
TEST(RefhostJsonWriterTest, DrawsTheUtf8LineWhereDumpDoes) {
    const std::string refused[] = {
        "abc\xff",          // a byte that never starts a character
        "\xc0\x80",          // overlong NUL
        "\xc1\xbf",          // overlong ASCII
        "\xe0\x9f\xbf",      // overlong three-byte form
        "\xed\xa0\x80",      // a surrogate
        "\xf0\x8f\xbf\xbf",  // overlong four-byte form
        "\xf4\x90\x80\x80",  // beyond U+10FFFF
        "\xf5\x80\x80\x80",  // a lead byte past F4
        "m\xc2",             // cut after the lead byte
        "\xe2\x82",          // cut inside
        "\x80" "abc",        // a continuation byte first
        "\xc3\x28",          // a lead byte without its continuation
    };
    for (const auto& broken : refused) {
        SCOPED_TRACE(testing::PrintToString(broken));
        EXPECT_THROW(json(broken).dump(), json::type_error);
        std::string text;
        JsonWriter writer(text);
        EXPECT_THROW(writer.String(broken), json::type_error);
    }
    const std::string accepted[] = {"\xc2\x80", "\xdf\xbf", "\xe0\xa0\x80", "\xed\x9f\xbf", "\xee\x80\x80",
                                    "\xef\xbf\xbf", "\xf0\x90\x80\x80", "\xf4\x8f\xbf\xbf", "a\xc3\xa4\"\n"};
    for (const auto& fine : accepted) {
        SCOPED_TRACE(testing::PrintToString(fine));
        std::string text;
        JsonWriter writer(text);
        writer.String(fine);
        EXPECT_EQ(text, json(fine).dump());
    }
}

TEST(RefhostJsonWriterTest, KeysComeInAscendingOrderAndMergedMembersInTheirPlace) {
    auto one = [](JsonWriter& w, const void*) { w.Integer(1); };
    const std::array<JsonMember, 3> merged = {{{"a", nullptr, one}, {"c", nullptr, one}, {"e", nullptr, one}}};
    std::string text;
    JsonWriter writer(text);
    writer.BeginObject(merged);
    writer.Key("b");
    writer.Integer(2);
    writer.Key("d");
    writer.Integer(2);
    writer.EndObject();
    EXPECT_EQ(text, json::parse(R"({"a": 1, "b": 2, "c": 1, "d": 2, "e": 1})").dump(2));

    for (const char* second : {"a", "b"}) {
        std::string unordered;
        JsonWriter w(unordered);
        w.BeginObject();
        w.Key("b");
        w.Null();
        EXPECT_THROW(w.Key(second), std::logic_error) << second;
    }
}

// A document written out in parts reads as the whole: the parts joined are
// the whole text, and keys whose text went out earlier still order the next.
TEST(RefhostJsonWriterTest, ALongDocumentGoesOutInParts) {
    std::string buffer, joined;
    JsonWriter writer(buffer);
    auto partOut = [&] {
        joined += writer.Written();
        writer.Restart();
    };
    writer.BeginObject();
    writer.Key("items");
    writer.BeginArray();
    for (int i = 0; i < 3; ++i) {
        writer.BeginObject();
        writer.Key("n");
        writer.Integer(i);
        partOut();  // inside an object: its key "n" went out with the part
        writer.Key("text");
        writer.String("tab\t");
        writer.EndObject();
        partOut();
    }
    writer.EndArray();
    partOut();
    EXPECT_THROW(writer.Key("info"), std::logic_error);  // "info" < "items", whose text went out
    writer.Key("more");
    writer.Bool(true);
    writer.EndObject();
    joined += writer.Written();
    EXPECT_EQ(joined, json::parse(R"({"items": [{"n": 0, "text": "tab\t"}, {"n": 1, "text": "tab\t"},
                                               {"n": 2, "text": "tab\t"}], "more": true})").dump(2));
}

// Sent in parts as its room runs out, the text is the whole whatever the part
// size (parts cut keys, texts and indents anywhere), the buffer stays near the
// part size, and keys whose text went out still order the next.
TEST(RefhostJsonWriterTest, SentInPartsTheTextIsTheWholeFromABoundedBuffer) {
    json tree = {{"info", {{"escaped", "tab\t\"quoted\""}, {"n", -3}}}};
    for (int i = 0; i < 200; ++i) {
        tree["items"].push_back({{"kind", i % 7}, {"name", "item_" + std::to_string(i)}, {"valid", i % 2 == 0}});
    }
    const std::string whole = tree.dump(2);
    for (const std::size_t part : {1u, 7u, 64u, 1024u, 1u << 20}) {
        std::string buffer;
        std::ostringstream sent;
        JsonWriter writer(buffer);
        writer.SendInParts(sent, part);
        writer.Value(tree);
        sent << writer.Written();
        EXPECT_EQ(sent.str(), whole) << part;
        EXPECT_LE(buffer.capacity(), std::max<std::size_t>(part, 256)) << part;
    }

    std::string buffer;
    std::ostringstream sent;
    JsonWriter writer(buffer);
    writer.SendInParts(sent, 16);
    writer.BeginObject();
    writer.Key("items");
    writer.String("a text longer than a part");
    EXPECT_THROW(writer.Key("info"), std::logic_error);
}

// Keys made from codes and range indices sort as texts, as a tree keeps them.
TEST(RefhostJsonWriterTest, KeysMadeFromNumbersSortAsTexts) {
    refhost::Host host;
    auto variable = host.AddItem<refhost::DevVariable>("MEASVARVOLFLOW", host::kKindVariable);
    for (std::int32_t code : {2, 10, 1, 0, 7}) variable->Handling(code, code % 2 == 1);
    auto type = host::New<host::IVariableType>();
    variable->Type(type);
    for (std::int32_t index : {9, 10, -1, 0}) type->MinValue(index, host::Variant::I4(index));

    std::string text;
    JsonWriter writer(text);
    refhost::WriteItemJson(writer, variable);
    const json tree = json::parse(text);
    EXPECT_EQ(text, tree.dump(2));
    EXPECT_EQ(tree["handling"], json::parse(R"({"read": true, "write": false, "10": false, "2": false, "7": true})"));
    EXPECT_EQ(tree["type"]["min"]["-1"], json::parse(R"({"I4": -1})"));
    EXPECT_EQ(tree["type"]["min"].size(), 4u);
}

}  // namespace
}  // namespace veltra
