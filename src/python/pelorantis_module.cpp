// The Python module `pelorantis`: the computation of a run as plain Python objects, without the
// screen and without any file.
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "app/version.hpp"
#include "base/error_stop.hpp"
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

// A value as repr() shows it (escapes included, so nothing raw reaches a terminal), cut when long: a
// refusal should fit on a line whatever was passed.
py::str Shown(py::handle value) {
    constexpr Py_ssize_t Longest = 80;
    PyObject* repr = PyObject_Repr(value.ptr());
    if (repr == nullptr) {
        // An int too long for str() (Python's digit limit) or a repr() that fails still gets its message.
        PyErr_Clear();
        return py::str(std::string("<") + Py_TYPE(value.ptr())->tp_name + ">");
    }
    py::str shown = py::reinterpret_steal<py::str>(repr);
    if (PyUnicode_GetLength(shown.ptr()) <= Longest) return shown;
    const py::object head = Owned(PyUnicode_Substring(shown.ptr(), 0, Longest - 3));
    return py::str(Owned(PyUnicode_Concat(head.ptr(), py::str("...").ptr())));
}

// Every refusal of an argument reads "<argument>: <value> <problem>; expected <what is taken>", a
// TypeError for a value of the wrong type, a ValueError for one of the right type.
[[noreturn]] void Refuse(PyObject* error, const std::string& argument, py::handle value,
                         const std::string& problem, const std::string& expected) {
    const py::str message =
        py::str("{}: {} {}; expected {}").format(argument, Shown(value), problem, expected);
    PyErr_SetObject(error, message.ptr());
    throw py::error_already_set();
}

// "(float) is not an int": the type named, since the value alone may not show it (2 and 2.0 do,
// numpy.int64(2) does not).
std::string NotA(py::handle value, const char* wanted) {
    return std::string("(") + Py_TYPE(value.ptr())->tp_name + ") is not " + wanted;
}

bool IsText(py::handle value) {
    return PyUnicode_Check(value.ptr()) || PyBytes_Check(value.ptr()) || PyByteArray_Check(value.ptr());
}

// A sequence of values: a text is a sequence of characters, never of values.
bool IsSequence(py::handle value) {
    return PySequence_Check(value.ptr()) != 0 && !IsText(value);
}

std::size_t LengthOf(py::handle sequence) {
    const Py_ssize_t length = PySequence_Size(sequence.ptr());
    if (length < 0) throw py::error_already_set();
    return static_cast<std::size_t>(length);
}

template <int Low, int High>
std::string OneOf(const base::IndexedArray<const char*, Low, High>& names) {
    std::string text = "one of ";
    for (int i = Low; i <= High; ++i) text += std::string(i == Low ? "'" : ", '") + names[i] + "'";
    return text;
}

const std::string& PhasesTaken() {
    static const std::string text = OneOf(core::PhaseNames);
    return text;
}
const std::string& QSymbolsTaken() {
    static const std::string text = OneOf(core::QLabelTable);
    return text;
}
const std::string QNumbersTaken = "an int 1..4 (t, 1, 1/t, 1/tt in that order) with q_number=True";
const std::string PTaken = "an int 1..255";

// One spelling per value: the names as the program writes them, "T2".."T16"; "t4", "4", 4 and b"T4"
// are refused rather than guessed at.
int PhaseOf(py::handle value, const std::string& argument) {
    if (!PyUnicode_Check(value.ptr()))
        Refuse(PyExc_TypeError, argument, value, NotA(value, "a str"), PhasesTaken());
    for (int phase = 1; phase <= 8; ++phase)
        if (PyUnicode_CompareWithASCIIString(value.ptr(), core::PhaseNames[phase]) == 0) return phase;
    Refuse(PyExc_ValueError, argument, value, "is not a phase", PhasesTaken());
}

