#include "core/indexing_state.hpp"

#include "base/text_conversions.hpp"

namespace core {

IndexingState state;

const IndexedArray<const char*, 1, 8> PhaseNames{{"T2", "T4", "T6", "T8", "T10", "T12", "T14", "T16"}};
const IndexedArray<const char*, 1, 4> QLabelTable{{"t", "1", "1/t", "1/tt"}};
const IndexedArray<std::uint8_t, 1, 10> DefaultColours{{0, 1, 2, 8, 4, 5, 6, 9, 14, 13}};
const IndexedArray<float, 1, 8> DefaultAxialRatio{
    {4.236f, 8.472f, 12.708f, 16.944f, 21.18f, 25.416f, 29.652f, 33.888f}};

void SetStartValues() {
    state.psFileName = "pelor.ps";
    state.reportFileName = "pelor.dat";
    state.phase = 1;
    state.vectorCount = 1;
    state.axialRatio = 4.236f;
    state.monochrome = false;
    state.indexingMode = false;
    for (int i = 1; i <= 10; ++i) state.vectors[i] = {1, 1};
    for (int i = 1; i <= 10; ++i) {
        state.qLabels[i] = QLabelTable[state.vectors[i].q];
        state.pLabels[i] = base::IntToText(state.vectors[i].p);
    }
}

void ClearState() {
    state = IndexingState{};
}

}  // namespace core
