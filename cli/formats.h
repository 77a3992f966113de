#pragma once
// The four outputs of tavrel-check, each written from the same report, and what each
// says when the check could not run at all.

#include <ostream>
#include <string>

#include "cli/report.h"

namespace tavrel::cli {

// One aligned line per location under a line of headings; colour only when asked for
// (stdout is a terminal).
void writeText(const Report& report, std::ostream& out, bool colour);

// One JSON object.
void writeJson(const Report& report, std::ostream& out);
void writeJsonFailure(const std::string& reason, std::ostream& out);

// The monitoring-plugin convention: a status line with performance data after "|",
// then one line per problem.
void writeNagios(const Report& report, std::ostream& out);
void writeNagiosFailure(const std::string& reason, std::ostream& out);

// Prometheus text exposition, for node_exporter's textfile collector.
void writePrometheus(const Report& report, std::ostream& out);
void writePrometheusFailure(const FileTime& runUtc, std::ostream& out);

}  // namespace tavrel::cli