// `typeTaken`: what a refusal of the wrong type says is taken (run() takes numbers too).
int QSymbolOf(py::handle value, const std::string& argument, const std::string& typeTaken) {
    if (!PyUnicode_Check(value.ptr()))
        Refuse(PyExc_TypeError, argument, value, NotA(value, "a str"), typeTaken);
    for (int q = 1; q <= 4; ++q)
        if (PyUnicode_CompareWithASCIIString(value.ptr(), core::QLabelTable[q]) == 0) return q;
    Refuse(PyExc_ValueError, argument, value, "is not a Q symbol", QSymbolsTaken());
}

// A whole number in `range`: an int or any integer type (numpy.int64, anything with __index__), not
// a bool, which Python counts as 1 but is no count, and not a float, which int() would silently cut.
int WholeOf(py::handle value, const std::string& argument, const core::ValueRange& range,
            const std::string& taken) {
    if (PyBool_Check(value.ptr()) || PyIndex_Check(value.ptr()) == 0)
        Refuse(PyExc_TypeError, argument, value, NotA(value, "an int"), taken);
    const py::object number = Owned(PyNumber_Index(value.ptr()));
    int overflow = 0;
    const long long whole = PyLong_AsLongLongAndOverflow(number.ptr(), &overflow);
    if (whole == -1 && PyErr_Occurred() != nullptr) throw py::error_already_set();
    if (overflow != 0 || !range.Contains(whole))
        Refuse(PyExc_ValueError, argument, value, "is out of range", taken);
    return static_cast<int>(whole);
}

int POf(py::handle value, const std::string& argument) {
    return WholeOf(value, argument, core::PRange, PTaken);
}

