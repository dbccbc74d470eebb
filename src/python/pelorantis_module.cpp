// The Python module `pelorantis`: the computation of a run as plain Python objects, without the
// screen and without any file.
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cmath>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "app/version.hpp"
#include "base/text_conversions.hpp"
#include "core/indexing.hpp"
#include "core/run_values.hpp"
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

// The values as the batch tool's options take them; refused values raise ValueError with the reason.
core::RunInput InputFromValues(const Number& phase, const std::vector<std::pair<Number, Number>>& vectors) {
    std::vector<core::GivenVector> given;
    for (const auto& [q, p] : vectors) given.push_back({QSymbol(q), Text(p)});
    core::RunInput input;
    const std::string refusal = core::RunInputFromValues(Text(phase), given, input);
    if (!refusal.empty()) throw py::value_error(refusal);
    return input;
}

py::object Owned(PyObject* object) {
    if (object == nullptr) throw py::error_already_set();
    return py::reinterpret_steal<py::object>(object);
}

// RunTree's builder for dicts and lists: the objects that json.loads makes of the batch tool's JSON
// (a real that JSON cannot hold, NaN or infinite, is written as null there, so None here).
struct PythonBuilder {
    using Value = py::object;

    static py::object Object() { return Owned(PyDict_New()); }
    static py::object Array() { return Owned(PyList_New(0)); }
    template <typename V>
    void Add(py::object& object, const char* key, V&& value) {
        const py::object item = Make(std::forward<V>(value));
        if (PyDict_SetItem(object.ptr(), Key(key), item.ptr()) != 0) throw py::error_already_set();
    }
    template <typename V>
    void Append(py::object& array, V&& value) {
        const py::object item = Make(std::forward<V>(value));
        if (PyList_Append(array.ptr(), item.ptr()) != 0) throw py::error_already_set();
    }

    // The keys are string literals: one str for each, made on first use, hashed once.
    std::unordered_map<const char*, py::object> keys;

    PyObject* Key(const char* key) {
        py::object& cached = keys[key];
        if (!cached) cached = Owned(PyUnicode_InternFromString(key));
        return cached.ptr();
    }

    template <typename V>
    static py::object Make(V&& value) {
        using Type = std::remove_cvref_t<V>;
        if constexpr (std::is_same_v<Type, py::object>) {
            return std::forward<V>(value);
        } else if constexpr (std::is_same_v<Type, bool>) {
            return py::bool_(value);
        } else if constexpr (std::is_integral_v<Type>) {
            return Owned(PyLong_FromLong(value));
        } else if constexpr (std::is_same_v<Type, double>) {
            return std::isfinite(value) ? Owned(PyFloat_FromDouble(value)) : py::none();
        } else {
            static_assert(std::is_convertible_v<const Type&, std::string_view>,
                          "no Python object for this type");
            const std::string_view text = value;
            return Owned(PyUnicode_DecodeUTF8(text.data(), static_cast<Py_ssize_t>(text.size()), nullptr));
        }
    }
};

py::object Run(const Number& phase, const std::vector<std::pair<Number, Number>>& vectors) {
    const core::RunInput input = InputFromValues(phase, vectors);
    core::RunResult result;
    {
        // The computation touches no Python object: other Python threads run meanwhile.
        py::gil_scoped_release released;
        core::RunCarry carry;  // each call stands alone
        result = core::ComputeRun(input, carry);
    }
    PythonBuilder builder;
    return results::RunTree(builder, "the values given", input, result, {});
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
               "Each call stands alone: nothing carries over from the call before. The computation\n"
               "releases the GIL, so runs on several Python threads go in parallel.");
    module.def(
        "format_fixed",
        [](double value, int width, int decimals) { return base::FormatFixed(value, width, decimals); },
        py::arg("value"), py::arg("width"), py::arg("decimals"),
        "format_fixed(value, width, decimals) -> str\n\n"
        "A number as the report writes it: rounded half away from zero to `decimals` places, right-\n"
        "aligned in `width` characters, never cut. The report's delta is format_fixed(delta, 6, 3).");
}
