// The page a run writes around its pattern: header, title block, date line, the marker of the
// ten-fold axis and the parameter block, then each vector's pattern.
#pragma once

#include <string>
#include <string_view>

#include "core/run_result.hpp"
#include "postscript/ps_writer.hpp"

namespace postscript {

// The whole page of a run, dated `timeStamp`, in place of `text` (whose capacity is kept).
void PageText(const core::RunResult& result, std::string_view timeStamp, std::string& text);

// The page's start (header aside: prolog, title block, date line, plot space) into the page open
// in `ps`.
void WritePageStart(Writer& ps, std::string_view timeStamp);
// Opens PS\<psFileName> and writes the page's start, dated `timeStamp`.
void OpenPage(Writer& ps, std::string_view psFileName, std::string_view timeStamp);
void WritePoleMarker(Writer& ps);
void WriteParameterBlock(Writer& ps, int phase, int vectorCount, float axialRatio);

}  // namespace postscript
