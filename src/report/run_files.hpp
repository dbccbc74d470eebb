// The three files of a run, written from its result in their fixed order: the page PS\<psName>,
// the report OUTPUT\<reportName> and the reference table SYSTEM\table1.dat.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "base/text_file.hpp"
#include "core/run_result.hpp"
#include "core/run_session.hpp"

namespace report {

// The lock file the writes of a run hold (see base::FileLock).
constexpr const char* RunFilesLockName = "TMP\\.pelorantis.lock";

// The files as the program names them, in the order they are written.
std::vector<std::string> RunFileNames(const std::string& reportName, const std::string& psName);

// Writes the three files. Each is written whole beside its target first, and they are put in place,
// under the folder's run lock, only when all three are complete: a run whose files cannot be
// written (a missing or read-only folder, a full disk, a size limit) leaves every file as it was,
// and the first problem comes back. timeStamp dates the page. The texts are made in `texts`, whose
// memory a caller may keep from run to run.
base::FileProblem TryWriteRunFiles(const core::RunResult& result, const std::string& reportName,
                                   const std::string& psName, const std::string& timeStamp,
                                   std::array<std::string, 3>& texts);
// The same, but a failure ends the program through the error stop.
void WriteRunFiles(const core::RunResult& result, const std::string& reportName, const std::string& psName,
                   const std::string& timeStamp, std::array<std::string, 3>& texts);
void WriteRunFiles(const core::RunResult& result, const std::string& reportName, const std::string& psName,
                   const std::string& timeStamp);

// The run of the session's parameters computed (with its carry) and its files written, dated
// `timeStamp` (the caller reads the clock: ui::TimeStampNow), and kept as the session's last run
// with the carry it leaves. When its files cannot be written the problem comes back, and the
// session (its carry and last run) and every file stay as they were. The panel's c/a is the
// caller's to change (core::TakeStandardAxialRatio).
base::FileProblem TryComputeAndWriteRun(core::RunSession& session, const std::string& timeStamp);
// The same, but a failure ends the program through the error stop; the panel's c/a becomes the one
// the run used.
const core::RunResult& ComputeAndWriteRun(core::RunSession& session, const std::string& timeStamp);

}  // namespace report
