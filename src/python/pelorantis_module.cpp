// The Python module `pelorantis`: the computation of a run as plain Python objects, without the
// screen and without any file.
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "app/version.hpp"
#include "base/parallel.hpp"
#include "base/text_conversions.hpp"
#include "core/indexing.hpp"
#include "core/measure.hpp"
#include "core/run_values.hpp"
#include "core/sweep.hpp"
#include "results/run_results.hpp"

namespace py = pybind11;

namespace {

py::object Owned(PyObject* object) {
    if (object == nullptr) throw py::error_already_set();
    return py::reinterpret_steal<py::object>(object);
}

// ValueError with the whole reason: py::value_error hands Python a C string, which ends at a NUL.
[[noreturn]] void RaiseValueError(const std::string& reason) {
    const py::object text = Owned(
        PyUnicode_DecodeUTF8(reason.data(), static_cast<Py_ssize_t>(reason.size()), "backslashreplace"));
    PyErr_SetObject(PyExc_ValueError, text.ptr());
    throw py::error_already_set();
}

std::string Utf8(py::handle text) {
    // A lone surrogate passes as its bytes, so that the reason shows it instead of a TypeError.
    const py::object bytes = Owned(PyUnicode_AsEncodedString(text.ptr(), "utf-8", "surrogatepass"));
    return {PyBytes_AS_STRING(bytes.ptr()), static_cast<std::size_t>(PyBytes_GET_SIZE(bytes.ptr()))};
}

// A Python argument as the one check of the values takes it (core::RunInputFromGiven): an int as its
// value, a str as its UTF-8 bytes, bytes as they are. A bool is refused although Python counts True
// as 1, for it is no count; so are an int beyond 64 bits and any other number (a float, a Decimal),
// shown as str() shows them, where an int() would silently cut 2.7 to 2. Other types are no value.
core::GivenValue Given(py::handle value, const std::string& what) {
    PyObject* object = value.ptr();
    if (PyBool_Check(object)) return core::ShownValue{object == Py_True ? "True" : "False"};
    if (PyUnicode_Check(object)) return Utf8(value);
    if (PyBytes_Check(object))
        return std::string(PyBytes_AS_STRING(object), static_cast<std::size_t>(PyBytes_GET_SIZE(object)));
    if (PyByteArray_Check(object))
        return std::string(PyByteArray_AS_STRING(object),
                           static_cast<std::size_t>(PyByteArray_GET_SIZE(object)));
    if (PyIndex_Check(object)) {
        const py::object number = Owned(PyNumber_Index(object));
        int overflow = 0;
        const long long whole = PyLong_AsLongLongAndOverflow(number.ptr(), &overflow);
        if (whole == -1 && PyErr_Occurred() != nullptr) throw py::error_already_set();
        if (overflow != 0) return core::ShownValue{Utf8(py::str(number))};
        return static_cast<std::int64_t>(whole);
    }
    if (PyNumber_Check(object) != 0) return core::ShownValue{Utf8(py::str(value))};
    throw py::type_error(what + " must be a str or an int, not " + Py_TYPE(object)->tp_name);
}

// The values as the batch tool's options take them, checked by the same code; refused values raise
// ValueError with the reason.
core::RunInput InputFromValues(py::handle phase,
                               const std::vector<std::pair<py::object, py::object>>& vectors) {
    std::vector<core::GivenPair> given;
    given.reserve(vectors.size());
    for (const auto& [q, p] : vectors) {
        const std::string vector = " of vector " + std::to_string(given.size() + 1);
        given.push_back({Given(q, "q" + vector), Given(p, "p" + vector)});
    }
    core::RunInput input;
    const std::string refusal = core::RunInputFromGiven(Given(phase, "phase"), given, input);
    if (!refusal.empty()) RaiseValueError(refusal);
    return input;
}

// What the report's numbers can be: a text field holds at most 255 characters, and beyond 18
// decimals the formatter's 18 significant digits give nothing but zeros.
constexpr core::ValueRange WidthRange{"width", 0, 255};
constexpr core::ValueRange DecimalsRange{"decimals", 0, 18};

std::string FormatFixed(double value, std::int64_t width, std::int64_t decimals) {
    if (std::isnan(value)) RaiseValueError("value nan is not a finite number");
    if (std::isinf(value))
        RaiseValueError(value > 0 ? "value inf is not a finite number" : "value -inf is not a finite number");
    if (!WidthRange.Contains(width)) RaiseValueError(WidthRange.Refusal(width));
    if (!DecimalsRange.Contains(decimals)) RaiseValueError(DecimalsRange.Refusal(decimals));
    return base::FormatFixed(value, static_cast<int>(width), static_cast<int>(decimals));
}

// RunTree's builder for dicts and lists: the objects that json.loads makes of the batch tool's JSON
// (a real that JSON cannot hold, NaN or infinite, is written as null there, so None here).
struct PythonBuilder {
    using Value = py::object;

