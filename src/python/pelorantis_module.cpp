// The Python module `pelorantis`: the computation of a run as plain Python objects, without the
// screen and without any file.
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <string>
#include <variant>
#include <vector>

#include "app/version.hpp"
#include "base/text_conversions.hpp"
#include "core/indexing.hpp"
#include "core/indexing_state.hpp"
#include "core/parameter_file.hpp"
#include "results/run_results.hpp"

namespace py = pybind11;

namespace {

using Number = std::variant<long, std::string>;

std::string Text(const Number& value) {
    return std::holds_alternative<long>(value) ? std::to_string(std::get<long>(value))
                                               : std::get<std::string>(value);
}

// Q given as its number 1..4 becomes its symbol, which the check takes.
std::string QSymbol(const Number& q) {
    if (const long* number = std::get_if<long>(&q)) {
        if (*number >= 1 && *number <= 4) return core::QLabelTable[static_cast<int>(*number)];
        return "#" + std::to_string(*number);
    }
    return std::get<std::string>(q);
}

py::object Run(const Number& phase, const std::vector<std::pair<Number, Number>>& vectors) {
    std::vector<core::GivenVector> given;
    for (const auto& [q, p] : vectors) given.push_back({QSymbol(q), Text(p)});
    core::RunInput input;
    const core::ParameterProblem problem = core::RunInputFromValues(Text(phase), given, input);
    if (problem.Refused()) throw py::value_error(problem.what);
    core::RunCarry carry;  // each call stands alone
    const core::RunResult result = core::ComputeRun(input, carry);
    // Through the JSON text, so that the objects equal what the batch tool's --json gives.
    const std::string text = results::RunJson("the values given", input, result, {}).dump();
    return py::module_::import("json").attr("loads")(text);
}

}  // namespace

PYBIND11_MODULE(pelorantis, module) {
    module.doc() =
        "Zone axes of decagonal quasicrystals: the computation of a run, as plain Python objects.\n\n"
        "pelorantis.run(phase, vectors) computes one run without a screen and without files and returns\n"
        "a dict with the same fields as one run of `pelorantis-batch --json` (see docs/results.md).";
    module.attr("__version__") = app::Version;
    module.def("run", &Run, py::arg("phase"), py::arg("vectors"),
               "run(phase, vectors) -> dict\n\n"
               "phase: 'T2'..'T16' or its number 1..8. vectors: one to nine pairs (q, p), q as its symbol\n"
               "'t', '1', '1/t', '1/tt' or its number 1..4, p a whole number 1..255. c/a is the phase's\n"
               "standard value. Values a parameter file could not hold raise ValueError with the reason.\n"
               "The result: {'source', 'input': {'phase', 'phaseNumber', 'axialRatio', 'vectors'},\n"
               "'vectors': [{'vector', 'q', 'qNumber', 'p', 'qFactor', 'alpha', 'alphaDegrees',\n"
               "'traceTable': [{'row', 'angleToAxis', 'angleBetweenVectors'}], 'spots': [{'number', 'kind',\n"
               "'plot': {'x', 'y'}, 'screen': {'x', 'y'}, 'candidates': [{'slot', 'referenceRow',\n"
               "'traceRow', 'indices', 'theta', 'delta', 'x', 'y', 'z', 'accepted'}]}]}], 'files': []}.\n"
               "Each call stands alone: nothing carries over from the call before.");
    module.def(
        "format_fixed",
        [](double value, int width, int decimals) { return base::FormatFixed(value, width, decimals); },
        py::arg("value"), py::arg("width"), py::arg("decimals"),
        "format_fixed(value, width, decimals) -> str\n\n"
        "A number as the report writes it: rounded half away from zero to `decimals` places, right-\n"
        "aligned in `width` characters, never cut. The report's delta is format_fixed(delta, 6, 3).");
}
