// Parameter files INPUT\<name>: loaded into a session and saved from it.
#pragma once

#include <string>

#include "core/parameter_text.hpp"
#include "core/run_session.hpp"

namespace report {

// Reads "INPUT\" + the session's paramFileName into the session (see core::TakeParameters). A file
// that cannot be opened ends the program; a file whose values the program cannot use is refused as
// a whole: nothing of it is taken and the reason comes back.
core::ParameterProblem LoadParameters(core::RunSession& session);
// The same read and checked without taking it: the parameters, or the refusal naming the file.
core::ParsedParameters ReadParameters(const std::string& paramFileName);

// Writes the session's parameters under the name typed in the save dialog (empty: pelor.inp; no
// "." in it: ".inp" is appended) and makes the next run write <stem>.dat and <stem>.ps. A name that
// is not a plain file name is refused and nothing is written; a file that cannot be written is
// refused with the system's reason, an old file of that name stays as it was and the session is
// unchanged.
core::ParameterProblem WriteParameterFile(core::RunSession& session, const std::string& typedName);

}  // namespace report
