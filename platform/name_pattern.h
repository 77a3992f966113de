#pragma once
// How a find-first lookup reads the last element of the name it is given, as Win32 and a
// Windows file system read it: the trailing dots and spaces Win32 drops, the conversion of
// "*", "?" and "." into the DOS wildcards, and the file system's test of whether a name is
// in the resulting expression. Both backends' answers follow these rules; on Windows the
// system applies them itself, on Linux the POSIX backend applies them here.

#include <string>
#include <string_view>

namespace tavrel {

// The DOS wildcards of a file system's expressions. A pattern may also hold them as typed:
// Win32 passes them through to the file system unchanged.
inline constexpr char kDosStar = '<';  // any run of characters up to the name's last dot
inline constexpr char kDosQm = '>';    // any one character; none at a dot or the end
inline constexpr char kDosDot = '"';   // a dot, or nothing at the end of the name

// True when the text holds a character an expression takes as a wildcard: * ? < > ".
bool hasWildcards(std::string_view text);

// The last element of a path without the dots and spaces Win32 drops from its end before
// it looks the name up or opens it; "." and ".." stay as they are.
std::string_view withoutTrailingDotsAndSpaces(std::string_view element);

// The expression FindFirstFile hands the file system for the last element of its name:
// the trailing dots and spaces dropped (unless verbatim, as for a \\?\ path), then "?"
// becomes DOS_QM, a "." before a "?" or "*" becomes DOS_DOT, a "*" before a "." becomes
// DOS_STAR, and when the element ended in a dot that was dropped, a "*" left at the end
// becomes DOS_STAR ("*." finds only names without an extension). A name without wildcards
// comes out as it went in, less what was dropped.
std::string findFirstExpression(std::string_view lastElement, bool verbatim = false);

// Whether the name is in the expression, by the file system's algorithm: "*" matches any
// run of characters, "?" any one, DOS_STAR any run that does not take the name's last
// dot, DOS_QM any one character other than a dot and nothing at a dot or at the end
// (so trailing ones also match shorter names), DOS_DOT a dot or nothing at the end, and
// every other character itself without regard to ASCII case. An empty name is in no
// expression but the empty one; "*" and "*.*" take every other name.
bool isNameInExpression(std::string_view expression, std::string_view name);

// Whether a directory's "." or ".." entry is in the expression. Windows lists them, first,
// in every directory but a volume's root, and tests them as it tests names, except that
// their dots are the name itself and no extension's: DOS_STAR may take them, so "*."
// finds "." as it finds a name without an extension.
bool isDotEntryInExpression(std::string_view expression, std::string_view dotEntry);

// Whether a find-first lookup of the last element finds the name: the conversion above,
// then the test of the name against the expression.
bool findFirstMatches(std::string_view lastElement, std::string_view name);

}  // namespace tavrel
