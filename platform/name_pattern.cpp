#include "platform/name_pattern.h"

#include <algorithm>
#include <vector>

#include "platform/ascii_case.h"

namespace tavrel {

bool hasWildcards(std::string_view text) {
    return text.find_first_of("*?<>\"") != std::string_view::npos;
}

std::string_view withoutTrailingDotsAndSpaces(std::string_view element) {
    if (element == "." || element == "..") {
        return element;  // the directory itself and its parent, not names
    }
    const auto last = element.find_last_not_of(". ");
    return last == std::string_view::npos ? element.substr(0, 0) : element.substr(0, last + 1);
}

std::string findFirstExpression(std::string_view lastElement, bool verbatim) {
    const bool endedInDot = !lastElement.empty() && lastElement.back() == '.';
    const std::string_view element =
        verbatim ? lastElement : withoutTrailingDotsAndSpaces(lastElement);
    std::string expression(element);
    for (std::size_t i = 0; i < element.size(); ++i) {
        const char next = i + 1 < element.size() ? element[i + 1] : '\0';
        if (element[i] == '?') {
            expression[i] = kDosQm;
        } else if (element[i] == '.' && (next == '?' || next == '*')) {
            expression[i] = kDosDot;
        } else if (element[i] == '*' && next == '.') {
            expression[i] = kDosStar;
        }
    }
    // The dot Win32 dropped still counts: "*." and "a*." look for names without a dot.
    if (endedInDot && !expression.empty() && expression.back() == '*') {
        expression.back() = kDosStar;
    }
    return expression;
}

namespace {

// The file system's algorithm; lastDot is the position of the dot that begins the name's
// extension, npos for none.
bool inExpression(std::string_view expression, std::string_view name, std::size_t lastDot) {
    if (name.empty() || expression.empty()) {
        return name.empty() && expression.empty();
    }
    if (expression == "*" || expression == "*.*") {
        return true;
    }

    // The expression as a nondeterministic automaton: state i waits at expression[i], and
    // state size() has matched the whole expression. The name is read one character at a
    // time while the set of states it can be in is carried along.
    const std::size_t end = expression.size();
    std::vector<char> current(end + 1, 0);
    std::vector<char> next(end + 1, 0);
    current[0] = 1;

    for (std::size_t at = 0;; ++at) {
        const bool finished = at == name.size();
        const char c = finished ? '\0' : name[at];

        // The moves that take no character, in expression order so that one reached here
        // is itself followed on.
        for (std::size_t i = 0; i < end; ++i) {
            if (!current[i]) {
                continue;
            }
            const char e = expression[i];
            if (e == '*' || e == kDosStar || (e == kDosQm && (finished || c == '.')) ||
                (e == kDosDot && finished)) {
                current[i + 1] = 1;
            }
        }
        if (finished) {
            return current[end] != 0;
        }

        std::fill(next.begin(), next.end(), 0);
        bool any = false;
        for (std::size_t i = 0; i < end; ++i) {
            if (!current[i]) {
                continue;
            }
            const char e = expression[i];
            std::size_t to = end + 1;  // no move
            if (e == '*') {
                to = i;
            } else if (e == kDosStar) {
                // Any character but the name's last dot, which only what follows may take.
                if (c != '.' || at != lastDot) {
                    to = i;
                }
            } else if (e == kDosQm) {
                if (c != '.') {
                    to = i + 1;
                }
            } else if (e == '?' || (e == kDosDot && c == '.') || asciiUpper(e) == asciiUpper(c)) {
                to = i + 1;
            }
            if (to <= end) {
                next[to] = 1;
                any = true;
            }
        }
        if (!any) {
            return false;
        }
        current.swap(next);
    }
}

}  // namespace

bool isNameInExpression(std::string_view expression, std::string_view name) {
    return inExpression(expression, name, name.rfind('.'));
}

bool isDotEntryInExpression(std::string_view expression, std::string_view dotEntry) {
    return inExpression(expression, dotEntry, std::string_view::npos);
}

bool findFirstMatches(std::string_view lastElement, std::string_view name) {
    return isNameInExpression(findFirstExpression(lastElement), name);
}

}  // namespace tavrel
