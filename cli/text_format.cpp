/*
 * Prints a report as an aligned text table: a heading line, then one line for each location with
 * three columns per file. The fields are all built first, then the column widths are measured over
 * every line, and only then is anything written. The helpers turn a cell's status and comparison
 * into its text, mark and tone. Colour codes are added while printing, so they do not count
 * towards a width.
 */
#include <algorithm>
#include <vector>

#include "cli/escaping.h"
#include "cli/formats.h"

namespace tavrel::cli {

namespace {

enum class Tone { Plain, Warning, Critical };

struct Field {
    std::string text;
    Tone tone = Tone::Plain;
};

Tone toneOf(CellStatus status) {
    switch (status) {
        case CellStatus::Old:
            return Tone::Warning;
        case CellStatus::Unreachable:
        case CellStatus::CannotAccess:
        case CellStatus::Failed:
            return Tone::Critical;
        default:
            return Tone::Plain;
    }
}

const char* markOf(CellStatus status) {
    switch (status) {
        case CellStatus::Old:
            return "OLD";
        case CellStatus::Unreachable:
            return "UNREACHABLE";
        case CellStatus::CannotAccess:
            return "NO ACCESS";
        case CellStatus::Failed:
            return "ERROR";
        default:
            return "";
    }
}

// The date column: the stamp as the window shows it, or what stands in its place.
std::string dateOf(const CellOutcome& outcome) {
    // A failed cell shows its error message in the date column, so a long message widens that
    // column for the whole table.
    if (outcome.status == CellStatus::Failed) {
        return outcome.errorMessage;
    }
    return outcome.result.dateText;
}

// The mark, with what comparing the copy found after it.
std::string markOf(const CellReport& cell) {
    std::string mark = markOf(cell.outcome.status);
    const char* compared = cell.comparison == Comparison::Differs  ? "DIFFERS"
                           : cell.comparison == Comparison::Unread ? "NOT COMPARED"
                                                                   : "";
    if (*compared != '\0') {
        // The two marks are joined by a space only when both are present: an old copy that differs
        // reads "OLD DIFFERS", one with no status mark just "DIFFERS".
        mark += (mark.empty() ? "" : " ") + std::string(compared);
    }
    return mark;
}

// A critical status keeps its tone. Otherwise a copy that differs or was not compared takes the
// tone that differsStatus gives for the report, which can raise an old cell from warning to
// critical.
Tone toneOf(const Report& report, const CellReport& cell) {
    const Tone tone = toneOf(cell.outcome.status);
    if (cell.comparison == Comparison::Differs || cell.comparison == Comparison::Unread) {
        const Tone differs =
            differsStatus(report) == kExitCritical ? Tone::Critical : Tone::Warning;
        return tone == Tone::Critical ? tone : differs;
    }
    return tone;
}

std::string sizeOf(const CellOutcome& outcome) {
    return outcome.bytes ? outcome.result.sizeText : std::string();
}

}  // namespace

void writeText(const Report& report, std::ostream& out, bool colour) {
    std::vector<std::vector<Field>> lines;
    std::vector<Field> headings = {{"SERVER"}, {"PATH"}};
    if (!report.locations.empty()) {
        // The file names come from the first location alone, so the headings fit the other lines
        // only if their cells follow the same order. Without locations just SERVER and PATH are
        // printed.
        for (const CellReport& cell : report.locations.front().cells) {
            headings.push_back({printableLine(cell.fileName)});
            headings.push_back({"SIZE"});
            headings.push_back({""});
        }
    }
    lines.push_back(headings);
    for (const LocationReport& location : report.locations) {
        std::vector<Field> line = {{printableLine(location.server)},
                                   {printableLine(location.path)}};
        for (const CellReport& cell : location.cells) {
            const Tone tone = toneOf(report, cell);
            line.push_back({printableLine(dateOf(cell.outcome)), tone});
            line.push_back({sizeOf(cell.outcome)});
            line.push_back({markOf(cell), tone});
        }
        lines.push_back(line);
    }

    std::vector<std::size_t> widths;
    for (const auto& line : lines) {
        // The list only grows, to the longest line so far, and new columns start at width 0.
        widths.resize(std::max(widths.size(), line.size()), 0);
        for (std::size_t i = 0; i < line.size(); ++i) {
            widths[i] = std::max(widths[i], displayWidth(line[i].text));
        }
    }
    for (const auto& line : lines) {
        std::string text;
        std::size_t pending = 0;  // spaces owed before the next field that is not empty
        for (std::size_t i = 0; i < line.size(); ++i) {
            const Field& field = line[i];
            if (!field.text.empty()) {
                text.append(pending, ' ');
                pending = 0;
                const bool tinted = colour && field.tone != Tone::Plain;
                if (tinted) {
                    text += field.tone == Tone::Warning ? "\x1b[33m" : "\x1b[1;31m";
                }
                text += field.text;
                if (tinted) {
                    text += "\x1b[0m";
                }
            }
            // In a column 8 wide, "OLD" leaves 8 - 3 + 2 = 7 spaces owed and an empty field 10.
            // They are written only before a later field with text, so no line ends in padding.
            pending += widths[i] - displayWidth(field.text) + 2;
        }
        out << text << '\n';
    }
}

}  // namespace tavrel::cli
