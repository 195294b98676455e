// Conditions over the current values of other variables, written where they are
// used and held as constants:
//
//   using cond::var;
//   inline constexpr auto kAdjustable =
//       var("CURROUTPASSIGN") != 0 && (var("HMISTATELOCKING") == 2 || var("upload_started") == 1);
//
//   struct Row { std::string_view name; cond::Condition validity; };
//   inline constexpr Row kRows[] = {
//       {.name = "CURROUTPADJSEL", .validity = kAdjustable},
//       {.name = "HMILANGUAGE", .validity = cond::Condition::Always()},  // reads nothing
//   };
//
//   if (cond::Test(context, row.validity)) ...
//
// An expression is a comparison of a variable's value (left) with a 16-bit
// constant (right; checked when the constant is built), a byte's comparison
// (equal or not) of a one-byte variable's value with a constant from 0 to 255:
//
//   var("HWBLOCKTABLEENTRY2").byte() != 255   // -1 and 255 are both the byte 0xFF
//
// And (&&), Or (||) of
// two expressions, or the opposite of a test (!). Each operator gives a new
// Expr<N> holding all its nodes in prefix order, so a whole expression is one
// constant with no pointers between nodes. Chains group from the left, as C++
// does; a chain that mixes && and || is written with its parentheses.
//
// Evaluation reads every variable named, in textual order, afresh at each
// occurrence, and evaluates both operands of And and Or whatever the first one
// gave: the device's host sees the same reads whatever the values are.
#pragma once

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string_view>

#include "common/host_context.hpp"
#include "common/references.hpp"
#include "host/variant.hpp"

namespace veltra::cond {

enum class Tristate : std::uint8_t { False, True, Null };

enum class Op : std::uint8_t {
    // comparisons of a variable's value with a constant
    Equal,
    NotEqual,
    Greater,
    GreaterEqual,
    LessEqual,
    Less,
    // comparisons of the byte a one-byte variable's value stands for with a constant
    ByteEqual,
    ByteNotEqual,
    // operators over the nodes that follow
    And,  // two operands
    Or,   // two operands
    Not,  // one operand: the opposite of its tested result
};

struct Node {
    Op op{};
    std::string_view variable{};  // comparisons only
    std::int16_t constant = 0;    // comparisons only
};

template <std::size_t N>
struct Expr {
    std::array<Node, N> nodes;
};

// A one-byte variable whose byte a condition compares: a signed one-byte type
// gives the byte 0xFF as -1 where a host may also hold 255.
struct ByteOf {
    std::string_view name;
};

// A variable named in a condition; becomes an expression by comparison.
struct Var {
    std::string_view name;

    constexpr ByteOf byte() const { return ByteOf{name}; }
};

constexpr Var var(std::string_view name) { return Var{name}; }

namespace detail {

consteval Expr<1> Comparison(Var variable, Op op, int constant) {
    if (constant < std::numeric_limits<std::int16_t>::min() ||
        constant > std::numeric_limits<std::int16_t>::max()) {
        throw "the constant of a condition is a 16-bit integer";
    }
    if (variable.name.empty()) throw "a condition names a variable";
    return Expr<1>{{Node{op, variable.name, static_cast<std::int16_t>(constant)}}};
}

consteval Expr<1> ByteComparison(ByteOf variable, Op op, int constant) {
    if (constant < 0 || constant > 255) throw "a byte is compared with a constant from 0 to 255";
    if (variable.name.empty()) throw "a condition names a variable";
    return Expr<1>{{Node{op, variable.name, static_cast<std::int16_t>(constant)}}};
}

template <std::size_t L, std::size_t R>
constexpr Expr<1 + L + R> Combine(Op op, const Expr<L>& left, const Expr<R>& right) {
    Expr<1 + L + R> joined{};
    joined.nodes[0] = Node{op};
    for (std::size_t i = 0; i < L; ++i) joined.nodes[1 + i] = left.nodes[i];
    for (std::size_t i = 0; i < R; ++i) joined.nodes[1 + L + i] = right.nodes[i];
    return joined;
}

}  // namespace detail

consteval Expr<1> operator==(Var v, int c) { return detail::Comparison(v, Op::Equal, c); }
consteval Expr<1> operator!=(Var v, int c) { return detail::Comparison(v, Op::NotEqual, c); }
consteval Expr<1> operator>(Var v, int c) { return detail::Comparison(v, Op::Greater, c); }
consteval Expr<1> operator>=(Var v, int c) { return detail::Comparison(v, Op::GreaterEqual, c); }
consteval Expr<1> operator<=(Var v, int c) { return detail::Comparison(v, Op::LessEqual, c); }
consteval Expr<1> operator<(Var v, int c) { return detail::Comparison(v, Op::Less, c); }
consteval Expr<1> operator==(ByteOf v, int c) { return detail::ByteComparison(v, Op::ByteEqual, c); }
consteval Expr<1> operator!=(ByteOf v, int c) { return detail::ByteComparison(v, Op::ByteNotEqual, c); }

template <std::size_t L, std::size_t R>
constexpr Expr<1 + L + R> operator&&(const Expr<L>& left, const Expr<R>& right) {
    return detail::Combine(Op::And, left, right);
}

template <std::size_t L, std::size_t R>
constexpr Expr<1 + L + R> operator||(const Expr<L>& left, const Expr<R>& right) {
    return detail::Combine(Op::Or, left, right);
}

template <std::size_t N>
constexpr Expr<1 + N> operator!(const Expr<N>& operand) {
    Expr<1 + N> negated{};
    negated.nodes[0] = Node{Op::Not};
    for (std::size_t i = 0; i < N; ++i) negated.nodes[1 + i] = operand.nodes[i];
    return negated;
}

// A condition of any size, as a field of a row: a view of an expression
// constant, or no condition at all (always true, nothing read). The expression
// must outlive the view, so only named expressions (lvalues) convert; give an
// expression static storage duration before a row holds it.
class Condition {
public:
    constexpr Condition() = default;
    template <std::size_t N>
    constexpr Condition(const Expr<N>& expression) : nodes_(expression.nodes) {}
    template <std::size_t N>
    Condition(const Expr<N>&&) = delete;

