// The text files of a run: the report OUTPUT\<name>.dat and the reference table SYSTEM\table1.dat,
// each made whole as a string of CR LF lines from the run's result.
#pragma once

#include <string>

#include "core/indexing.hpp"
#include "core/run_result.hpp"

namespace report {

// Each replaces `text`, whose capacity a caller may keep from run to run.
void ReportText(const core::RunResult& result, std::string& text);
void ReferenceTableText(const core::ReferenceTable& table, std::string& text);

// 16 blanks and "*  DECAGONAL PHASE T2  *" and so on, for phase 1..8.
std::string PhaseHeadingLine(int phase);
// The report's line of an accepted candidate.
std::string CandidateLine(const core::Candidate& candidate);

}  // namespace report