// The phase and the (q, p) pairs of a run, each in its one spelling; then the one check of a run's
// values fills in the rest (c/a).
core::RunInput RunInputOf(py::handle phase, py::handle vectors, py::handle qNumber) {
    if (!PyBool_Check(qNumber.ptr()))
        Refuse(PyExc_TypeError, "q_number", qNumber, NotA(qNumber, "a bool"), "True or False");
    const bool byNumber = qNumber.ptr() == Py_True;
    const int phaseNumber = PhaseOf(phase, "phase");
    const std::string pairsTaken = "1 to 9 pairs (q, p)";
    if (!IsSequence(vectors))
        Refuse(PyExc_TypeError, "vectors", vectors, NotA(vectors, "a sequence of pairs"), pairsTaken);
    const std::size_t count = LengthOf(vectors);
    if (!core::VectorCountRange.Contains(static_cast<std::int64_t>(count)))
        Refuse(PyExc_ValueError, "vectors", vectors, "holds " + std::to_string(count) + " pairs", pairsTaken);
    std::vector<core::GivenPair> given;
    for (std::size_t i = 0; i < count; ++i) {
        const py::object pair = py::reinterpret_borrow<py::sequence>(vectors)[i];
        const std::string vector = "vector " + std::to_string(i + 1);
        if (!IsSequence(pair)) Refuse(PyExc_TypeError, vector, pair, NotA(pair, "a pair"), "a pair (q, p)");
        if (LengthOf(pair) != 2) Refuse(PyExc_ValueError, vector, pair, "is not a pair", "a pair (q, p)");
        const py::sequence qp = py::reinterpret_borrow<py::sequence>(pair);
        const int q = byNumber
                          ? WholeOf(qp[0], "q of " + vector, core::QRange, QNumbersTaken)
                          : QSymbolOf(qp[0], "q of " + vector, QSymbolsTaken() + ", or " + QNumbersTaken);
        given.push_back({std::int64_t{q}, std::int64_t{POf(qp[1], "p of " + vector)}});
    }
    core::RunInput input;
    const std::string refusal = core::RunInputFromGiven(std::int64_t{phaseNumber}, given, input);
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

py::object Run(const py::object& phase, const py::object& vectors, const py::object& qNumber) {
    const core::RunInput input = RunInputOf(phase, vectors, qNumber);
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

py::object Match(const py::object& phase, std::optional<double> psi, std::optional<double> rho,
                 const std::vector<std::pair<double, double>>& tilts, double sigma, double sigmaRatio,
                 std::pair<double, double> holder, std::optional<double> eta, const py::object& maxP,
                 std::optional<std::pair<double, double>> g) {
    core::MeasureInput input;
    input.phase = PhaseOf(phase, "phase");
    input.psi = psi;
    input.rho = rho;
    for (const auto& [tx, ty] : tilts) input.tilts.push_back({tx, ty});
    if (g) input.g = core::TiltReading{g->first, g->second};
    input.sigmaAngle = sigma;
    input.sigmaRatio = sigmaRatio;
    input.holderLimits = {holder.first, holder.second};
    input.eta = eta;
    input.maxP = maxP.is_none() ? 0 : POf(maxP, "max_p");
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

// A list argument of sweep(): None (every value) or a sequence, each item read by `item`.
template <typename Read>
std::vector<int> ListOf(py::handle values, const char* argument, const std::string& taken, Read item) {
    std::vector<int> numbers;
    if (values.is_none()) return numbers;
    if (!IsSequence(values))
        Refuse(PyExc_TypeError, argument, values, NotA(values, "a list"), "None or a list, each " + taken);
    const std::size_t count = LengthOf(values);
    for (std::size_t i = 0; i < count; ++i)
        numbers.push_back(item(py::reinterpret_borrow<py::sequence>(values)[i],
                               std::string(argument) + "[" + std::to_string(i) + "]"));
    return numbers;
}

py::object Sweep(const py::object& phases, const py::object& qs, const py::object& p) {
    core::SweepRequest request;
    request.phases = ListOf(phases, "phases", PhasesTaken(), PhaseOf);
    request.qs = ListOf(qs, "q", QSymbolsTaken(), [](py::handle q, const std::string& argument) {
        return QSymbolOf(q, argument, QSymbolsTaken());
    });
    // p: None, one int, or (least, largest).
    const std::string pTaken = "None, an int 1..255 or a pair of them (least, largest)";
    if (PyTuple_Check(p.ptr()) || PyList_Check(p.ptr())) {
        if (LengthOf(p) != 2) Refuse(PyExc_ValueError, "p", p, "is not a pair", pTaken);
        const py::sequence range = py::reinterpret_borrow<py::sequence>(p);
        request.pMin = WholeOf(range[0], "p[0]", core::PRange, pTaken);
        request.pMax = WholeOf(range[1], "p[1]", core::PRange, pTaken);
    } else if (!p.is_none()) {
        request.pMin = request.pMax = WholeOf(p, "p", core::PRange, pTaken);
    }
    if (request.pMax != 0 && request.pMax < request.pMin)
        Refuse(PyExc_ValueError, "p", p, "runs backwards", "a pair (least, largest)");
    if (const std::string problem = core::SweepRequestProblem(request); !problem.empty())
        RaiseValueError(problem);
    const std::vector<core::RunInput> inputs = core::SweepInputs(request);
    std::vector<core::RunResult> results(inputs.size());
    PythonBuilder builder;
    py::object runs = PythonBuilder::Array();
    // Making the Python objects needs the interpreter's lock and is about as much work as the runs:
    // it goes on here, a run at a time in order, while the other cores work out the runs after it,
    // and this thread too (without the lock) whenever the next run is not done.
    base::ParallelForInOrder(
        inputs.size(), 0,
        [&](std::size_t i) {
            core::RunCarry carry;
            results[i] = core::ComputeRun(inputs[i], carry);
        },
        [&](std::size_t i) {
            builder.Append(runs, results::RunTree(builder, "the sweep", inputs[i], results[i], {}));
            results[i] = {};
        },
        [](const auto& work) {
            const py::gil_scoped_release released;
            work();
        });
    return runs;
}

const std::string PointTaken = "a pair (x, y) of finite numbers, pixels of the image";

// Any real number (int, float, numpy's, anything float() takes but a text), not a bool.
bool IsReal(py::handle value) {
    const PyNumberMethods* number = Py_TYPE(value.ptr())->tp_as_number;
    return !PyBool_Check(value.ptr()) && !IsText(value) && number != nullptr &&
           (number->nb_float != nullptr || number->nb_index != nullptr);
}

// A real number as a double; an int too large for one comes out infinite, as it is for any use here.
double DoubleOf(py::handle value) {
    const double number = PyFloat_AsDouble(value.ptr());
    if (number == -1.0 && PyErr_Occurred() != nullptr) {
        if (!PyErr_ExceptionMatches(PyExc_OverflowError)) throw py::error_already_set();
        PyErr_Clear();
        return HUGE_VAL;
    }
    return number;
}

double CoordinateOf(py::handle value, const std::string& argument, py::handle point) {
    if (!IsReal(value))
        Refuse(PyExc_TypeError, argument, point,
               "holds " + Shown(value).cast<std::string>() + " (" + Py_TYPE(value.ptr())->tp_name +
                   "), not a number",
               PointTaken);
    const double coordinate = DoubleOf(value);
    if (!std::isfinite(coordinate))
        Refuse(PyExc_ValueError, argument, point, "holds a coordinate that is not finite", PointTaken);
    return coordinate;
}

core::PixelPoint PointOf(py::handle point, const std::string& argument) {
    if (!IsSequence(point)) Refuse(PyExc_TypeError, argument, point, NotA(point, "a pair"), PointTaken);
    if (LengthOf(point) != 2) Refuse(PyExc_ValueError, argument, point, "is not a pair", PointTaken);
    const py::sequence xy = py::reinterpret_borrow<py::sequence>(point);
    return {CoordinateOf(xy[0], argument, point), CoordinateOf(xy[1], argument, point)};
}

py::dict Measured(const std::array<core::PixelPoint, 3>& points, const std::array<std::string, 3>& names,
                  const std::array<py::object, 3>& given, double pixelError) {
    // Named here rather than left to the core's reason, which cannot tell which argument it was.
    for (std::size_t i = 1; i < 3; ++i)
        if (points[i].x == points[0].x && points[i].y == points[0].y)
            Refuse(PyExc_ValueError, names[i], given[i],
                   "lies on the origin " + Shown(given[0]).cast<std::string>(),
                   i == 1 ? "the first spot of the ten-fold row, away from the origin"
                          : "the reflection V, away from the origin");
    // Coordinates each finite can still lie further apart than a double reaches.
    for (std::size_t i = 1; i < 3; ++i) {
        if (std::isfinite(std::hypot(points[i].x - points[0].x, points[i].y - points[0].y))) continue;
        const py::str message =
            py::str("{}, {}, {}: {}, {}, {} lie too far apart; expected distances that are finite numbers")
                .format(names[0], names[1], names[2], Shown(given[0]), Shown(given[1]), Shown(given[2]));
        PyErr_SetObject(PyExc_ValueError, message.ptr());
        throw py::error_already_set();
    }
    // Points that measure well without an error can still be too far apart for a step of this size.
    if (core::PointsProblem(points[0], points[1], points[2], 0).empty() &&
        !core::PointsProblem(points[0], points[1], points[2], pixelError).empty())
        Refuse(PyExc_ValueError, "pixel_error", py::float_(pixelError),
               "is too large for these points: sigmaPsi and sigmaRho would not be finite",
               "a number of pixels small beside the points' coordinates");
    core::PointsMeasurement m;
    try {
        m = core::MeasureFromPoints(points[0], points[1], points[2], pixelError);
    } catch (const std::invalid_argument& refused) {
        RaiseValueError(std::string("measure_points: ") + refused.what());
    }
    py::dict result;
    result["psi"] = m.psi;
    result["rho"] = m.rho;
    result["sigmaPsi"] = m.sigmaPsi;
    result["sigmaRho"] = m.sigmaRho;
    result["layerSpacing"] = m.layerSpacing;
    result["length"] = m.length;
    return result;
}

// A sequence of points rather than one point: empty, or its first item is itself a pair.
bool IsPointArray(py::handle value) {
    return IsSequence(value) &&
           (LengthOf(value) == 0 || IsSequence(py::reinterpret_borrow<py::sequence>(value)[0]));
}

py::object MeasurePoints(const py::object& origin, const py::object& rowSpot, const py::object& v,
                         const py::object& pixelError) {
    const std::string errorTaken = "a number of pixels >= 0";
    if (!IsReal(pixelError))
        Refuse(PyExc_TypeError, "pixel_error", pixelError, NotA(pixelError, "a number"), errorTaken);
    const double error = DoubleOf(pixelError);
    if (!std::isfinite(error) || error < 0)
        Refuse(PyExc_ValueError, "pixel_error", pixelError, "is out of range", errorTaken);

    const std::array<std::string, 3> names{"origin", "row_spot", "v_spot"};
    const std::array<py::object, 3> given{origin, rowSpot, v};
    const bool arrays = IsPointArray(origin);
    if (!arrays) {
        std::array<core::PixelPoint, 3> points;
        for (std::size_t i = 0; i < 3; ++i) {
            if (i > 0 && IsPointArray(given[i]))
                Refuse(PyExc_TypeError, names[i], given[i],
                       "is a sequence of points where origin is one point", PointTaken + ", as origin is");
            points[i] = PointOf(given[i], names[i]);
        }
        return Measured(points, names, given, error);
    }
    const std::size_t count = LengthOf(origin);
    for (std::size_t i = 1; i < 3; ++i) {
        if (!IsPointArray(given[i]))
            Refuse(PyExc_TypeError, names[i], given[i], "is one point where origin is a sequence of points",
                   "a sequence of pairs (x, y), as origin is");
        if (const std::size_t n = LengthOf(given[i]); n != count)
            Refuse(PyExc_ValueError, names[i], given[i],
                   "has length " + std::to_string(n) + " where origin has length " + std::to_string(count),
                   "as many points as origin");
    }
    py::list results;
    for (std::size_t j = 0; j < count; ++j) {
        std::array<core::PixelPoint, 3> points;
        std::array<std::string, 3> at;
        std::array<py::object, 3> item;
        for (std::size_t i = 0; i < 3; ++i) {
            at[i] = names[i] + "[" + std::to_string(j) + "]";
            item[i] = py::reinterpret_borrow<py::sequence>(given[i])[j];
            points[i] = PointOf(item[i], at[i]);
        }
        results.append(Measured(points, at, item, error));
    }
    return results;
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

// The error stop of the program's file operations as Python's kind of error: an OSError with the
// code as errno, what was done and why as strerror, the file as the program names it as filename.
void TranslateStops(py::module_& module) {
    static py::handle stopError =
        PyErr_NewExceptionWithDoc("pelorantis.StopError",
                                  "A file operation of the program failed: errno, strerror and filename "
                                  "say which and why, operation what was done.",
                                  PyExc_OSError, nullptr);
    module.attr("StopError") = stopError;
    py::register_exception_translator([](std::exception_ptr thrown) {
        try {
            if (thrown) std::rethrow_exception(thrown);
        } catch (const base::Stop& stop) {
            const py::object error = stopError(stop.code, stop.operation + ": " + stop.reason, stop.file);
            error.attr("operation") = stop.operation;
            PyErr_SetObject(stopError.ptr(), error.ptr());
        }
    });
}

}  // namespace

PYBIND11_MODULE(pelorantis, module) {
    // Each docstring opens with its own signature ("name(...)\n--\n\n"), which Python shows once,
    // in help() and inspect.signature(), instead of pybind11's typed one beside it.
    py::options options;
    options.disable_function_signatures();
    module.doc() =
        "Zone axes of decagonal quasicrystals: the computation of a run, as plain Python objects.\n\n"
        "pelorantis.run(phase, vectors) computes one run without a screen and without files and returns\n"
        "a dict with the same fields as one run of `pelorantis-batch --json` (see docs/results.md).\n"
        "Angles are in degrees unless a name says radians; `plot` is the page's plot space (the ten-fold\n"
        "axis at the origin, one unit a screen pixel, y upwards), `screen` a pixel of the 640x480 screen.\n"
        "A phase is written 'T2'..'T16', a Q 't', '1', '1/t' or '1/tt', a P is an int 1..255; any other\n"
        "value raises TypeError (wrong type) or ValueError (wrong value) naming the argument.";
    module.attr("__version__") = app::Version;
    TranslateStops(module);
    // The error stop itself, for the tests of its translation.
    module.def(
        "_error_stop",
        [](int code, const std::string& what, const std::string& file, const std::string& reason) {
            base::RuntimeErrorStop(code, what, file, reason);
        },
        py::arg("code"), py::arg("what"), py::arg("file"), py::arg("reason"));
    module.def("run", &Run, py::arg("phase"), py::arg("vectors"), py::kw_only(), py::arg("q_number") = false,
               "run(phase, vectors, *, q_number=False)\n--\n\n"
               "One run, as a dict.\n\n"
               "phase: 'T2', 'T4', ..., 'T16', as the program writes it (not 't4', 4 or b'T4').\n"
               "vectors: one to nine pairs (q, p). q is a Q symbol, 't', '1', '1/t' or '1/tt'; with\n"
               "q_number=True every q is instead an int 1..4, meaning t, 1, 1/t, 1/tt in that order.\n"
               "p is an int 1..255 (any integer type; not a bool, a float or a str).\n"
               "c/a is the phase's standard value. A value of the wrong type raises TypeError, one\n"
               "out of its range ValueError; the message names the argument, the value and what is taken.\n\n"
               "The result: {'source', 'input': {'phase', 'phaseNumber', 'axialRatio', 'vectors'},\n"
               "'vectors': [{'vector', 'q', 'qNumber', 'p', 'qFactor', 'alpha' (radians), 'alphaDegrees',\n"
               "'traceTable': [{'row', 'angleToAxis', 'angleBetweenVectors', 'tiltFromG'}] (degrees),\n"
               "'spots': [{'number', 'kind', 'plot': {'x', 'y'} (the plot space: the ten-fold axis at the\n"
               "origin, one unit a screen pixel, y upwards), 'screen': {'x', 'y'} (a pixel of the 640x480\n"
               "screen), 'candidates': [{'slot', 'referenceRow', 'traceRow', 'indices', 'theta' and\n"
               "'delta' (degrees), 'x', 'y', 'z' (a direction), 'accepted', 'tiltFromG' (degrees)}],\n"
               "'angleToAxis', 'azimuth' (degrees)}], 'qReport'}], 'files': [], 'paths': []}.\n"
               "Each call stands alone: nothing carries over from the call before. The computation\n"
               "releases the GIL, so runs on several Python threads go in parallel.");
    module.def("match", &Match, py::arg("phase"), py::arg("psi") = py::none(), py::arg("rho") = py::none(),
               py::arg("tilts") = std::vector<std::pair<double, double>>{}, py::arg("sigma") = 0.5,
               py::arg("sigma_ratio") = 0.02, py::arg("holder") = std::pair<double, double>{35, 30},
               py::arg("eta") = py::none(), py::arg("max_p") = py::none(), py::arg("g") = py::none(),
               "match(phase, psi=None, rho=None, tilts=(), sigma=0.5, sigma_ratio=0.02, holder=(35, 30),\n"
               "      eta=None, max_p=None, g=None)\n--\n\n"
               "Ranks every (Q, P) of the phase ('T2'..'T16') against a reflection V measured on the\n"
               "two-fold (G) pattern, as a dict.\n\n"
               "psi: V's angle to the in-plane row, degrees 0..90. rho: V's length over the layer-line\n"
               "spacing, a ratio > 0 (measure_points gives both from an image). tilts: up to five holder\n"
               "readings (tx, ty) in degrees of zone axes reached with V kept excited, in the order reached\n"
               "(the first may be G, unless g is given). g: the holder's reading (tx, ty) at the G pattern;\n"
               "the tilts are then zone axes reached from it and the plan starts from it. sigma: the\n"
               "uncertainty of psi and of the tilts, degrees. sigma_ratio:\n"
               "that of rho, a share of it. holder: the holder's limits (x, y), degrees. eta: the angle in\n"
               "degrees of the ten-fold row on the screen from the holder's x axis (a plan from G alone).\n"
               "max_p: the largest P tried, an int 1..255 (default 4 times the phase number).\n\n"
               "The result has the fields of `pelorantis-batch --measure ... --json`: {'measurement',\n"
               "'ranking', 'plan'}; each ranked set has 'q', 'p', 'alphaDegrees' (the psi it predicts,\n"
               "degrees) and 'rho' (the rho it predicts). A measurement that cannot be ranked raises\n"
               "ValueError (docs/measure.md).");
    module.def("sweep", &Sweep, py::arg("phases") = py::none(), py::arg("q") = py::none(),
               py::arg("p") = py::none(),
               "sweep(phases=None, q=None, p=None)\n--\n\n"
               "Every single-vector run of the phases (a list of 'T2'..'T16'; None: all eight), the Q\n"
               "symbols (a list of 't', '1', '1/t', '1/tt'; None: all four) and P (an int 1..255, a pair\n"
               "(least, largest), or None: 1 to 4 times each phase's number), as a list of dicts, each as\n"
               "run(phase, [(q, p)]) gives it but with the source 'the sweep': phase by phase, then Q,\n"
               "then P. The runs go on all cores with the GIL released.");
    module.def("measure_points", &MeasurePoints, py::arg("origin"), py::arg("row_spot"), py::arg("v_spot"),
               py::arg("pixel_error") = 1.0,
               "measure_points(origin, row_spot, v_spot, pixel_error=1.0)\n--\n\n"
               "psi and rho of a reflection V from three points of a two-fold (G) pattern's image, as a\n"
               "dict for match().\n\n"
               "origin: the transmitted beam; row_spot: the first spot of the ten-fold row (its direction\n"
               "and the layer-line spacing); v_spot: the reflection V. Each a pair (x, y) of numbers,\n"
               "pixels of the image (y may point either way). Or each a sequence of N such pairs (a list,\n"
               "a numpy array of shape (N, 2)), N the same for all three: then a list of N dicts.\n"
               "pixel_error: the error of each coordinate of each point, pixels >= 0.\n\n"
               "The result: {'psi': V's angle to the in-plane row (perpendicular to the ten-fold row),\n"
               "degrees 0..90; 'rho': |V| over the layer-line spacing, a ratio; 'sigmaPsi' (degrees) and\n"
               "'sigmaRho' (as rho): how far an error of pixel_error in each coordinate moves them, added\n"
               "in quadrature; 'layerSpacing' and 'length': the row spot's and V's distances from the\n"
               "origin, pixels}. A point that is no pair of finite numbers, a row spot or V on the origin,\n"
               "or sequences of different lengths raise TypeError or ValueError naming the argument.");
    module.def("rows", &Rows, py::arg("runs"),
               "rows(runs)\n--\n\n"
               "One flat record per candidate of a run (the dict run() gives) or of a list of runs, as a\n"
               "list of dicts ready for csv.DictWriter or pandas.DataFrame: source, phase, vector, q, p,\n"
               "alphaDegrees (degrees), spot, kind, spotAngleToAxis and azimuth (degrees), traceRow,\n"
               "traceAngleToAxis (degrees), slot, referenceRow, h1..h6, theta, delta, tiltFromG\n"
               "(degrees), x, y, z, accepted.");
    module.def("format_fixed", &FormatFixed, py::arg("value"), py::arg("width"), py::arg("decimals"),
               "format_fixed(value, width, decimals)\n--\n\n"
               "A number as the report writes it, a str: rounded half away from zero to `decimals` places,\n"
               "right-aligned in `width` characters, never cut. The report's delta is\n"
               "format_fixed(delta, 6, 3). A value that is not finite, a width outside 0..255 or decimals\n"
               "outside 0..18 raise ValueError.");
}
