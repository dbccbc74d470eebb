// The files one call of the batch tool reads and writes, compared before the first run: an output
// that is an input, or two outputs that are one file, would lose one of them with the call still
// ending well.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace app {

// A file as the disk knows it, to tell two names of one file from two files.
struct FileIdentity {
    std::string resolved;  // absolute, links and dots resolved (for a file not there yet, its folder's)
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    bool sink = false;  // the null device: any number of outputs may go there
};

// `followLinks`: the file a link points to is the one meant (an output the user names, an input);
// otherwise the link itself (a run's file, which replaces a link in its place).
FileIdentity IdentityOf(const std::string& hostPath, bool followLinks);

struct Target {
    std::string description;  // as the message names it: "--json x.json", "the report OUTPUT\x.dat of ..."
    FileIdentity identity;
    bool input = false;
    int run = -1;  // the run whose file it is; -1 for the call's own outputs
};

// The first two targets that are one file, said as a usage error says it; empty when there is none.
// Inputs may be one file, and so may files of different runs (a later run replaces an earlier one's
// files, as in the window).
std::string ClashOf(const std::vector<Target>& targets);

}  // namespace app