    static py::object Object() { return Owned(PyDict_New()); }
    static py::object Array() { return Owned(PyList_New(0)); }
    static py::object Null() { return py::none(); }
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

py::object Run(py::handle phase, const std::vector<std::pair<py::object, py::object>>& vectors) {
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

py::object Match(py::handle phase, std::optional<double> psi, std::optional<double> rho,
                 const std::vector<std::pair<double, double>>& tilts, double sigma, double sigmaRatio,
                 std::pair<double, double> holder, std::optional<double> eta, std::optional<int> maxP) {
    // The phase as run() takes it, through the same check.
    core::MeasureInput input;
    input.phase = InputFromValues(phase, {{py::int_(1), py::int_(1)}}).phase;
    input.psi = psi;
    input.rho = rho;
    for (const auto& [tx, ty] : tilts) input.tilts.push_back({tx, ty});
    input.sigmaAngle = sigma;
    input.sigmaRatio = sigmaRatio;
    input.holderLimits = {holder.first, holder.second};
    input.eta = eta;
    input.maxP = maxP.value_or(0);
    if (maxP && *maxP == 0) RaiseValueError(core::PRange.Refusal(0));
    if (const std::string problem = core::MeasureInputProblem(input); !problem.empty())
        RaiseValueError(problem);
    core::MeasureResult result;
    {
        py::gil_scoped_release released;
        result = core::RankMeasurement(input);
    }
    PythonBuilder builder;
    return results::MeasureTree(builder, input, result);
}

py::object Sweep(const std::optional<std::vector<std::string>>& phases,
                 const std::optional<std::vector<std::string>>& qs, py::handle p) {
    core::SweepRequest request;
    for (const std::string& name : phases.value_or(std::vector<std::string>{})) {
        const int phase = core::PhaseNumberOf(name);
        if (phase == 0 || name[0] != 'T') RaiseValueError("phase \"" + name + "\" is not one of T2..T16");
        request.phases.push_back(phase);
    }
    for (const std::string& symbol : qs.value_or(std::vector<std::string>{})) {
        const int q = core::QNumberOf(symbol);
        if (q == 0) RaiseValueError("q \"" + symbol + "\" is not one of t, 1, 1/t, 1/tt");
        request.qs.push_back(q);
    }
    // p: None, one int, or (least, largest); a bool is no number here.
    const auto whole = [](py::handle value) {
        if (PyBool_Check(value.ptr()) || !PyLong_Check(value.ptr()))
            throw py::type_error("p must be None, an int or a pair of ints (least, largest)");
        const long long number = value.cast<long long>();
        if (!core::PRange.Contains(number)) RaiseValueError(core::PRange.Refusal(number));
        return static_cast<int>(number);
    };
    if (!p.is_none()) {
        if (PyTuple_Check(p.ptr()) || PyList_Check(p.ptr())) {
            const py::sequence range = py::reinterpret_borrow<py::sequence>(p);
            if (range.size() != 2)
                throw py::type_error("p must be None, an int or a pair of ints (least, largest)");
            request.pMin = whole(range[0]);
            request.pMax = whole(range[1]);
        } else {
            request.pMin = request.pMax = whole(p);
        }
    }
    if (const std::string problem = core::SweepRequestProblem(request); !problem.empty())
        RaiseValueError(problem);
    const std::vector<core::RunInput> inputs = core::SweepInputs(request);
    std::vector<core::RunResult> results(inputs.size());
    {
        py::gil_scoped_release released;
        base::ParallelFor(inputs.size(), 0, [&](std::size_t i) {
            core::RunCarry carry;
            results[i] = core::ComputeRun(inputs[i], carry);
        });
    }
    PythonBuilder builder;
    py::object runs = PythonBuilder::Array();
    for (std::size_t i = 0; i < inputs.size(); ++i)
        builder.Append(runs, results::RunTree(builder, "the sweep", inputs[i], results[i], {}));
    return runs;
}

// One flat record per candidate of a run (a dict as run() gives it) or of a list of runs: the run's,
// the vector's, the spot's and the trace row's fields beside the candidate's, for csv or pandas.
py::list Rows(py::handle runs) {
    py::list records;
    const auto add = [&](py::handle run) {
        if (!PyDict_Check(run.ptr()))
            throw py::type_error("rows() takes a run (a dict of run()) or a list of them");
        const py::dict r = py::reinterpret_borrow<py::dict>(run);
        for (const py::handle vector : r["vectors"]) {
            const py::dict v = py::reinterpret_borrow<py::dict>(vector);
            const py::list table = v["traceTable"];
            for (const py::handle spot : v["spots"]) {
                const py::dict s = py::reinterpret_borrow<py::dict>(spot);
                for (const py::handle candidate : s["candidates"]) {
                    const py::dict c = py::reinterpret_borrow<py::dict>(candidate);
                    const py::list indices = c["indices"];
                    const long row = c["traceRow"].cast<long>();
                    py::dict record;
                    record["source"] = r["source"];
                    record["phase"] = r["input"]["phase"];
                    record["vector"] = v["vector"];
                    record["q"] = v["q"];
                    record["p"] = v["p"];
                    record["alphaDegrees"] = v["alphaDegrees"];
                    record["spot"] = s["number"];
                    record["kind"] = s["kind"];
                    record["spotAngleToAxis"] = s["angleToAxis"];
                    record["azimuth"] = s["azimuth"];
                    record["traceRow"] = c["traceRow"];
                    record["traceAngleToAxis"] =
                        row >= 1 && row <= static_cast<long>(table.size())
                            ? py::object(table[static_cast<std::size_t>(row - 1)]["angleToAxis"])
                            : py::object(py::none());
                    record["slot"] = c["slot"];
                    record["referenceRow"] = c["referenceRow"];
                    for (std::size_t j = 0; j < 6; ++j)
                        record[("h" + std::to_string(j + 1)).c_str()] = indices[j];
                    for (const char* key : {"theta", "delta", "tiltFromG", "x", "y", "z", "accepted"})
                        record[key] = c[key];
                    records.append(record);
                }
            }
        }
    };
    if (PyList_Check(runs.ptr()) || PyTuple_Check(runs.ptr())) {
        for (const py::handle run : runs) add(run);
    } else {
        add(runs);
    }
    return records;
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
               "'t', '1', '1/t', '1/tt' or its number 1..4, p a whole number 1..255 (a bool is no number\n"
               "here). c/a is the phase's standard value. Values a parameter file could not hold raise\n"
               "ValueError with the reason the batch tool gives.\n"
               "The result: {'source', 'input': {'phase', 'phaseNumber', 'axialRatio', 'vectors'},\n"
               "'vectors': [{'vector', 'q', 'qNumber', 'p', 'qFactor', 'alpha', 'alphaDegrees',\n"
               "'traceTable': [{'row', 'angleToAxis', 'angleBetweenVectors'}], 'spots': [{'number', 'kind',\n"
               "'plot': {'x', 'y'}, 'screen': {'x', 'y'}, 'candidates': [{'slot', 'referenceRow',\n"
               "'traceRow', 'indices', 'theta', 'delta', 'x', 'y', 'z', 'accepted'}]}]}], 'files': []}.\n"
               "Each call stands alone: nothing carries over from the call before. The computation\n"
               "releases the GIL, so runs on several Python threads go in parallel.");
    module.def(
        "match", &Match, py::arg("phase"), py::arg("psi") = py::none(), py::arg("rho") = py::none(),
        py::arg("tilts") = std::vector<std::pair<double, double>>{}, py::arg("sigma") = 0.5,
        py::arg("sigma_ratio") = 0.02, py::arg("holder") = std::pair<double, double>{35, 30},
        py::arg("eta") = py::none(), py::arg("max_p") = py::none(),
        "match(phase, psi=None, rho=None, tilts=(), sigma=0.5, sigma_ratio=0.02, holder=(35, 30),\n"
        "      eta=None, max_p=None) -> dict\n\n"
        "Ranks every (Q, P) of the phase against a reflection V measured on the two-fold (G)\n"
        "pattern: psi, its angle to the in-plane row in degrees; rho, its length over the layer-line\n"
        "spacing; tilts, up to five holder readings (tx, ty) in degrees of zone axes reached with V\n"
        "kept excited, in the order reached (the first may be G). sigma and sigma_ratio are the\n"
        "uncertainties of the angles and of rho, holder the holder's limits, eta the angle of the\n"
        "ten-fold row on the screen from the holder's x axis (a plan from G alone), max_p the\n"
        "largest P tried (default 4 times the phase number). The result has the fields of\n"
        "`pelorantis-batch --measure ... --json`: {'measurement', 'ranking', 'plan'} (docs/measure.md).\n"
        "A measurement that cannot be ranked raises ValueError.");
    module.def(
        "sweep", &Sweep, py::arg("phases") = py::none(), py::arg("q") = py::none(), py::arg("p") = py::none(),
        "sweep(phases=None, q=None, p=None) -> list of dict\n\n"
        "Every single-vector run of the phases ('T2'..'T16'; None: all eight), the Q symbols ('t',\n"
        "'1', '1/t', '1/tt'; None: all four) and P (an int, a pair (least, largest), or None: 1 to 4\n"
        "times each phase's number), each as run(phase, [(q, p)]) gives it but with the source\n"
        "'the sweep': phase by phase, then Q, then P. The runs go on all cores with the GIL released.");
    module.def(
        "rows", &Rows, py::arg("runs"),
        "rows(runs) -> list of dict\n\n"
        "One flat record per candidate of a run (the dict run() gives) or of a list of runs, ready\n"
        "for csv.DictWriter or pandas.DataFrame: source, phase, vector, q, p, alphaDegrees (degrees),\n"
        "spot, kind, spotAngleToAxis and azimuth (degrees), traceRow, traceAngleToAxis (degrees),\n"
        "slot, referenceRow, h1..h6, theta, delta, tiltFromG (degrees), x, y, z, accepted.");
    module.def("format_fixed", &FormatFixed, py::arg("value"), py::arg("width"), py::arg("decimals"),
               "format_fixed(value, width, decimals) -> str\n\n"
               "A number as the report writes it: rounded half away from zero to `decimals` places, right-\n"
               "aligned in `width` characters, never cut. The report's delta is format_fixed(delta, 6, 3).\n"
               "A value that is not finite, a width outside 0..255 or decimals outside 0..18 raise\n"
               "ValueError.");
}
