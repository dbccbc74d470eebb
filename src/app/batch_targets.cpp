/*
 * Decides whether names given to one call lead to the same file. IdentityOf takes a snapshot of
 * each name from the disk, and ClashOf compares the snapshots pair by pair through SameFile.
 * Nothing is held open, so a file made or moved after its snapshot goes unnoticed.
 */
#include "app/batch_targets.hpp"

#include <sys/stat.h>

#include <filesystem>
#include <system_error>

#include "base/user_output.hpp"

namespace app {
namespace {

namespace fs = std::filesystem;

// The path with its folder's links and dots resolved, as far as the folders exist.
std::string Resolved(const std::string& path) {
    std::error_code error;
    const fs::path given(path.empty() ? "." : path);
    // Only the folder is resolved; the last name stays as given, because IdentityOf has already
    // settled whether a link there is followed.
    const fs::path folder = fs::weakly_canonical(fs::absolute(given, error).parent_path(), error);
    if (error) return fs::absolute(given, error).lexically_normal().string();
    return (folder / given.filename()).string();
}

bool SameFile(const FileIdentity& a, const FileIdentity& b) {
    if (a.sink || b.sink) return false;
    // Equal paths catch two outputs that do not exist yet; device and inode catch hard links,
    // whose paths differ.
    if (a.resolved == b.resolved) return true;
    return a.exists && b.exists && a.device == b.device && a.inode == b.inode;
}

}  // namespace

FileIdentity IdentityOf(const std::string& hostPath, bool followLinks) {
    FileIdentity identity;
    const std::string path = followLinks ? base::FinalTarget(hostPath) : hostPath;
    struct stat info {};
    identity.exists = (followLinks ? ::stat(path.c_str(), &info) : ::lstat(path.c_str(), &info)) == 0;
    if (identity.exists) {
        identity.device = info.st_dev;
        identity.inode = info.st_ino;
        identity.sink = base::IsNullDevice(info);
    }
    identity.resolved = Resolved(path);
    return identity;
}

std::string ClashOf(const std::vector<Target>& targets) {
    for (std::size_t i = 0; i < targets.size(); ++i) {
        for (std::size_t j = i + 1; j < targets.size(); ++j) {
            const Target& a = targets[i];
            const Target& b = targets[j];
            if (a.input && b.input) continue;
            // Runs 0 and 1 are skipped here, while run -1 is still compared with each of them.
            if (!a.input && !b.input && a.run >= 0 && b.run >= 0 && a.run != b.run) continue;
            if (!SameFile(a.identity, b.identity)) continue;
            const bool overwritten = a.input || b.input;
            return a.description + " and " + b.description + " are one file: " +
                   (overwritten ? "the input would be overwritten" : "one output would overwrite the other") +
                   ", so nothing was run";
        }
    }
    return {};
}

}  // namespace app
