// The page a run writes around its pattern: header, title block, date line, the marker of the
// ten-fold axis and the parameter block; and the screen's part of the same: the marker and the
// phase heading.
#pragma once

#include <string>
#include <string_view>

#include "core/run_result.hpp"

namespace postscript {

// The whole page of a run, dated `timeStamp`, in place of `text` (whose capacity is kept).
void PageText(const core::RunResult& result, std::string_view timeStamp, std::string& text);

// The page's start (header, prolog, title block, date line, plot space) into the page open now.
void WritePageStart(std::string_view timeStamp);
// Opens PS\<psFileName> of the state and writes the page's start, dated now.
void PsPageStart();
void PsPoleMarker();
void PsParameterBlock(int phase, int vectorCount, float axialRatio);

void DrawPoleMarker();
void DrawPhaseHeading(int phase);

}  // namespace postscript
