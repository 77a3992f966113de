// The find-first rules on any pattern and name: the automaton of isNameInExpression agrees
// with a plain recursive reading of the file system's rules, and a pattern without
// wildcards finds exactly the names spelled like it, less its trailing dots and spaces.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ascii_case.h"
#include "platform/name_pattern.h"
#include "tests/fuzz/fuzz_input.h"

namespace {

using tavrel::kDosDot;
using tavrel::kDosQm;
using tavrel::kDosStar;

// Whether name[at..] is in expression[from..], each rule read as the file system states it.
class Reference {
public:
    // One memo cell for each pair of positions, the end of either text included, with -1 for not
    // yet worked out. The texts are views, so their owners must outlive this object.
    Reference(std::string_view expression, std::string_view name)
        : m_expression(expression),
          m_name(name),
          m_lastDot(name.rfind('.')),
          m_memo((expression.size() + 1) * (name.size() + 1), -1) {}

    bool in(std::size_t from, std::size_t at) {
        // The reference stays good through the recursion because m_memo is never resized. Each
        // recursive step raises from or at, so a cell is never asked for while it is still being
        // computed.
        signed char& memo = m_memo[from * (m_name.size() + 1) + at];
        if (memo < 0) {
            memo = compute(from, at) ? 1 : 0;
        }
        return memo == 1;
    }

private:
    bool compute(std::size_t from, std::size_t at) {
        if (from == m_expression.size()) {
            return at == m_name.size();
        }
        const char e = m_expression[from];
        const bool finished = at == m_name.size();
        const char c = finished ? '\0' : m_name[at];
        if (e == '*') {
            return in(from + 1, at) || (!finished && in(from, at + 1));
        }
        if (e == kDosStar) {
            // Every character but the last dot may be taken: in "a.b.c" the dot at 1 is passed
            // over, the one at 3 is not.
            const bool mayTake = !finished && (c != '.' || at != m_lastDot);
            return in(from + 1, at) || (mayTake && in(from, at + 1));
        }
        if (e == kDosQm) {
            // At a dot or the end this consumes nothing, so two of them in a row still accept "a".
            return finished || c == '.' ? in(from + 1, at) : in(from + 1, at + 1);
        }
        if (e == kDosDot) {
            if (finished) {
                return in(from + 1, at);
            }
            return (c == '.' || c == kDosDot) && in(from + 1, at + 1);
        }
        if (finished) {
            return false;
        }
        return (e == '?' || tavrel::asciiUpper(e) == tavrel::asciiUpper(c)) && in(from + 1, at + 1);
    }

    std::string_view m_expression;
    std::string_view m_name;
    std::size_t m_lastDot;
    std::vector<signed char> m_memo;
};

bool referenceIn(std::string_view expression, std::string_view name) {
    // Settled before the recursion, which would let "*" accept an empty name.
    if (name.empty() || expression.empty()) {
        return name.empty() && expression.empty();
    }
    // Read literally, "*.*" would demand a dot and refuse "a".
    if (expression == "*" || expression == "*.*") {
        return true;
    }
    return Reference(expression, name).in(0, 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tavrel::fuzz::FuzzInput input(data, size);
    // The cut keeps the memo to at most 65 * 65 cells and the recursion to about 128 levels.
    const std::string pattern = input.text().substr(0, 64);
    const std::string name = input.text().substr(0, 64);

    const std::string expression = tavrel::findFirstExpression(pattern);
    // The pattern is also tried unconverted, so that a plain "?" or "." beside a wildcard is
    // compared too.
    if (tavrel::isNameInExpression(expression, name) != referenceIn(expression, name) ||
        tavrel::isNameInExpression(pattern, name) != referenceIn(pattern, name)) {
        std::abort();
    }
    // Without wildcards the conversion may only trim the end: "a.b. ." has to become "a.b".
    if (!tavrel::hasWildcards(pattern)) {
        const std::string_view plain = tavrel::withoutTrailingDotsAndSpaces(pattern);
        if (expression != plain || tavrel::findFirstMatches(pattern, name) !=
                                       tavrel::equalsIgnoringAsciiCase(plain, name)) {
            std::abort();
        }
    }
    return 0;
}
