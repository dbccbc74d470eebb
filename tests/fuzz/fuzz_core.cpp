// The program afresh for the fuzz targets that only read and compute: no screen, no backend.
#include "base/text_file.hpp"
#include "fuzz_support.hpp"

namespace fuzz {

void ProgramAfresh() {
    base::RemoveTemporaryFiles();
}

}  // namespace fuzz