    static constexpr Condition Always() { return Condition(); }

    constexpr bool always() const { return nodes_.empty(); }
    // The nodes in prefix order: an operator is followed by its operands.
    constexpr std::span<const Node> nodes() const { return nodes_; }

private:
    std::span<const Node> nodes_;
};

// ---- evaluation -------------------------------------------------------------

// The number a value stands for in a comparison: EMPTY counts as 0; a numeric
// value is its exact value. NULL has none. Neither has a text, an object or a
// NaN: such a value says nothing about the device's configuration, as NULL does
// not, so it is taken as unknown the same way. The comparison becomes Null and
// the three-valued logic decides the rest; the computation is not ended over a
// value the host itself holds.
inline std::optional<double> NumberOf(const host::Variant& value) {
    if (value.is(host::VarType::Empty)) return 0.0;
    if (!value.isNumeric()) return std::nullopt;
    const double number = value.toDouble();
    if (std::isnan(number)) return std::nullopt;
    return number;
}

// The byte a one-byte value stands for, as a number from 0 to 255: a whole
// number from -128 to -1 is the signed reading of the bytes 0x80 to 0xFF. Any
// other number is left as it is, so only those bytes compare differently.
constexpr double ByteValue(double number) {
    const bool signedByte = number >= -128.0 && number < 0.0 && static_cast<int>(number) == number;
    return signedByte ? number + 256.0 : number;
}

// Every integer and float subtype converts to double exactly, and so does the
// 16-bit constant: the comparison is exact.
inline Tristate Compare(const host::Variant& value, Op op, std::int16_t constant) {
    const auto number = NumberOf(value);
    if (!number) return Tristate::Null;
    const double c = constant;
    bool holds = false;
    switch (op) {
        case Op::Equal:
            holds = *number == c;
            break;
        case Op::NotEqual:
            holds = *number != c;
            break;
        case Op::Greater:
            holds = *number > c;
            break;
        case Op::GreaterEqual:
            holds = *number >= c;
            break;
        case Op::LessEqual:
            holds = *number <= c;
            break;
        case Op::Less:
            holds = *number < c;
            break;
        case Op::ByteEqual:
            holds = ByteValue(*number) == c;
            break;
        case Op::ByteNotEqual:
            holds = ByteValue(*number) != c;
            break;
        default:
            return Tristate::Null;  // not a comparison: unreachable from an Expr
    }
    return holds ? Tristate::True : Tristate::False;
}

constexpr Tristate And(Tristate a, Tristate b) {
    if (a == Tristate::False || b == Tristate::False) return Tristate::False;
    if (a == Tristate::Null || b == Tristate::Null) return Tristate::Null;
    return Tristate::True;
}

constexpr Tristate Or(Tristate a, Tristate b) {
    if (a == Tristate::True || b == Tristate::True) return Tristate::True;
    if (a == Tristate::Null || b == Tristate::Null) return Tristate::Null;
    return Tristate::False;
}

// A tested result: only True counts as true.
constexpr bool Tested(Tristate result) { return result == Tristate::True; }

// The opposite is taken of the tested result, so the opposite of Null is True.
constexpr Tristate Opposite(Tristate result) { return Tested(result) ? Tristate::False : Tristate::True; }

namespace detail {

// Evaluates the expression that starts at `at` and moves `at` past it.
inline Tristate EvaluateAt(const HostContext& context, std::span<const Node> nodes, std::size_t& at) {
    const Node& node = nodes[at++];
    switch (node.op) {
        case Op::And: {
            const Tristate left = EvaluateAt(context, nodes, at);
            return And(left, EvaluateAt(context, nodes, at));
        }
        case Op::Or: {
            const Tristate left = EvaluateAt(context, nodes, at);
            return Or(left, EvaluateAt(context, nodes, at));
        }
        case Op::Not:
            return Opposite(EvaluateAt(context, nodes, at));
        default:
            return Compare(refs::ReadVariableValue(context, node.variable), node.op, node.constant);
    }
}

}  // namespace detail

// The result of a condition, True for no condition.
inline Tristate Evaluate(const HostContext& context, Condition condition) {
    if (condition.always()) return Tristate::True;
    std::size_t at = 0;
    return detail::EvaluateAt(context, condition.nodes(), at);
}

// The condition's tested result: True is true, False and Null are false.
inline bool Test(const HostContext& context, Condition condition) {
    return Tested(Evaluate(context, condition));
}

// Case selection over the constant cases 0, 1, 2, ...: the selector is read
// once and compared for equality with each case in order; the first equal case
// is chosen, none when no case equals (NULL and non-numeric values match none).
inline std::optional<std::size_t> SelectCase(const HostContext& context, std::string_view selector,
                                             std::size_t caseCount) {
    const auto number = NumberOf(refs::ReadVariableValue(context, selector));
    if (!number) return std::nullopt;
    for (std::size_t c = 0; c < caseCount; ++c) {
        if (*number == static_cast<double>(c)) return c;
    }
    return std::nullopt;
}

}  // namespace veltra::cond
