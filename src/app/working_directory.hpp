// Whether the current directory is a working directory, and what both programs say when it is not:
// which folders are missing and where the template to copy is.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace app {

// The folders of a working directory (found in any letter case, as the programs find them) that
// the current directory lacks.
std::vector<std::string> MissingWorkingFolders();

// False when the current directory holds none of the folders: most likely the wrong place. One that
// holds some is taken as a working directory; a missing folder is reported, with its file, when it
// is used.
bool InWorkingDirectory();

// Removes from the working directory's folders the temporary files of programs that were killed
// outright (see base::RemoveStaleTemporaries).
void RemoveStaleTemporariesOfWorkingDirectory();

struct TemplateDir {
    enum Where { Installed, SourceTree, Missing };
    Where where = Missing;
    // Installed, SourceTree: the folder; Missing: where the installed one was looked for.
    std::string path;
};

// Found from the program's own place at run time: <its bin folder>/../share/pelorantis/workdir as the
// install lays it out (for any --prefix, and after the prefix is moved), else the source tree's
// workdir/ of the build the program came from, when that still exists.
TemplateDir FindTemplateDir();

// The lines `program` prints outside a working directory: what is missing, and the command that
// makes a working directory from the template (or how to get one when it is not there).
std::string NotWorkingDirectoryMessage(std::string_view program);

}  // namespace app
