#include "app/batch.hpp"
#include "base/text_file.hpp"

int main(int argc, char** argv) {
    base::IgnoreFileSizeSignal();
    base::RemoveTemporaryFilesOnSignals();
    return app::RunBatch(argc, argv);
}
