// The results of runs as data for scripts and spreadsheets: JSON (one object per run) and CSV (one
// row per candidate). Numbers are given in full (the shortest text that reads back to the same
// double); the report's rounding is base::FormatFixed.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "core/run_result.hpp"

namespace results {

// One run: where its values came from (a parameter file, or "the values given"), its input and
// result, and the files it wrote (as the program names them; empty when it wrote none).
nlohmann::ordered_json RunJson(const std::string& source, const core::RunInput& input,
                               const core::RunResult& result, const std::vector<std::string>& files);

std::string CsvHeader();
// One CR LF line per candidate of the run (accepted or not; see the column "accepted").
std::string CsvRows(const std::string& source, const core::RunResult& result);

}  // namespace results
