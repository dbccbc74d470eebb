// The three files of a run, written from its result in their fixed order: the page PS\<psName>,
// the report OUTPUT\<reportName> and the reference table SYSTEM\table1.dat.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "core/run_result.hpp"
#include "core/run_session.hpp"

namespace report {

// The lock file the writes of a run hold (see base::FileLock).
constexpr const char* RunFilesLockName = "TMP\\.pelorantis.lock";

// The files as the program names them, in the order they are written.
std::vector<std::string> RunFileNames(const std::string& reportName, const std::string& psName);

// Writes the three files, holding the folder's run lock; a failure ends the program through the
// error stop, as every file of a run does. timeStamp dates the page. The texts are made in `texts`, whose
// memory a caller may keep from run to run.
void WriteRunFiles(const core::RunResult& result, const std::string& reportName, const std::string& psName,
                   const std::string& timeStamp, std::array<std::string, 3>& texts);
void WriteRunFiles(const core::RunResult& result, const std::string& reportName, const std::string& psName,
                   const std::string& timeStamp);

// The run of the session's parameters computed (with its carry) and its files written, dated
// `timeStamp` (the caller reads the clock: ui::TimeStampNow);
// the panel's c/a becomes the one the run used. The result is kept as the session's last run.
const core::RunResult& ComputeAndWriteRun(core::RunSession& session, const std::string& timeStamp);

}  // namespace report
