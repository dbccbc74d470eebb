// The three files of a run, written from its result in their fixed order: the page PS\<psName>,
// the report OUTPUT\<reportName> and the reference table SYSTEM\table1.dat.
#pragma once

#include <string>
#include <vector>

#include "core/run_result.hpp"

namespace report {

// The files as the program names them, in the order they are written.
std::vector<std::string> RunFileNames(const std::string& reportName, const std::string& psName);

// Writes the three files; a failure ends the program through the error stop, as every file of a
// run does. timeStamp dates the page.
void WriteRunFiles(const core::RunResult& result, const std::string& reportName, const std::string& psName,
                   const std::string& timeStamp);

}  // namespace report
