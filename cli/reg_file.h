#pragma once
// Windows registry files: the UTF-16 "Windows Registry Editor Version 5.00" form that
// regedit and `reg export` write, read and written, and the older ANSI "REGEDIT4" form,
// read. Values keep their registry type; text types keep every UTF-16 code unit.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/errors.h"

namespace tavrel::cli {

struct RegFileValue {
    std::string name;     // UTF-8; empty for the key's default value ("@")
    bool remove = false;  // "name"=-
    std::uint32_t type = 0;
    // Types 1, 2 and 7 (string, expandable string, list of strings) are text: their
    // UTF-16 code units, terminating zeros included. Every other type: its bytes.
    std::u16string text;
    std::vector<std::uint8_t> bytes;
    // Written in hex form even where the text could be quoted (text the store could not
    // decode, kept unit for unit).
    bool asHex = false;
    int line = 0;  // where the value starts in the file read; 0 for one to be written
};

struct RegFileKey {
    std::string path;     // "HKEY_LOCAL_MACHINE\Software\..."
    bool remove = false;  // [-HKEY_...]
    int line = 0;
    std::vector<RegFileValue> values;
};

// A file that cannot be read; the message starts with "line N: ".
class RegFileError final : public Error {
public:
    RegFileError(int line, const std::string& message);
    int line() const { return m_line; }

private:
    int m_line;
};

bool isTextType(std::uint32_t type);

// The file as regedit writes it: the UTF-16LE byte order mark, the version line, CR LF
// line ends, hex lists folded at 80 columns.
std::string writeRegFile(const std::vector<RegFileKey>& keys);

// Reads either form; UTF-16LE with its byte order mark, else UTF-8 when the bytes are
// well-formed UTF-8, else Windows-1252. Throws RegFileError at the first line it cannot
// read.
std::vector<RegFileKey> readRegFile(const std::string& bytes);

}  // namespace tavrel::cli
