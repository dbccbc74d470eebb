// The Python module `pelorantis` (its compiled part, pelorantis._pelorantis): the computation of a
// run as plain Python objects, without the screen and without any file.
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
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
#include "core/spots.hpp"
#include "core/sweep.hpp"
#include "core/two_fold_frame.hpp"
#include "results/image_results.hpp"
#include "results/pattern_results.hpp"
#include "results/run_results.hpp"

namespace py = pybind11;

namespace {

py::object Owned(PyObject* object) {
    if (object == nullptr) throw py::error_already_set();
    return py::reinterpret_steal<py::object>(object);
}

py::object Borrowed(py::handle object) {
    return py::reinterpret_borrow<py::object>(object);
}

// An error with the whole message: py::value_error and the like hand Python a C string, which ends
// at a NUL.
[[noreturn]] void Raise(PyObject* error, const std::string& message) {
    const py::object text = Owned(
        PyUnicode_DecodeUTF8(message.data(), static_cast<Py_ssize_t>(message.size()), "backslashreplace"));
    PyErr_SetObject(error, text.ptr());
    throw py::error_already_set();
}

[[noreturn]] void RaiseValueError(const std::string& reason) {
    Raise(PyExc_ValueError, reason);
}

// Every message stays under MessageLimit characters whatever was passed: the values shown give way
// (at most LongestShown characters each), the argument's name and what is taken never do.
constexpr Py_ssize_t MessageLimit = 200;
constexpr Py_ssize_t LongestShown = 80;

// A value as repr() shows it (escapes included, so nothing raw reaches a terminal), cut when long.
std::string Shown(py::handle value, Py_ssize_t longest = LongestShown) {
    PyObject* repr = PyObject_Repr(value.ptr());
    if (repr == nullptr) {
        // An int too long for str() (Python's digit limit) or a repr() that fails still gets its message.
        PyErr_Clear();
        return std::string("<") + Py_TYPE(value.ptr())->tp_name + ">";
    }
    py::str shown = py::reinterpret_steal<py::str>(repr);
    if (PyUnicode_GetLength(shown.ptr()) > longest) {
        const py::object head = Owned(PyUnicode_Substring(shown.ptr(), 0, longest - 3));
        shown = py::str(Owned(PyUnicode_Concat(head.ptr(), py::str("...").ptr())));
    }
    return shown.cast<std::string>();
}

Py_ssize_t CharactersIn(const std::string& utf8) {
    return static_cast<Py_ssize_t>(
        std::count_if(utf8.begin(), utf8.end(), [](char byte) { return (byte & 0xC0) != 0x80; }));
}

// Every refusal of an argument reads "<argument>: <value> <problem>; expected <what is taken>", a
// TypeError for a value of the wrong type, a ValueError for one of the right type. Arguments refused
// together are named and shown together: "psi, rho, tilts: None, None, () ...".
[[noreturn]] void RefuseTogether(PyObject* error, const std::string& arguments,
                                 std::initializer_list<py::handle> values, const std::string& problem,
                                 const std::string& expected) {
    const std::string around = arguments + ":  " + problem + "; expected " + expected;
    const auto count = static_cast<Py_ssize_t>(values.size());
    const Py_ssize_t room = (MessageLimit - 1 - CharactersIn(around) - 2 * (count - 1)) / count;
    std::string shown;
    for (const py::handle value : values)
        shown += (shown.empty() ? "" : ", ") + Shown(value, std::clamp(room, Py_ssize_t{12}, LongestShown));
    Raise(error, arguments + ": " + shown + " " + problem + "; expected " + expected);
}

[[noreturn]] void Refuse(PyObject* error, const std::string& argument, py::handle value,
                         const std::string& problem, const std::string& expected) {
    RefuseTogether(error, argument, {value}, problem, expected);
}

// A type's name, as short as a message needs it.
std::string TypeName(py::handle value) {
    const std::string name = Py_TYPE(value.ptr())->tp_name;
    return name.size() <= 40 ? name : name.substr(0, 37) + "...";
}

// "(float) is not an int": the type named, since the value alone may not show it (2 and 2.0 do,
// numpy.int64(2) does not).
std::string NotA(py::handle value, const char* wanted) {
    return "(" + TypeName(value) + ") is not " + wanted;
}

// numpy's scalars and 0-d arrays as the Python values they stand for (numpy.float64 a float,
// numpy.int64 an int, numpy.bool_ a bool, numpy.str_ a str, numpy.complex128 a complex), so that
// each kind of value has one rule whichever library made it: numpy.bool_ is no number, as True is
// not one, and a complex no real, though numpy's would convert to one without its imaginary part.
// numpy is looked at only when it was imported: before that, no value can be one of its.
py::object Plain(py::handle value) {
    if (PyFloat_CheckExact(value.ptr()) || PyLong_CheckExact(value.ptr()) ||
        PyUnicode_CheckExact(value.ptr()) || PyBool_Check(value.ptr()) || PyTuple_CheckExact(value.ptr()) ||
        PyList_CheckExact(value.ptr()) || value.is_none())
        return Borrowed(value);
    const py::object numpy = py::reinterpret_steal<py::object>(PyImport_GetModule(py::str("numpy").ptr()));
    if (!numpy) {
        if (PyErr_Occurred() != nullptr) throw py::error_already_set();
        return Borrowed(value);
    }
    const bool scalar = py::isinstance(value, numpy.attr("generic"));
    if (!scalar && !(py::isinstance(value, numpy.attr("ndarray")) && value.attr("ndim").cast<int>() == 0))
        return Borrowed(value);
    py::object item = value.attr("item")();
    // item() keeps numpy's long doubles as they are: a complex of them is still a complex.
    if (py::isinstance(item, numpy.attr("complexfloating")))
        item = Borrowed(reinterpret_cast<PyObject*>(&PyComplex_Type))(item);
    return item;
}

bool IsText(py::handle value) {
    return PyUnicode_Check(value.ptr()) || PyBytes_Check(value.ptr()) || PyByteArray_Check(value.ptr());
}

// A sequence of values with a length: a text is a sequence of characters, never of values.
bool IsSequence(py::handle value) {
    if (PySequence_Check(value.ptr()) == 0 || IsText(value)) return false;
    if (PySequence_Size(value.ptr()) >= 0) return true;
    PyErr_Clear();
    return false;
}

std::size_t LengthOf(py::handle sequence) {
    const Py_ssize_t length = PySequence_Size(sequence.ptr());
    if (length < 0) throw py::error_already_set();
    return static_cast<std::size_t>(length);
}

// A list of values: any iterable (a list, a tuple, a generator, a numpy array) but a text, a dict
// (whose items would be its keys) or a set (which has no order), read whole; nothing when `value`
// is none of these.
std::optional<py::list> ListOf(py::handle value) {
    const py::object plain = Plain(value);
    if (IsText(plain) || PyDict_Check(plain.ptr()) || PyAnySet_Check(plain.ptr())) return std::nullopt;
    if (PyObject* iterator = PyObject_GetIter(plain.ptr()); iterator != nullptr) {
        Py_DECREF(iterator);
    } else {
        if (!PyErr_ExceptionMatches(PyExc_TypeError)) throw py::error_already_set();
        PyErr_Clear();
        return std::nullopt;
    }
    PyObject* list = PySequence_List(plain.ptr());
    if (list == nullptr) throw py::error_already_set();
    return py::reinterpret_steal<py::list>(list);
}

// A real number: an int, a float, numpy's, Fraction, Decimal, anything float() takes, but not a
// text, a sequence, a bool (Python counts True as 1, but it measures nothing) or a complex.
bool IsReal(py::handle plain) {
    const PyNumberMethods* number = Py_TYPE(plain.ptr())->tp_as_number;
    return !PyBool_Check(plain.ptr()) && !PyComplex_Check(plain.ptr()) && !IsText(plain) &&
           !IsSequence(plain) && number != nullptr &&
           (number->nb_float != nullptr || number->nb_index != nullptr);
}

// A real number as a double; an int too large for one comes out infinite, as it is for any use here.
double DoubleOf(py::handle plain) {
    const double number = PyFloat_AsDouble(plain.ptr());
    if (number == -1.0 && PyErr_Occurred() != nullptr) {
        if (!PyErr_ExceptionMatches(PyExc_OverflowError)) throw py::error_already_set();
        PyErr_Clear();
        return HUGE_VAL;
    }
    return number;
}

// The kinds of value, one rule each, for every argument of every function: a real number, a pair
// of them, a whole number, a truth value, a list, a phase, a Q symbol. `taken` says what the
// argument takes, for the refusal.
double RealOf(py::handle value, const std::string& argument, const std::string& taken) {
    const py::object plain = Plain(value);
    if (!IsReal(plain)) Refuse(PyExc_TypeError, argument, value, NotA(value, "a number"), taken);
    return DoubleOf(plain);
}

std::optional<double> OptionalRealOf(py::handle value, const std::string& argument,
                                     const std::string& taken) {
    if (value.is_none()) return std::nullopt;
    return RealOf(value, argument, taken);
}

// A pair: a sequence of two (a tuple, a list, a numpy array), whose order is its meaning.
std::pair<double, double> RealPairOf(py::handle value, const std::string& argument,
                                     const std::string& taken) {
    const py::object plain = Plain(value);
    if (!IsSequence(plain)) Refuse(PyExc_TypeError, argument, value, NotA(value, "a pair"), taken);
    if (LengthOf(plain) != 2) Refuse(PyExc_ValueError, argument, value, "is not a pair", taken);
    const py::sequence items = py::reinterpret_borrow<py::sequence>(plain);
    std::array<double, 2> xy{};
    for (std::size_t i = 0; i < 2; ++i) {
        const py::object item = items[i];
        const py::object number = Plain(item);
        if (!IsReal(number))
            Refuse(PyExc_TypeError, argument, value,
                   "holds " + Shown(item, 24) + " (" + TypeName(item) + "), not a number", taken);
        xy[i] = DoubleOf(number);
    }
    return {xy[0], xy[1]};
}

// A whole number in `range`: an int or any integer type (numpy.int64, anything with __index__), not
// a bool, which Python counts as 1 but is no count, and not a float, which int() would silently cut.
int WholeOf(py::handle value, const std::string& argument, const core::ValueRange& range,
            const std::string& taken) {
    const py::object plain = Plain(value);
    if (PyBool_Check(plain.ptr()) || PyIndex_Check(plain.ptr()) == 0)
        Refuse(PyExc_TypeError, argument, value, NotA(value, "an int"), taken);
    const py::object number = Owned(PyNumber_Index(plain.ptr()));
    int overflow = 0;
    const long long whole = PyLong_AsLongLongAndOverflow(number.ptr(), &overflow);
    if (whole == -1 && PyErr_Occurred() != nullptr) throw py::error_already_set();
    if (overflow != 0 || !range.Contains(whole))
        Refuse(PyExc_ValueError, argument, value, "is out of range", taken);
    return static_cast<int>(whole);
}

bool BoolOf(py::handle value, const std::string& argument) {
    const py::object plain = Plain(value);
    if (!PyBool_Check(plain.ptr()))
        Refuse(PyExc_TypeError, argument, value, NotA(value, "a bool"), "True or False");
    return plain.ptr() == Py_True;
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

// What core's refusal of a phase name says was meant, as the batch tool says it: " (with a capital
// T: T4)", " (a parameter file's phase 2 is T4)", or nothing. It follows the list of names.
std::string PhaseMeant(std::string_view text) {
    std::string names = "write one of ";
    for (int phase = 1; phase <= 8; ++phase)
        names += std::string(phase > 1 ? ", " : "") + core::PhaseNames[phase];
    const std::string refusal = core::PhaseOfName(text).refusal;
    const std::size_t at = refusal.rfind(names);
    return at == std::string::npos ? std::string() : refusal.substr(at + names.size());
}

// One spelling per value: the names as the program writes them, "T2".."T16" (core::PhaseOfName, as
// the batch tool takes them); "t4", "4", 4 and b"T4" are refused rather than guessed at, with the
// name that was likely meant.
int PhaseOf(py::handle value, const std::string& argument) {
    const py::object plain = Plain(value);
    if (PyUnicode_Check(plain.ptr())) {
        Py_ssize_t size = 0;
        const char* text = PyUnicode_AsUTF8AndSize(plain.ptr(), &size);
        if (text == nullptr) {  // a lone surrogate: no name of a phase
            PyErr_Clear();
            Refuse(PyExc_ValueError, argument, value, "is not a phase", PhasesTaken());
        }
        const std::string_view name(text, static_cast<std::size_t>(size));
        if (const int phase = core::PhaseOfName(name).phase; phase != 0) return phase;
        Refuse(PyExc_ValueError, argument, value, "is not a phase" + PhaseMeant(name), PhasesTaken());
    }
    // An int is the number a parameter file writes for a phase: the refusal names the phase it is.
    std::string meant;
    if (PyLong_Check(plain.ptr()) && !PyBool_Check(plain.ptr())) {
        int overflow = 0;
        const long long number = PyLong_AsLongLongAndOverflow(plain.ptr(), &overflow);
        if (number == -1 && PyErr_Occurred() != nullptr) throw py::error_already_set();
        if (overflow == 0 && core::PhaseRange.Contains(number)) meant = PhaseMeant(std::to_string(number));
    }
    Refuse(PyExc_TypeError, argument, value, NotA(value, "a str") + meant, PhasesTaken());
}

// `typeTaken`: what a refusal of the wrong type says is taken (run() takes numbers too).
int QSymbolOf(py::handle value, const std::string& argument, const std::string& typeTaken) {
    const py::object plain = Plain(value);
    if (!PyUnicode_Check(plain.ptr()))
        Refuse(PyExc_TypeError, argument, value, NotA(value, "a str"), typeTaken);
    for (int q = 1; q <= 4; ++q)
        if (PyUnicode_CompareWithASCIIString(plain.ptr(), core::QLabelTable[q]) == 0) return q;
    Refuse(PyExc_ValueError, argument, value, "is not a Q symbol", QSymbolsTaken());
}

int POf(py::handle value, const std::string& argument) {
    return WholeOf(value, argument, core::PRange, PTaken);
}

// The phase and the (q, p) pairs of a run, each in its one spelling; then the one check of a run's
// values fills in the rest (c/a).
core::RunInput RunInputOf(py::handle phase, py::handle vectors, py::handle qNumber) {
    const bool byNumber = BoolOf(qNumber, "q_number");
    const int phaseNumber = PhaseOf(phase, "phase");
    const std::string pairsTaken = "a list of 1 to 9 pairs (q, p)";
    const std::optional<py::list> pairs = ListOf(vectors);
    if (!pairs) Refuse(PyExc_TypeError, "vectors", vectors, NotA(vectors, "a list"), pairsTaken);
    const std::size_t count = pairs->size();
    if (!core::VectorCountRange.Contains(static_cast<std::int64_t>(count)))
        Refuse(PyExc_ValueError, "vectors", vectors, "holds " + std::to_string(count) + " pairs", pairsTaken);
    std::vector<core::GivenPair> given;
    for (std::size_t i = 0; i < count; ++i) {
        const py::object pair = (*pairs)[i];
        const py::object plain = Plain(pair);
        const std::string vector = "vector " + std::to_string(i + 1);
        if (!IsSequence(plain)) Refuse(PyExc_TypeError, vector, pair, NotA(pair, "a pair"), "a pair (q, p)");
        if (LengthOf(plain) != 2) Refuse(PyExc_ValueError, vector, pair, "is not a pair", "a pair (q, p)");
        const py::sequence qp = py::reinterpret_borrow<py::sequence>(plain);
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

std::string FormatFixed(py::handle value, py::handle width, py::handle decimals) {
    const std::string valueTaken = "a finite number";
    const double number = RealOf(value, "value", valueTaken);
    if (!std::isfinite(number)) Refuse(PyExc_ValueError, "value", value, "is out of range", valueTaken);
    const int characters = WholeOf(width, "width", WidthRange, "an int 0..255");
    const int places = WholeOf(decimals, "decimals", DecimalsRange, "an int 0..18");
    return base::FormatFixed(number, characters, places);
}

// The parameters of a function as its def would declare them: a name, a default (none: required),
// and whether it is given by name only.
struct Parameter {
    const char* name;
    py::object fallback;
    bool keywordOnly = false;
};

std::string Quoted(const std::vector<std::string>& names) {
    std::string text;
    for (std::size_t i = 0; i < names.size(); ++i)
        text += (i == 0 ? "" : i + 1 == names.size() ? " and " : ", ") + ("'" + names[i] + "'");
    return text;
}

// The values of a call matched to `parameters` as Python matches a def's, with Python's own messages
// for a call of the wrong shape (too many values, an unknown keyword, a value given twice, one
// missing). Every value then goes through this module's checks, and none to pybind11's matching,
// whose refusal lists every value whole.
std::vector<py::object> Bind(const char* function, const py::args& args, const py::kwargs& kwargs,
                             const std::vector<Parameter>& parameters) {
    const std::string called = std::string(function) + "()";
    std::size_t positional = 0;
    std::size_t required = 0;
    for (const Parameter& parameter : parameters) {
        if (parameter.keywordOnly) continue;
        ++positional;
        if (!parameter.fallback) ++required;
    }
    if (args.size() > positional) {
        const std::string takes =
            required == positional ? std::to_string(positional)
                                   : "from " + std::to_string(required) + " to " + std::to_string(positional);
        Raise(PyExc_TypeError, called + " takes " + takes + " positional argument" +
                                   (positional == 1 ? "" : "s") + " but " + std::to_string(args.size()) +
                                   " were given");
    }
    std::vector<py::object> values(parameters.size());
    for (std::size_t i = 0; i < args.size(); ++i) values[i] = args[i];
    for (const auto& [key, value] : kwargs) {
        const auto named =
            std::find_if(parameters.begin(), parameters.end(), [&](const Parameter& parameter) {
                return PyUnicode_CompareWithASCIIString(key.ptr(), parameter.name) == 0;
            });
        if (named == parameters.end())
            Raise(PyExc_TypeError, called + " got an unexpected keyword argument " + Shown(key, 40));
        py::object& slot = values[static_cast<std::size_t>(named - parameters.begin())];
        if (slot) Raise(PyExc_TypeError, called + " got multiple values for argument '" + named->name + "'");
        slot = Borrowed(value);
    }
    std::vector<std::string> missing;
    for (std::size_t i = 0; i < parameters.size(); ++i) {
        if (!values[i] && !parameters[i].fallback) missing.push_back(parameters[i].name);
        if (!values[i]) values[i] = parameters[i].fallback;
    }
    if (!missing.empty())
        Raise(PyExc_TypeError, called + " missing " + std::to_string(missing.size()) + " required argument" +
                                   (missing.size() == 1 ? "" : "s") + ": " + Quoted(missing));
    return values;
}

// The entries of a node of a tree being built, in order: most nodes hold a few, kept in the node
// itself, and a node with more holds them all on the heap. Entries are plain values, copied.
template <typename Entry>
class HeldEntries {
public:
    HeldEntries() = default;
    HeldEntries(HeldEntries&& other) noexcept
        : count(std::exchange(other.count, 0)), more(std::move(other.more)) {
        if (count <= Inline) std::copy_n(other.held.begin(), count, held.begin());
        other.more.clear();
    }
    HeldEntries& operator=(HeldEntries&& other) noexcept {
        if (this != &other) {
            count = std::exchange(other.count, 0);
            more = std::move(other.more);
            other.more.clear();
            if (count <= Inline) std::copy_n(other.held.begin(), count, held.begin());
        }
        return *this;
    }
    HeldEntries(const HeldEntries&) = delete;
    HeldEntries& operator=(const HeldEntries&) = delete;

    std::size_t size() const { return count; }
    Entry* data() { return count <= Inline ? held.data() : more.data(); }
    const Entry* data() const { return count <= Inline ? held.data() : more.data(); }
    void push_back(const Entry& entry) {
        if (count < Inline) {
            held[count++] = entry;
            return;
        }
        PushMore(entry);
    }
    void clear() {
        count = 0;
        more.clear();
    }

private:
    static constexpr std::size_t Inline = 12;
    [[gnu::noinline]] void PushMore(const Entry& entry) {
        if (count == Inline) {
            more.reserve(4 * Inline);
            more.assign(held.begin(), held.end());
        }
        more.push_back(entry);
        ++count;
    }
    std::size_t count = 0;
    std::array<Entry, Inline> held;  // the entries while there are at most Inline, else
    std::vector<Entry> more;         // all of them here
};

// A tree of RunTree's kind as plain data: recorded (TreeRecorder) where the interpreter's lock is not
// held, and made into dicts and lists later (PythonBuilder::Take), the same ones that building it
// with PythonBuilder gives. Each value is kept as PythonBuilder makes it: a real that is not finite
// is already None, a text is its bytes. A dict's keys are kept once for all the dicts with the same
// keys in the same order (its shape): the thread that makes the objects reads the least it can.
struct TreeRecord {
    enum class Kind : std::uint8_t { None, False, True, Integral, Real, Text, Node };
    union Value {
        long integral;
        double real;
        std::size_t node;  // into `nodes`
        struct {
            std::uint32_t offset;  // into `texts`
            std::uint32_t size;
        } text;
    };
    static constexpr std::int32_t List = -1;
    struct Node {
        std::uint32_t first;  // its values: kinds and values [first, first + count)
        std::uint32_t count;
        std::int32_t shape;  // a dict's keys, an index into `shapes`; List for a list
    };
    struct Shape {
        std::uint32_t first;  // its keys: keys[first, first + count)
        std::uint32_t count;
    };
    std::vector<Kind> kinds;
    std::vector<Value> values;
    std::vector<Node> nodes;  // each after every node it holds
    std::vector<Shape> shapes;
    std::vector<const char*> keys;  // string literals
    std::string texts;
    Kind rootKind = Kind::None;
    Value root{};

    // Empty, with the buffers of `spent` (a record already made into Python objects), which gets
    // these.
    void Reuse(TreeRecord& spent) {
        kinds.swap(spent.kinds);
        values.swap(spent.values);
        nodes.swap(spent.nodes);
        shapes.swap(spent.shapes);
        keys.swap(spent.keys);
        texts.swap(spent.texts);
        kinds.clear();
        values.clear();
        nodes.clear();
        shapes.clear();
        keys.clear();
        texts.clear();
    }
};

// RunTree's builder for a TreeRecord. Each node keeps its entries (most nodes hold a few) until it
// goes into its parent; they then go to the record, together.
class TreeRecorder {
public:
    // `into` is empty; its buffers may be a spent record's.
    explicit TreeRecorder(TreeRecord& into) : tree(into) { recent.fill(-1); }
    TreeRecorder(const TreeRecorder&) = delete;
    TreeRecorder& operator=(const TreeRecorder&) = delete;

    // A field (its key a string literal) or an item (no key).
    struct Entry {
        const char* key;
        TreeRecord::Kind kind;
        TreeRecord::Value value;
    };

    class Value {
    public:
        Value(Value&& other) noexcept = default;
        Value& operator=(Value&&) = delete;
        Value(const Value&) = delete;
        Value& operator=(const Value&) = delete;
        ~Value() = default;

    private:
        friend class TreeRecorder;
        enum class Kind : std::uint8_t { Null, Object, Array };
        explicit Value(Kind k) : kind(k) {}
        Kind kind;
        HeldEntries<Entry> entries;
    };

    static Value Object() { return Value(Value::Kind::Object); }
    static Value Array() { return Value(Value::Kind::Array); }
    static Value Null() { return Value(Value::Kind::Null); }

    template <typename V>
    void Add(Value& object, const char* key, V&& value) {
        object.entries.push_back(Recorded(key, std::forward<V>(value)));
    }
    template <typename V>
    void Append(Value& array, V&& value) {
        array.entries.push_back(Recorded(nullptr, std::forward<V>(value)));
    }

    // The tree whole, into the record.
    void Take(Value&& root) {
        const Entry entry = Recorded(nullptr, std::move(root));
        tree.rootKind = entry.kind;
        tree.root = entry.value;
    }

private:
    TreeRecord& tree;
    // The last shape found for a first key and a count, by their hash; -1: none.
    std::array<std::int32_t, 16> recent;

    static std::uint32_t Index(std::size_t size) {
        if (size > std::numeric_limits<std::uint32_t>::max()) throw std::length_error("a tree too large");
        return static_cast<std::uint32_t>(size);
    }

    std::int32_t ShapeOf(const Entry* entries, std::size_t count) {
        const auto same = [&](std::int32_t s) {
            const TreeRecord::Shape& shape = tree.shapes[static_cast<std::size_t>(s)];
            if (shape.count != count) return false;
            for (std::size_t i = 0; i < count; ++i)
                if (tree.keys[shape.first + i] != entries[i].key) return false;
            return true;
        };
        const std::uintptr_t first = count == 0 ? 0 : reinterpret_cast<std::uintptr_t>(entries[0].key);
        const std::size_t slot = ((first >> 3) ^ (count * 0x9E37u)) % recent.size();
        if (recent[slot] >= 0 && same(recent[slot])) return recent[slot];
        for (std::size_t s = 0; s < tree.shapes.size(); ++s) {
            if (same(static_cast<std::int32_t>(s))) {
                recent[slot] = static_cast<std::int32_t>(s);
                return recent[slot];
            }
        }
        tree.shapes.push_back({Index(tree.keys.size()), Index(count)});
        for (std::size_t i = 0; i < count; ++i) tree.keys.push_back(entries[i].key);
        recent[slot] = static_cast<std::int32_t>(tree.shapes.size() - 1);
        return recent[slot];
    }

    // Each value as PythonBuilder::Make would make it.
    template <typename V>
    Entry Recorded(const char* key, V&& value) {
        using Type = std::remove_cvref_t<V>;
        Entry entry{key, TreeRecord::Kind::None, {}};
        if constexpr (std::is_same_v<Type, Value>) {
            static_assert(std::is_rvalue_reference_v<V&&>, "a node is moved into its parent");
            if (value.kind == Value::Kind::Null) return entry;
            const Entry* entries = value.entries.data();
            const std::size_t count = value.entries.size();
            const std::int32_t shape =
                value.kind == Value::Kind::Array ? TreeRecord::List : ShapeOf(entries, count);
            entry.kind = TreeRecord::Kind::Node;
            entry.value.node = tree.nodes.size();
            tree.nodes.push_back({Index(tree.kinds.size()), Index(count), shape});
            for (std::size_t i = 0; i < count; ++i) {
                tree.kinds.push_back(entries[i].kind);
                tree.values.push_back(entries[i].value);
            }
            value.entries.clear();
        } else if constexpr (std::is_same_v<Type, bool>) {
            entry.kind = value ? TreeRecord::Kind::True : TreeRecord::Kind::False;
        } else if constexpr (std::is_integral_v<Type>) {
            entry.kind = TreeRecord::Kind::Integral;
            entry.value.integral = static_cast<long>(value);
        } else if constexpr (std::is_same_v<Type, double>) {
            entry.kind = std::isfinite(value) ? TreeRecord::Kind::Real : TreeRecord::Kind::None;
            entry.value.real = value;
        } else {
            static_assert(std::is_convertible_v<const Type&, std::string_view>,
                          "no Python object for this type");
            const std::string_view text = value;
            entry.kind = TreeRecord::Kind::Text;
            entry.value.text = {Index(tree.texts.size()), Index(text.size())};
            Index(tree.texts.size() + text.size());
            tree.texts.append(text);
        }
        return entry;
    }
};

// RunTree's builder for dicts and lists: the objects that json.loads makes of the batch tool's JSON
// (a real that JSON cannot hold, NaN or infinite, is written as null there, so None here).
//
// A dict or a list is made only once it is whole (when it goes into its parent, or the tree is
// taken): its fields and items wait in the node until then. A list is then made at its length. A
// dict with more fields than a new dict's table holds is a copy of a dict with the same keys in the
// same order (its shape, made once), whose values are then set: a copy is one block of memory,
// where adding the keys one by one grows the table once or twice. The copy's table has the size
// that adding them one by one gives, so the tree takes no more memory.
class PythonBuilder {
public:
    // A tree is thousands of new dicts, lists and numbers, none of them in a cycle: the cyclic
    // collector would walk the young ones again and again while it is built (a tenth of the work).
    // It runs again once the tree is whole.
    PythonBuilder() : collecting(PyGC_Disable() != 0) {}
    ~PythonBuilder() {
        if (keepsSmallInts)
            for (PyObject* known : smallInts) Py_XDECREF(known);
        if (collecting) PyGC_Enable();
    }
    PythonBuilder(const PythonBuilder&) = delete;
    PythonBuilder& operator=(const PythonBuilder&) = delete;

    // A field (its key a string literal) or an item (no key), its value owned.
    struct Entry {
        const char* key;
        PyObject* value;
    };

    // A node of the tree: a Python object, or a dict or list still being filled. Most hold a few
    // entries, kept in the node itself.
    class Value {
    public:
        Value(Value&& other) noexcept
            : kind(other.kind), made(std::exchange(other.made, nullptr)), entries(std::move(other.entries)) {}
        Value& operator=(Value&& other) noexcept {
            if (this != &other) {
                Release();
                kind = other.kind;
                made = std::exchange(other.made, nullptr);
                entries = std::move(other.entries);
            }
            return *this;
        }
        Value(const Value&) = delete;
        Value& operator=(const Value&) = delete;
        ~Value() { Release(); }

    private:
        friend class PythonBuilder;
        enum class Kind : std::uint8_t { Made, Object, Array };
        Value(Kind k, PyObject* object) : kind(k), made(object) {}
        void Release() noexcept {
            Py_XDECREF(made);
            made = nullptr;
            const Entry* held = entries.data();
            for (std::size_t i = 0; i < entries.size(); ++i) Py_DECREF(held[i].value);
            entries.clear();
        }
        Kind kind;
        PyObject* made;
        HeldEntries<Entry> entries;  // each value owned
    };

    static Value Object() { return {Value::Kind::Object, nullptr}; }
    static Value Array() { return {Value::Kind::Array, nullptr}; }
    static Value Null() { return {Value::Kind::Made, Py_NewRef(Py_None)}; }

    template <typename V>
    void Add(Value& object, const char* key, V&& value) {
        Put(object, key, Make(std::forward<V>(value)));
    }
    template <typename V>
    void Append(Value& array, V&& value) {
        Put(array, nullptr, Make(std::forward<V>(value)));
    }

    // The tree, or any node of it, as the Python object it is.
    py::object Take(Value&& value) { return py::reinterpret_steal<py::object>(Made(std::move(value))); }

    // A recorded tree as the Python object that building it here gives: the same dicts and lists,
    // each made as Made makes it (a dict's values set in a copy of its shape's dict, or in a new
    // one), from values made as Make makes them.
    py::object Take(const TreeRecord& tree) {
        // The nodes made that no parent holds yet: all freed if one fails.
        struct Held {
            std::vector<PyObject*>& nodes;
            bool whole = false;
            ~Held() {
                if (!whole)
                    for (PyObject*& node : nodes) Py_CLEAR(node);
            }
        } held{nodesMade};
        nodesMade.assign(tree.nodes.size(), nullptr);
        recordShapes.assign(tree.shapes.size(), 0);
        const TreeRecord::Kind* kinds = tree.kinds.data();
        const TreeRecord::Value* values = tree.values.data();
        for (std::size_t n = 0; n < tree.nodes.size(); ++n) {
            const TreeRecord::Node& node = tree.nodes[n];
            const std::size_t first = node.first;
            const std::size_t end = first + node.count;
            PyObject* made = nullptr;
            if (node.shape == TreeRecord::List) {
                made = Checked(PyList_New(static_cast<Py_ssize_t>(node.count)));
                for (std::size_t i = first; i < end; ++i) {
                    PyObject* item = Made(kinds[i], values[i], tree);
                    if (item == nullptr) [[unlikely]] {
                        Py_DECREF(made);  // and the items so far
                        Failed();
                    }
                    PyList_SET_ITEM(made, static_cast<Py_ssize_t>(i - first), item);  // takes the reference
                }
            } else if (node.count == 0) {
                made = Checked(PyDict_New());
            } else {
                std::size_t& known = recordShapes[static_cast<std::size_t>(node.shape)];
                if (known == 0) {
                    const TreeRecord::Shape& recorded = tree.shapes[static_cast<std::size_t>(node.shape)];
                    const char* const* literals = tree.keys.data() + recorded.first;
                    known = 1 + ShapeOf(node.count, [literals](std::size_t i) { return literals[i]; });
                }
                const Shape& shape = shapes[known - 1];
                PyObject* const* keys = shape.keys.data();
                made = Checked(node.count > UngrownFields ? PyDict_Copy(shape.dict.ptr()) : PyDict_New());
                for (std::size_t i = first; i < end; ++i) {
                    PyObject* value = Made(kinds[i], values[i], tree);
                    const int failed = value == nullptr ? -1 : PyDict_SetItem(made, keys[i - first], value);
                    Py_XDECREF(value);
                    if (failed != 0) [[unlikely]] {
                        Py_DECREF(made);
                        Failed();
                    }
                }
            }
            nodesMade[n] = made;
        }
        PyObject* root = Checked(Made(tree.rootKind, tree.root, tree));
        held.whole = true;  // every node is in its parent, the root in `root`
        return py::reinterpret_steal<py::object>(root);
    }

private:
    const bool collecting;

    static void Put(Value& node, const char* key, PyObject* value) {
        try {
            node.entries.push_back({key, value});
        } catch (...) {
            Py_DECREF(value);
            throw;
        }
    }

    // Every value of the tree as a new reference.
    template <typename V>
    PyObject* Make(V&& value) {
        using Type = std::remove_cvref_t<V>;
        if constexpr (std::is_same_v<Type, Value>) {
            static_assert(std::is_rvalue_reference_v<V&&>, "a node is moved into its parent");
            return Made(std::move(value));
        } else if constexpr (std::is_same_v<Type, py::object>) {
            return py::object(std::forward<V>(value)).release().ptr();
        } else if constexpr (std::is_same_v<Type, bool>) {
            return Py_NewRef(value ? Py_True : Py_False);
        } else if constexpr (std::is_integral_v<Type>) {
            return Checked(PyLong_FromLong(value));
        } else if constexpr (std::is_same_v<Type, double>) {
            return std::isfinite(value) ? Checked(PyFloat_FromDouble(value)) : Py_NewRef(Py_None);
        } else {
            static_assert(std::is_convertible_v<const Type&, std::string_view>,
                          "no Python object for this type");
            const std::string_view text = value;
            return Checked(PyUnicode_DecodeUTF8(text.data(), static_cast<Py_ssize_t>(text.size()), nullptr));
        }
    }

    static PyObject* Checked(PyObject* object) {
        if (object == nullptr) [[unlikely]]
            Failed();
        return object;
    }
    [[noreturn, gnu::noinline, gnu::cold]] static void Failed() { throw py::error_already_set(); }

    // CPython keeps one object for each int from -5 to 256, which PyLong_FromLong hands out: each is
    // asked for once and then referred to without the call.
    std::array<PyObject*, 262> smallInts{};
    bool keepsSmallInts = false;

    // A new reference, or nullptr where Python failed to make one.
    [[gnu::always_inline]] PyObject* IntOf(long value) {
        if (value < -5 || value > 256) return PyLong_FromLong(value);
        PyObject*& known = smallInts[static_cast<std::size_t>(value + 5)];
        if (known == nullptr) [[unlikely]]
            return FirstSmallInt(value, known);
        return Py_NewRef(known);
    }
    [[gnu::noinline]] PyObject* FirstSmallInt(long value, PyObject*& known) {
        PyObject* made = PyLong_FromLong(value);
        if (made == nullptr) return nullptr;
        // An interpreter that makes a new one each time gets a new one each time.
        PyObject* again = PyLong_FromLong(value);
        if (again != made) {
            Py_XDECREF(again);
            PyErr_Clear();
            return made;
        }
        known = again;  // the builder's reference
        keepsSmallInts = true;
        return made;
    }

    // The most fields a new dict takes before its table grows.
    static constexpr std::size_t UngrownFields = 5;

    PyObject* Made(Value&& node) {
        if (node.kind == Value::Kind::Made) return std::exchange(node.made, nullptr);
        PyObject* built = Built(node.kind, node.entries.data(), node.entries.size());
        node.entries.clear();
        return built;
    }

    // A recorded value as Make makes it (nullptr where Python failed to); a node is the one made
    // for it, which it takes. The most frequent kinds first.
    [[gnu::always_inline]] PyObject* Made(TreeRecord::Kind kind, const TreeRecord::Value& value,
                                          const TreeRecord& tree) {
        if (kind == TreeRecord::Kind::Real) return PyFloat_FromDouble(value.real);
        if (kind == TreeRecord::Kind::Integral) return IntOf(value.integral);
        if (kind == TreeRecord::Kind::Node) return std::exchange(nodesMade[value.node], nullptr);
        switch (kind) {
            case TreeRecord::Kind::None:
                return Py_NewRef(Py_None);
            case TreeRecord::Kind::False:
                return Py_NewRef(Py_False);
            case TreeRecord::Kind::True:
                return Py_NewRef(Py_True);
            case TreeRecord::Kind::Text:
                return PyUnicode_DecodeUTF8(tree.texts.data() + value.text.offset,
                                            static_cast<Py_ssize_t>(value.text.size), nullptr);
            default:
                break;
        }
        PyErr_SetString(PyExc_SystemError, "a recorded value of no kind");
        return nullptr;
    }

    // A dict or a list of `count` entries; it takes their values, which stay the caller's if it fails.
    PyObject* Built(Value::Kind kind, Entry* entries, std::size_t count) {
        PyObject* made = nullptr;
        if (kind == Value::Kind::Array) {
            made = Checked(PyList_New(static_cast<Py_ssize_t>(count)));
            // The list takes the items' references.
            for (std::size_t i = 0; i < count; ++i)
                PyList_SET_ITEM(made, static_cast<Py_ssize_t>(i), entries[i].value);
        } else if (count == 0) {
            made = Checked(PyDict_New());
        } else {
            const Shape& shape = shapes[ShapeOf(count, [entries](std::size_t i) { return entries[i].key; })];
            made = Checked(count > UngrownFields ? PyDict_Copy(shape.dict.ptr()) : PyDict_New());
            for (std::size_t i = 0; i < count; ++i) {
                if (PyDict_SetItem(made, shape.keys[i], entries[i].value) != 0) {
                    Py_DECREF(made);
                    throw py::error_already_set();
                }
            }
            for (std::size_t i = 0; i < count; ++i) Py_DECREF(entries[i].value);
        }
        return made;
    }

    // Take's for a record: the nodes made so far, and each of its shapes' here (an index plus one;
    // 0: not looked up yet).
    std::vector<PyObject*> nodesMade;
    std::vector<std::size_t> recordShapes;

    // The keys are string literals: one str for each, made on first use, hashed once.
    std::unordered_map<const char*, py::object> keys;

    PyObject* Key(const char* key) {
        py::object& cached = keys[key];
        if (!cached) cached = Owned(PyUnicode_InternFromString(key));
        return cached.ptr();
    }

    // A dict's keys in order (the literals, the same literal the same key), with None for each value.
    struct Shape {
        std::vector<const char*> literals;
        std::vector<PyObject*> keys;  // owned by `keys` above
        py::object dict;
    };
    std::vector<Shape> shapes;
    // The last shape found for a first literal and a count, by their hash: a tree has a few dozen.
    std::array<std::size_t, 64> recent{};  // an index into shapes, plus one; 0: none

    // The index of the shape of `count` keys, key(i) each.
    template <typename KeyAt>
    std::size_t ShapeOf(std::size_t count, KeyAt key) {
        const auto same = [&](const Shape& shape) {
            if (shape.literals.size() != count) return false;
            for (std::size_t i = 0; i < count; ++i)
                if (shape.literals[i] != key(i)) return false;
            return true;
        };
        const std::size_t slot =
            ((reinterpret_cast<std::uintptr_t>(key(0)) >> 3) ^ (count * 0x9E37u)) % recent.size();
        if (recent[slot] != 0 && same(shapes[recent[slot] - 1])) return recent[slot] - 1;
        for (std::size_t i = 0; i < shapes.size(); ++i) {
            if (same(shapes[i])) {
                recent[slot] = i + 1;
                return i;
            }
        }
        // The keys added one by one, as a dict of the tree would have them: the same table.
        Shape shape;
        shape.dict = Owned(PyDict_New());
        for (std::size_t i = 0; i < count; ++i) {
            PyObject* made = Key(key(i));
            if (PyDict_SetItem(shape.dict.ptr(), made, Py_None) != 0) throw py::error_already_set();
            shape.literals.push_back(key(i));
            shape.keys.push_back(made);
        }
        shapes.push_back(std::move(shape));
        recent[slot] = shapes.size();
        return shapes.size() - 1;
    }
};

py::object Run(const py::object& phase, const py::object& vectors, const py::object& qNumber) {
    const core::RunInput input = RunInputOf(phase, vectors, qNumber);
    core::RunResult result;
    {
        // The computation touches no Python object: other Python threads run meanwhile. The arcs'
        // segments are for drawing the pattern, which the results hold nothing of.
        py::gil_scoped_release released;
        core::RunCarry carry;  // each call stands alone
        result = core::ComputeRun(input, carry, core::ArcSegments::Left);
    }
    PythonBuilder builder;
    return builder.Take(results::RunTree(builder, "the values given", input, result, {}));
}

const std::string PsiTaken = "a number of degrees 0..90";
const std::string RhoTaken = "a ratio above 0";
const std::string TiltTaken = "a pair (tx, ty) of degrees -90..90";
const std::string TiltsTaken = "a list of up to 5 pairs (tx, ty) of degrees -90..90";
const std::string GTaken = "None or a pair (tx, ty) of degrees -90..90";
const std::string SigmaTaken = "a number of degrees above 0";
const std::string SigmaRatioTaken = "a share of rho above 0";
const std::string HolderTaken = "a pair (x, y) of degrees 0..90";
const std::string EtaTaken = "None or a number of degrees";

py::object Match(const py::object& phase, const py::object& psi, const py::object& rho,
                 const py::object& tilts, const py::object& sigma, const py::object& sigmaRatio,
                 const py::object& holder, const py::object& eta, const py::object& maxP,
                 const py::object& g) {
    core::MeasureInput input;
    input.phase = PhaseOf(phase, "phase");
    input.psi = OptionalRealOf(psi, "psi", PsiTaken);
    input.rho = OptionalRealOf(rho, "rho", RhoTaken);
    const std::optional<py::list> readings = ListOf(tilts);
    if (!readings) Refuse(PyExc_TypeError, "tilts", tilts, NotA(tilts, "a list"), TiltsTaken);
    if (readings->size() > static_cast<std::size_t>(core::MaxTiltReadings))
        Refuse(PyExc_ValueError, "tilts", tilts, "holds " + std::to_string(readings->size()) + " readings",
               TiltsTaken);
    std::vector<std::string> tiltNames;
    for (std::size_t i = 0; i < readings->size(); ++i) {
        tiltNames.push_back("tilts[" + std::to_string(i) + "]");
        const auto [tx, ty] = RealPairOf((*readings)[i], tiltNames.back(), TiltTaken);
        input.tilts.push_back({tx, ty});
    }
    if (!g.is_none()) {
        const auto [tx, ty] = RealPairOf(g, "g", GTaken);
        input.g = core::TiltReading{tx, ty};
    }
    input.sigmaAngle = RealOf(sigma, "sigma", SigmaTaken);
    input.sigmaRatio = RealOf(sigmaRatio, "sigma_ratio", SigmaRatioTaken);
    const auto [limitX, limitY] = RealPairOf(holder, "holder", HolderTaken);
    input.holderLimits = {limitX, limitY};
    input.eta = OptionalRealOf(eta, "eta", EtaTaken);
    input.maxP = maxP.is_none() ? 0 : POf(maxP, "max_p");

    // The one check of a measurement is core's, and it cannot tell which argument a refusal is
    // about: each value is tried alone in a measurement that is otherwise taken (a psi of 45 degrees,
    // or a rho of 1 where sigma is tried, which only psi and the tilts use), and a refusal there is
    // that argument's.
    // An uncertainty above 0 can still be refused: it is too small for chi-square to be a number.
    const std::string tooSmall = "is too small: chi-square would not be a finite number";
    const auto alone = [&](const char* argument, py::handle value, const std::string& taken, auto&& set,
                           std::optional<double> uncertainty = std::nullopt) {
        core::MeasureInput probe;
        probe.phase = input.phase;
        probe.psi = 45;
        set(probe);
        if (core::MeasureInputProblem(probe).empty()) return;
        const bool small = uncertainty && std::isfinite(*uncertainty) && *uncertainty > 0;
        Refuse(PyExc_ValueError, argument, value, small ? tooSmall : "is out of range",
               small ? taken + ", not that small" : taken);
    };
    if (input.psi) alone("psi", psi, PsiTaken, [&](core::MeasureInput& m) { m.psi = input.psi; });
    alone("rho", rho, RhoTaken, [&](core::MeasureInput& m) { m.rho = input.rho; });
    for (std::size_t i = 0; i < input.tilts.size(); ++i)
        alone(tiltNames[i].c_str(), (*readings)[i], TiltTaken,
              [&](core::MeasureInput& m) { m.tilts = {input.tilts[i]}; });
    alone("g", g, GTaken, [&](core::MeasureInput& m) { m.g = input.g; });
    alone(
        "sigma", sigma, SigmaTaken,
        [&](core::MeasureInput& m) {
            m.psi.reset();
            m.rho = 1;
            m.sigmaAngle = input.sigmaAngle;
        },
        input.sigmaAngle);
    alone(
        "sigma_ratio", sigmaRatio, SigmaRatioTaken,
        [&](core::MeasureInput& m) { m.sigmaRatio = input.sigmaRatio; }, input.sigmaRatio);
    alone("holder", holder, HolderTaken, [&](core::MeasureInput& m) { m.holderLimits = input.holderLimits; });
    alone("eta", eta, EtaTaken, [&](core::MeasureInput& m) { m.eta = input.eta; });
    // What is left is about the values together: too little measured, or an uncertainty so small
    // beside what it weighs that chi-square overflows.
    if (const std::string problem = core::MeasureInputProblem(input); !problem.empty()) {
        const auto takenWith = [&](auto&& change) {
            core::MeasureInput changed = input;
            change(changed);
            return core::MeasureInputProblem(changed).empty();
        };
        if (takenWith([](core::MeasureInput& m) { m.psi = m.psi.value_or(45); }))
            RefuseTogether(
                PyExc_ValueError, "psi, rho, tilts", {psi, rho, tilts}, "are not enough to rank",
                input.g ? "psi, rho or a tilt reading besides g" : "psi, rho or two tilt readings at least");
        if (takenWith([](core::MeasureInput& m) { m.sigmaRatio = 1; }))
            Refuse(PyExc_ValueError, "sigma_ratio", sigmaRatio, tooSmall,
                   SigmaRatioTaken + ", not that small");
        if (takenWith([](core::MeasureInput& m) { m.sigmaAngle = 1; }))
            Refuse(PyExc_ValueError, "sigma", sigma, tooSmall, SigmaTaken + ", not that small");
        RaiseValueError("match: " + problem);
    }
    core::MeasureResult result;
    {
        py::gil_scoped_release released;
        result = core::RankMeasurement(input);
    }
    PythonBuilder builder;
    return builder.Take(results::MeasureTree(builder, input, result));
}

// A list argument of sweep(): None (every value) or a list of one or more, each item read by `item`.
template <typename Read>
std::vector<int> ListOfEach(py::handle values, const char* argument, const std::string& taken, Read item) {
    std::vector<int> numbers;
    if (values.is_none()) return numbers;
    const std::optional<py::list> items = ListOf(values);
    if (!items) Refuse(PyExc_TypeError, argument, values, NotA(values, "a list"), taken);
    if (items->empty()) Refuse(PyExc_ValueError, argument, values, "is empty", taken);
    for (std::size_t i = 0; i < items->size(); ++i)
        numbers.push_back(item((*items)[i], std::string(argument) + "[" + std::to_string(i) + "]"));
    return numbers;
}

py::object Sweep(const py::object& phases, const py::object& qs, const py::object& p) {
    core::SweepRequest request;
    request.phases =
        ListOfEach(phases, "phases", "None (all eight) or a list of one or more, each " + PhasesTaken(),
                   [](py::handle phase, const std::string& argument) { return PhaseOf(phase, argument); });
    request.qs = ListOfEach(
        qs, "q", "None (all four) or a list of one or more, each " + QSymbolsTaken(),
        [](py::handle q, const std::string& argument) { return QSymbolOf(q, argument, QSymbolsTaken()); });
    // p: None, one int, or (least, largest).
    const std::string pTaken = "None, an int 1..255 or a pair of them (least, largest)";
    const py::object plainP = Plain(p);
    if (IsSequence(plainP)) {
        if (LengthOf(plainP) != 2) Refuse(PyExc_ValueError, "p", p, "is not a pair", pTaken);
        const py::sequence range = py::reinterpret_borrow<py::sequence>(plainP);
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
    // Making the Python objects needs the interpreter's lock: it goes on here, a run at a time in
    // order, while the other cores work out the runs after it, and this thread too (without the
    // lock) whenever the next run is not done. With other cores, each run's tree is recorded by the
    // thread that worked it out, right after (the walk, the stored reals' shortest texts, each
    // value's type: nothing there needs the interpreter), and made into dicts and lists here from
    // the record. On one thread, recording first would only add work: the trees are built here
    // from the runs, as run() builds its one.
    const bool recording = std::min<std::size_t>(base::UsableCores(), inputs.size()) > 1;
    std::vector<core::RunResult> results(recording ? 0 : inputs.size());
    // A record goes on in the buffers of one already made into Python objects, when there is one:
    // the memory is not freed where another thread allocates, and not allocated again.
    std::vector<TreeRecord> trees(recording ? inputs.size() : 0);
    // Each on a line of its own: the workers write `reused`, this thread `taken`, and neither
    // shares a line with what this thread works on.
    struct alignas(64) Count {
        std::atomic<std::size_t> value{0};
    };
    Count taken;   // records made into Python objects
    Count reused;  // of those, the ones whose buffers went to a later record
    const std::string source = "the sweep";
    PythonBuilder builder;
    PythonBuilder::Value runs = PythonBuilder::Array();
    base::ParallelForInOrder(
        inputs.size(), 0,
        [&](std::size_t i) {
            core::RunCarry carry;
            if (!recording) {
                results[i] = core::ComputeRun(inputs[i], carry, core::ArcSegments::Left);
                return;
            }
            // Freed in the thread that made it, as soon as it is recorded.
            const core::RunResult result = core::ComputeRun(inputs[i], carry, core::ArcSegments::Left);
            std::size_t spent = reused.value.load(std::memory_order_relaxed);
            while (spent < taken.value.load(std::memory_order_acquire)) {
                if (reused.value.compare_exchange_weak(spent, spent + 1, std::memory_order_relaxed)) {
                    trees[i].Reuse(trees[spent]);
                    break;
                }
            }
            TreeRecorder recorder(trees[i]);
            recorder.Take(results::RunTree(recorder, source, inputs[i], result, {}));
        },
        [&](std::size_t i) {
            if (!recording) {
                builder.Append(runs, results::RunTree(builder, source, inputs[i], results[i], {}));
                return;
            }
            builder.Append(runs, builder.Take(trees[i]));
            // Told every few records, not at each: the line goes to the workers and back each time.
            if (i % 8 == 7) taken.value.store(i + 1, std::memory_order_release);
        },
        [](const auto& work) {
            const py::gil_scoped_release released;
            work();
        });
    // Freed here, after the sweep, not as each run is taken: freeing while the workers allocate
    // makes the threads contend for the allocator.
    {
        const py::gil_scoped_release released;
        std::vector<core::RunResult>().swap(results);
        std::vector<TreeRecord>().swap(trees);
    }
    return builder.Take(std::move(runs));
}

const std::string PointTaken = "a pair (x, y) of finite numbers, pixels of the image";

core::PixelPoint PointOf(py::handle point, const std::string& argument) {
    const auto [x, y] = RealPairOf(point, argument, PointTaken);
    if (!std::isfinite(x) || !std::isfinite(y))
        Refuse(PyExc_ValueError, argument, point, "holds a coordinate that is not finite", PointTaken);
    return {x, y};
}

// measure_points' result is match's measurement, keyword for keyword and in match's units, so that
// match(phase, **measure_points(...)) ranks what was measured: sigma is psi's uncertainty (degrees),
// sigma_ratio rho's, as a share of rho.
py::dict Measured(const std::array<core::PixelPoint, 3>& points, const std::array<std::string, 3>& names,
                  const std::array<py::object, 3>& given, double pixelError) {
    // Named here rather than left to the core's reason, which cannot tell which argument it was.
    for (std::size_t i = 1; i < 3; ++i)
        if (points[i].x == points[0].x && points[i].y == points[0].y)
            Refuse(PyExc_ValueError, names[i], given[i], "lies on the origin " + Shown(given[0], 40),
                   i == 1 ? "the first spot of the ten-fold row, away from the origin"
                          : "the reflection V, away from the origin");
    // Coordinates each finite can still lie further apart than a double reaches.
    for (std::size_t i = 1; i < 3; ++i)
        if (!std::isfinite(std::hypot(points[i].x - points[0].x, points[i].y - points[0].y)))
            RefuseTogether(PyExc_ValueError, names[0] + ", " + names[1] + ", " + names[2],
                           {given[0], given[1], given[2]}, "lie too far apart",
                           "distances that are finite numbers");
    // Points that measure well without an error can still be too far apart for a step of this size.
    if (core::PointsProblem(points[0], points[1], points[2], 0).empty() &&
        !core::PointsProblem(points[0], points[1], points[2], pixelError).empty())
        Refuse(PyExc_ValueError, "pixel_error", py::float_(pixelError),
               "is too large for these points: the uncertainties would not be finite",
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
    result["sigma"] = m.sigmaPsi;
    result["sigma_ratio"] = m.sigmaRho / m.rho;
    return result;
}

// A list of points rather than one point: a list (any iterable, read whole) that is empty or whose
// first item is itself a pair.
std::optional<py::list> PointListOf(py::handle value) {
    std::optional<py::list> items = ListOf(value);
    if (items && !items->empty() && !IsSequence(Plain((*items)[0]))) return std::nullopt;
    return items;
}

py::object MeasurePoints(const py::object& origin, const py::object& rowSpot, const py::object& v,
                         const py::object& pixelError) {
    const std::string errorTaken = "a number of pixels >= 0";
    const double error = RealOf(pixelError, "pixel_error", errorTaken);
    if (!std::isfinite(error) || error < 0)
        Refuse(PyExc_ValueError, "pixel_error", pixelError, "is out of range", errorTaken);

    const std::array<std::string, 3> names{"origin", "row_spot", "v_spot"};
    const std::array<py::object, 3> given{origin, rowSpot, v};
    std::array<std::optional<py::list>, 3> lists{PointListOf(origin)};
    if (!lists[0]) {
        std::array<core::PixelPoint, 3> points;
        for (std::size_t i = 0; i < 3; ++i) {
            if (i > 0 && PointListOf(given[i]))
                Refuse(PyExc_TypeError, names[i], given[i],
                       "is a sequence of points where origin is one point", PointTaken + ", as origin is");
            points[i] = PointOf(given[i], names[i]);
        }
        return Measured(points, names, given, error);
    }
    const std::size_t count = lists[0]->size();
    for (std::size_t i = 1; i < 3; ++i) {
        lists[i] = PointListOf(given[i]);
        if (!lists[i])
            Refuse(PyExc_TypeError, names[i], given[i], "is one point where origin is a sequence of points",
                   "a sequence of pairs (x, y), as origin is");
        if (const std::size_t n = lists[i]->size(); n != count)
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
            item[i] = (*lists[i])[j];
            points[i] = PointOf(item[i], at[i]);
        }
        results.append(Measured(points, at, item, error));
    }
    return results;
}

const std::string RunsTaken = "a run (a dict of run() or sweep()) or an iterable of them";

bool HasKeys(py::handle dict, std::initializer_list<const char*> keys) {
    return std::all_of(keys.begin(), keys.end(), [&](const char* key) {
        const py::object name = Owned(PyUnicode_FromString(key));
        const int has = PyDict_Contains(dict.ptr(), name.ptr());
        if (has < 0) throw py::error_already_set();
        return has == 1;
    });
}

bool IsRun(py::handle value) {
    return PyDict_Check(value.ptr()) && HasKeys(value, {"source", "input", "vectors"});
}

[[noreturn]] void RefuseRun(const std::string& argument, py::handle value) {
    if (PyDict_Check(value.ptr()) && HasKeys(value, {"measurement", "ranking"}))
        Refuse(PyExc_TypeError, argument, value, "is a measurement's ranking (of match()), not a run",
               RunsTaken);
    if (PyDict_Check(value.ptr()))
        Refuse(PyExc_TypeError, argument, value, "is a dict without a run's 'source', 'input' and 'vectors'",
               RunsTaken);
    Refuse(PyExc_TypeError, argument, value, NotA(value, "a run"), RunsTaken);
}

// The runs given to rows(): one run, or any iterable of them (a list, a tuple, a generator), each
// a dict with a run's keys, so that what is no run is refused by its name before any row is made.
py::list RunsOf(py::handle value) {
    if (IsRun(value)) {
        py::list one;
        one.append(value);
        return one;
    }
    const std::optional<py::list> runs = PyDict_Check(value.ptr()) ? std::nullopt : ListOf(value);
    if (!runs) RefuseRun("runs", value);
    for (std::size_t i = 0; i < runs->size(); ++i)
        if (!IsRun((*runs)[i])) RefuseRun("runs[" + std::to_string(i) + "]", (*runs)[i]);
    return *runs;
}

// The flat rows of a run (a dict as run() gives it, or as json.load makes it of the batch tool's
// JSON) or of a list of runs, for csv or pandas: the CSV's columns (results::RowColumns), one record
// per candidate and one for a vector without any, its missing fields None.
py::list Rows(py::handle given) {
    const py::list runs = RunsOf(given);
    py::list records;
    // RunRows' reader of the dicts and lists; the keys, string literals, made into str once each.
    struct Reader {
        using Node = py::object;
        std::unordered_map<const char*, py::object> keys;

        PyObject* Key(const char* key) {
            py::object& cached = keys[key];
            if (!cached) cached = Owned(PyUnicode_InternFromString(key));
            return cached.ptr();
        }
        Node Field(const Node& object, const char* key) {
            if (!PyDict_Check(object.ptr()))
                throw py::type_error(std::string("rows(): a run holds a ") + Py_TYPE(object.ptr())->tp_name +
                                     " where a dict with '" + key + "' belongs");
            PyObject* value = PyDict_GetItemWithError(object.ptr(), Key(key));
            if (value == nullptr) {
                if (PyErr_Occurred() == nullptr) PyErr_SetObject(PyExc_KeyError, Key(key));
                throw py::error_already_set();
            }
            return py::reinterpret_borrow<py::object>(value);
        }
        static std::size_t Size(const Node& array) {
            if (!PyList_Check(array.ptr()) && !PyTuple_Check(array.ptr()))
                throw py::type_error(std::string("rows(): a run holds a ") + Py_TYPE(array.ptr())->tp_name +
                                     " where a list belongs");
            return LengthOf(array);
        }
        static Node Item(const Node& array, std::size_t index) {
            if (index >= Size(array)) throw py::index_error("rows(): a run holds a list too short");
            return py::reinterpret_borrow<py::sequence>(array)[index];
        }
        static long Whole(const Node& value) { return value.cast<long>(); }
    } reader;
    const auto add = [&](py::handle run) {
        if (!PyDict_Check(run.ptr()))
            throw py::type_error("rows() takes a run (a dict of run()) or a list of them");
        const auto keep = [&](const results::RowValues<Reader>& values) {
            const py::object record = Owned(PyDict_New());
            for (std::size_t i = 0; i < values.size(); ++i) {
                const py::object value = values[i] ? *values[i] : py::none();
                PyObject* key = reader.Key(results::RowColumns[i].name);
                if (PyDict_SetItem(record.ptr(), key, value.ptr()) != 0) throw py::error_already_set();
            }
            if (PyList_Append(records.ptr(), record.ptr()) != 0) throw py::error_already_set();
        };
        results::RunRows(reader, py::reinterpret_borrow<py::object>(run), keep);
    };
    if (PyList_Check(runs.ptr()) || PyTuple_Check(runs.ptr())) {
        for (const py::handle run : runs) add(run);
    } else {
        add(runs);
    }
    return records;
}

// Micrographs: find_spots reads any 2-D buffer of samples (a numpy array, a memoryview, or bytes
// given a shape and a sample type), fit_two_fold the frame of its spots; both build their results
// with the batch tool's tree (results/image_results.hpp), so the two give the same numbers.

const std::string ImageTaken =
    "a 2-D array of uint8, uint16, float32 or float64, or bytes with shape and dtype";
const std::string DtypeTaken = "one of 'uint8', 'uint16', 'float32', 'float64' (numpy's dtypes too)";

// A sample type as numpy names it, from a buffer's format (struct module syntax) and item size.
struct SampleFormat {
    std::optional<core::SampleType> type;  // none: not one core reads
    bool swapped = false;                  // stored in the other byte order than this machine's
    std::string name;                      // "uint16", "big-endian float32", "int32", "format 'x'"
};

SampleFormat SampleFormatOf(const char* format, Py_ssize_t itemsize) {
    std::string_view f = format != nullptr ? format : "B";
    SampleFormat s;
    bool little = std::endian::native == std::endian::little;
    if (!f.empty() && (f[0] == '@' || f[0] == '=' || f[0] == '<' || f[0] == '>' || f[0] == '!')) {
        if (f[0] == '<') little = true;
        if (f[0] == '>' || f[0] == '!') little = false;
        f.remove_prefix(1);
    }
    s.swapped = little != (std::endian::native == std::endian::little);
    const std::string bits = std::to_string(8 * itemsize);
    const std::string order = s.swapped ? (little ? "little-endian " : "big-endian ") : "";
    if (f.size() != 1) {
        s.name = "format '" + std::string(f.substr(0, 8)) + "'";
        return s;
    }
    const char c = f[0];
    if (c == '?') {
        s.name = "bool";
    } else if (std::string_view("bhilqn").find(c) != std::string_view::npos) {
        s.name = order + "int" + bits;
    } else if (std::string_view("BHILQN").find(c) != std::string_view::npos) {
        s.name = order + "uint" + bits;
        if (itemsize == 1) s.type = core::SampleType::UInt8;
        if (itemsize == 2) s.type = core::SampleType::UInt16;
    } else if (std::string_view("efdg").find(c) != std::string_view::npos) {
        s.name = order + "float" + bits;
        if (c == 'f' && itemsize == 4) s.type = core::SampleType::Float32;
        if (c == 'd' && itemsize == 8) s.type = core::SampleType::Float64;
    } else {
        s.name = "format '" + std::string(1, c) + "'";
    }
    if (s.type == core::SampleType::UInt8) s.swapped = false;
    return s;
}

// dtype=: a name as numpy writes it, or numpy's dtype or scalar type (numpy.uint16), native order.
core::SampleType DtypeOf(py::handle value) {
    py::object name = Borrowed(value);
    if (!PyUnicode_Check(value.ptr())) {
        const py::object numpy =
            py::reinterpret_steal<py::object>(PyImport_GetModule(py::str("numpy").ptr()));
        if (!numpy && PyErr_Occurred() != nullptr) throw py::error_already_set();
        const bool numpyType =
            numpy && (py::isinstance(value, numpy.attr("dtype")) ||
                      (PyType_Check(value.ptr()) &&
                       PyObject_IsSubclass(value.ptr(), numpy.attr("generic").ptr()) == 1));
        if (!numpyType) Refuse(PyExc_TypeError, "dtype", value, NotA(value, "a str"), DtypeTaken);
        const py::object dtype = numpy.attr("dtype")(value);
        if (!dtype.attr("isnative").cast<bool>())
            Refuse(PyExc_ValueError, "dtype", value, "is not in this machine's byte order", DtypeTaken);
        name = dtype.attr("name");
    }
    static const std::array<std::pair<const char*, core::SampleType>, 4> Names{
        {{"uint8", core::SampleType::UInt8},
         {"uint16", core::SampleType::UInt16},
         {"float32", core::SampleType::Float32},
         {"float64", core::SampleType::Float64}}};
    for (const auto& [text, type] : Names)
        if (PyUnicode_CompareWithASCIIString(name.ptr(), text) == 0) return type;
    Refuse(PyExc_ValueError, "dtype", value, "is not a sample type read", DtypeTaken);
}

// The buffer an image was given in, held while core reads it.
struct HeldBuffer {
    Py_buffer view{};
    bool held = false;
    HeldBuffer() = default;
    HeldBuffer(const HeldBuffer&) = delete;
    HeldBuffer& operator=(const HeldBuffer&) = delete;
    ~HeldBuffer() {
        if (held) PyBuffer_Release(&view);
    }
};

// An image as a message shows it: its type, shape and samples (a repr of an array is many lines).
std::string ImageShown(py::handle image, const Py_buffer& view, const std::string& samples) {
    std::string shape;
    for (int i = 0; i < view.ndim; ++i)
        shape += (i == 0 ? "" : ", ") + std::to_string(view.shape[i]) + (view.ndim == 1 ? "," : "");
    return "<" + TypeName(image) + " (" + shape + ") " + samples + ">";
}

[[noreturn]] void RefuseImage(PyObject* error, const std::string& shown, const std::string& problem) {
    Raise(error, "image: " + shown + " " + problem + "; expected " + ImageTaken);
}

constexpr core::ValueRange MaxSpotsRange{"max_spots", 1, 1000000};
constexpr core::ValueRange SideRange{"shape", 1, 1 << 28};

py::object FindSpots(const py::object& image, const py::object& shape, const py::object& dtype,
                     const py::object& threshold, const py::object& saturation, const py::object& maxSpots) {
    core::SpotOptions options;
    const std::string thresholdTaken = "a number of standard deviations above 0";
    options.threshold = RealOf(threshold, "threshold", thresholdTaken);
    if (!std::isfinite(options.threshold) || options.threshold <= 0)
        Refuse(PyExc_ValueError, "threshold", threshold, "is out of range", thresholdTaken);
    const std::string saturationTaken = "None (the largest sample, when three reach it) or counts above 0";
    if (!saturation.is_none()) {
        options.saturation = RealOf(saturation, "saturation", saturationTaken);
        if (!(options.saturation > 0 && options.saturation <= std::numeric_limits<float>::max()))
            Refuse(PyExc_ValueError, "saturation", saturation, "is out of range", saturationTaken);
    }
    options.maxSpots = WholeOf(maxSpots, "max_spots", MaxSpotsRange, "an int 1..1000000");

    const std::string shapeTaken = "None, or a pair (height, width) of ints >= 1 with dtype";
    std::optional<std::array<int, 2>> given;
    if (!shape.is_none()) {
        const py::object plain = Plain(shape);
        if (!IsSequence(plain)) Refuse(PyExc_TypeError, "shape", shape, NotA(shape, "a pair"), shapeTaken);
        if (LengthOf(plain) != 2) Refuse(PyExc_ValueError, "shape", shape, "is not a pair", shapeTaken);
        const py::sequence sides = py::reinterpret_borrow<py::sequence>(plain);
        given = {WholeOf(sides[0], "shape[0]", SideRange, shapeTaken),
                 WholeOf(sides[1], "shape[1]", SideRange, shapeTaken)};
        if (dtype.is_none()) Refuse(PyExc_ValueError, "dtype", dtype, "is not given with shape", DtypeTaken);
    } else if (!dtype.is_none()) {
        Refuse(PyExc_ValueError, "shape", shape, "is not given with dtype",
               "a pair (height, width) with dtype, for a buffer of bytes");
    }
    // Only with shape: the type of the bytes.
    const core::SampleType named = dtype.is_none() ? core::SampleType::UInt8 : DtypeOf(dtype);

    if (PyObject_CheckBuffer(image.ptr()) == 0)
        Refuse(PyExc_TypeError, "image", image, NotA(image, "a buffer"), ImageTaken);
    HeldBuffer held;
    if (PyObject_GetBuffer(image.ptr(), &held.view, PyBUF_RECORDS_RO) != 0) throw py::error_already_set();
    held.held = true;
    const Py_buffer& view = held.view;

    core::SampleType type = core::SampleType::UInt8;
    bool swapped = false;
    int height = 0, width = 0;
    std::ptrdiff_t rowStride = 0, sampleStride = 0;
    std::string shown;
    if (given) {
        // Bytes (or any contiguous buffer) read as rows of `dtype` in this machine's byte order.
        type = named;
        const std::string typeName = type == core::SampleType::UInt8     ? "uint8"
                                     : type == core::SampleType::UInt16  ? "uint16"
                                     : type == core::SampleType::Float32 ? "float32"
                                                                         : "float64";
        shown = ImageShown(image, view, std::to_string(view.len) + " bytes");
        height = (*given)[0];
        width = (*given)[1];
        if (PyBuffer_IsContiguous(&view, 'C') == 0)
            RefuseImage(PyExc_ValueError, shown, "is not contiguous, which shape and dtype need");
        const long long wanted =
            static_cast<long long>(height) * width * static_cast<long long>(core::SampleBytes(type));
        if (static_cast<long long>(view.len) != wanted)
            RefuseImage(PyExc_ValueError, shown,
                        "is not " + std::to_string(wanted) + " bytes, " + std::to_string(height) + " x " +
                            std::to_string(width) + " " + typeName + " samples");
        sampleStride = static_cast<std::ptrdiff_t>(core::SampleBytes(type));
        rowStride = sampleStride * width;
    } else {
        const SampleFormat format = SampleFormatOf(view.format, view.itemsize);
        shown = ImageShown(image, view, format.name);
        if (!format.type) RefuseImage(PyExc_TypeError, shown, "holds samples of another type");
        if (view.ndim != 2)
            RefuseImage(PyExc_ValueError, shown,
                        "has " + std::to_string(view.ndim) + (view.ndim == 1 ? " dimension" : " dimensions"));
        type = *format.type;
        swapped = format.swapped;
        if (view.shape[0] > (1 << 28) || view.shape[1] > (1 << 28))
            RefuseImage(PyExc_ValueError, shown, "is larger than 256 Mi pixels");
        height = static_cast<int>(view.shape[0]);
        width = static_cast<int>(view.shape[1]);
        sampleStride = view.strides != nullptr ? view.strides[1] : view.itemsize;
        rowStride = view.strides != nullptr ? view.strides[0] : view.itemsize * view.shape[1];
    }
    if (height < 16 || width < 16)
        RefuseImage(
            PyExc_ValueError, shown,
            "has " + std::to_string(height) + " x " + std::to_string(width) + " pixels, fewer than 16 x 16");
    if (static_cast<long long>(width) * height > (1LL << 28))
        RefuseImage(PyExc_ValueError, shown, "is larger than 256 Mi pixels");

    core::SpotsResult found;
    {
        // The samples are read without the interpreter's lock; the buffer is held meanwhile.
        py::gil_scoped_release released;
        const std::size_t size = core::SampleBytes(type);
        core::ImageView image_view{view.buf, width, height, rowStride, type};
        std::vector<unsigned char> copy;
        if (swapped || sampleStride != static_cast<std::ptrdiff_t>(size) ||
            rowStride < static_cast<std::ptrdiff_t>(size) * width) {
            // Rows in another order, samples apart or bytes swapped: copied into rows core reads.
            copy.resize(size * static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
            const auto* base = static_cast<const unsigned char*>(view.buf);
            unsigned char* out = copy.data();
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x, out += size) {
                    const unsigned char* in = base + y * rowStride + x * sampleStride;
                    if (swapped)
                        std::reverse_copy(in, in + size, out);
                    else
                        std::memcpy(out, in, size);
                }
            image_view = {copy.data(), width, height, 0, type};
        }
        found = core::FindSpots(image_view, options);
    }
    if (!found.refusal.empty()) {
        const std::string_view prefix = "the image ";
        const std::string_view reason = found.refusal;
        RefuseImage(PyExc_ValueError, shown,
                    reason.substr(0, prefix.size()) == prefix ? std::string(reason.substr(prefix.size()))
                                                              : "is refused: " + found.refusal);
    }
    PythonBuilder builder;
    return builder.Take(results::SpotsTree(builder, found));
}

const std::string SpotsTaken =
    "a list of spots (find_spots(...)['spots']), each a dict with 'x' and 'y' or a pair";
const std::string SpotTaken = "a dict with 'x' and 'y' (and 'sigma', 'intensity'), or a pair (x, y)";
const std::string BeamTaken = "None, a pair (x, y) or a dict with 'x' and 'y' (find_spots' beam)";

// A field of a dict, or nothing when it has none.
py::object FieldOf(py::handle dict, const char* key) {
    PyObject* value = PyDict_GetItemString(dict.ptr(), key);
    return value == nullptr ? py::object() : Borrowed(value);
}

core::PixelPoint PlaceOf(py::handle value, const std::string& argument, const std::string& taken) {
    const py::object plain = Plain(value);
    double x = 0, y = 0;
    if (PyDict_Check(plain.ptr())) {
        const py::object fx = FieldOf(plain, "x"), fy = FieldOf(plain, "y");
        if (!fx || !fy) Refuse(PyExc_ValueError, argument, value, "has no 'x' and 'y'", taken);
        x = RealOf(fx, argument + "['x']", "a finite number of pixels");
        y = RealOf(fy, argument + "['y']", "a finite number of pixels");
    } else if (IsSequence(plain)) {
        std::tie(x, y) = RealPairOf(value, argument, taken);
    } else {
        Refuse(PyExc_TypeError, argument, value, NotA(value, "a dict or a pair"), taken);
    }
    if (!std::isfinite(x) || !std::isfinite(y))
        Refuse(PyExc_ValueError, argument, value, "holds a coordinate that is not finite", taken);
    return {x, y};
}

py::object FitTwoFold(const py::object& spots, const py::object& beam, const py::object& minSpacing,
                      const py::object& maxSpacing) {
    const std::optional<py::list> items = ListOf(spots);
    if (!items) {
        if (PyDict_Check(spots.ptr()) && FieldOf(spots, "spots"))
            Refuse(PyExc_TypeError, "spots", spots, "is find_spots' result, not its spots", SpotsTaken);
        Refuse(PyExc_TypeError, "spots", spots, NotA(spots, "a list"), SpotsTaken);
    }
    std::vector<core::FoundSpot> given;
    given.reserve(items->size());
    for (std::size_t i = 0; i < items->size(); ++i) {
        const py::object item = (*items)[i];
        const std::string argument = "spots[" + std::to_string(i) + "]";
        const core::PixelPoint at = PlaceOf(item, argument, SpotTaken);
        core::FoundSpot spot;
        spot.x = at.x;
        spot.y = at.y;
        spot.intensity = 1;  // a pair: every spot weighs alike
        if (const py::object plain = Plain(item); PyDict_Check(plain.ptr())) {
            if (const py::object sigma = FieldOf(plain, "sigma")) {
                const std::string taken = "a number of pixels above 0";
                spot.sigma = RealOf(sigma, argument + "['sigma']", taken);
                if (!std::isfinite(spot.sigma) || spot.sigma <= 0)
                    Refuse(PyExc_ValueError, argument + "['sigma']", sigma, "is out of range", taken);
            }
            if (const py::object intensity = FieldOf(plain, "intensity")) {
                const std::string taken = "a finite number";
                spot.intensity = RealOf(intensity, argument + "['intensity']", taken);
                if (!std::isfinite(spot.intensity))
                    Refuse(PyExc_ValueError, argument + "['intensity']", intensity, "is out of range", taken);
            }
        }
        given.push_back(spot);
    }
    std::optional<core::PixelPoint> start;
    if (!beam.is_none()) start = PlaceOf(beam, "beam", BeamTaken);
    core::FrameOptions options;
    const std::string spacingTaken = "a number of pixels above 0";
    options.minSpacing = RealOf(minSpacing, "min_spacing", spacingTaken);
    if (!std::isfinite(options.minSpacing) || options.minSpacing <= 0)
        Refuse(PyExc_ValueError, "min_spacing", minSpacing, "is out of range", spacingTaken);
    options.maxSpacing = RealOf(maxSpacing, "max_spacing", spacingTaken + ", above min_spacing");
    if (!std::isfinite(options.maxSpacing) || options.maxSpacing <= options.minSpacing)
        Refuse(PyExc_ValueError, "max_spacing", maxSpacing, "is out of range",
               spacingTaken + ", above min_spacing");

    core::TwoFoldFrame frame;
    core::PhaseCheck check;
    {
        py::gil_scoped_release released;
        frame = core::FitTwoFoldFrame(given, start, options);
        if (frame.refusal.empty()) check = core::CheckPhase(frame);
    }
    if (!frame.refusal.empty()) RaiseValueError("spots: " + frame.refusal);
    PythonBuilder builder;
    return builder.Take(results::FrameTree(builder, frame, check));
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

const std::string ZoneAxisTaken = "six whole numbers (h1, h2, h3, h4, h5, h6)";

// The simulated pattern of a zone axis, as the batch tool's --simulate gives it.
py::object Simulate(const py::object& phase, const py::object& zoneAxis, const py::object& gmax,
                    const py::object& kv, const py::object& shapeWidth, const py::object& oddLayersAbsent,
                    const py::object& cT2) {
    const int phaseNumber = PhaseOf(phase, "phase");
    const py::object plain = Plain(zoneAxis);
    if (!IsSequence(plain))
        Refuse(PyExc_TypeError, "zone_axis", zoneAxis, NotA(zoneAxis, "a sequence"), ZoneAxisTaken);
    if (LengthOf(plain) != 6)
        Refuse(PyExc_ValueError, "zone_axis", zoneAxis, "is not six indices", ZoneAxisTaken);
    const py::sequence indices = py::reinterpret_borrow<py::sequence>(plain);
    std::array<int, 6> axis{};
    static const core::ValueRange IndexRange{"an index", -10000, 10000};
    for (std::size_t i = 0; i < axis.size(); ++i)
        axis[i] = WholeOf(indices[i], "zone_axis[" + std::to_string(i) + "]", IndexRange, ZoneAxisTaken);
    core::SimulationSettings settings;
    settings.maxG = RealOf(gmax, "gmax", "a length in 1/A above 0");
    settings.kiloVolts = RealOf(kv, "kv", "an energy in kV, 0 for a flat sphere");
    settings.shapeWidth = RealOf(shapeWidth, "shape_width", "a width in 1/A above 0");
    if (!PyBool_Check(oddLayersAbsent.ptr()))
        Refuse(PyExc_TypeError, "odd_layers_absent", oddLayersAbsent, NotA(oddLayersAbsent, "a bool"),
               "True or False");
    settings.oddLayersAbsent = oddLayersAbsent.ptr() == Py_True;
    settings.cT2 = RealOf(cT2, "c_t2", "a length in A");
    if (const std::string problem = core::SimulationProblem(phaseNumber, axis, settings); !problem.empty())
        RaiseValueError(problem);
    core::SimulatedPattern pattern;
    {
        const py::gil_scoped_release released;
        pattern = core::SimulatePattern(phaseNumber, axis, settings);
    }
    PythonBuilder builder;
    return builder.Take(results::SimulationTree(builder, pattern, settings));
}

// The public names of the package, pelorantis/__init__.py's `from ._pelorantis import *`.
constexpr std::array<const char*, 11> PublicNames{
    "StopError",      "find_spots",      "fit_two_fold", "format_fixed", "match", "simulate",
    "measure_points", "program_version", "rows",         "run",          "sweep"};

}  // namespace

PYBIND11_MODULE(_pelorantis, module) {
    // Each docstring opens with its own signature ("name(...)\n--\n\n"), which Python shows once,
    // in help() and inspect.signature(), instead of pybind11's typed one beside it. Each function
    // takes its values as Python passes them (Bind) and checks every one itself.
    py::options options;
    options.disable_function_signatures();
    module.doc() =
        "Zone axes of decagonal quasicrystals: the computation of a run, as plain Python objects.\n\n"
        "pelorantis.run(phase, vectors) computes one run without a screen and without files and returns\n"
        "a dict with the same fields as one run of `pelorantis-batch --json` (see docs/results.md).\n"
        "Angles are in degrees unless a name says radians; `plot` is the page's plot space (the ten-fold\n"
        "axis at the origin, one unit a screen pixel, y upwards), `screen` a pixel of the 640x480 screen.\n"
        "A phase is written 'T2'..'T16', a Q 't', '1', '1/t' or '1/tt', a P is an int 1..255; any other\n"
        "value raises TypeError (wrong type) or ValueError (wrong value) naming the argument and the value.\n"
        "numpy's scalars and 0-d arrays count as the Python value they hold; a bool is never a number.\n\n"
        "__version__ is the version of the scripting interface (the module, the batch tool's options\n"
        "and outputs), program_version the program's own, which its report and screens print.";
    module.attr("__version__") = app::InterfaceVersion;
    module.attr("program_version") = app::Version;
    TranslateStops(module);
    // The error stop itself, for the tests of its translation.
    module.def(
        "_error_stop",
        [](int code, const std::string& what, const std::string& file, const std::string& reason) {
            base::RuntimeErrorStop(code, what, file, reason);
        },
        py::arg("code"), py::arg("what"), py::arg("file"), py::arg("reason"));
    module.def(
        "run",
        [](const py::args& args, const py::kwargs& kwargs) {
            const std::vector<py::object> a = Bind(
                "run", args, kwargs, {{"phase", {}}, {"vectors", {}}, {"q_number", py::bool_(false), true}});
            return Run(a[0], a[1], a[2]);
        },
        "run(phase, vectors, *, q_number=False)\n--\n\n"
        "One run, as a dict.\n\n"
        "phase: 'T2', 'T4', ..., 'T16', as the program writes it (not 't4', 4 or b'T4').\n"
        "vectors: a list (any iterable) of one to nine pairs (q, p). q is a Q symbol, 't', '1', '1/t'\n"
        "or '1/tt'; with q_number=True every q is instead an int 1..4, meaning t, 1, 1/t, 1/tt in that\n"
        "order. p is an int 1..255 (any integer type; not a bool, a float or a str).\n"
        "c/a is the phase's standard value. A value of the wrong type raises TypeError, one\n"
        "out of its range ValueError; the message names the argument, the value and what is taken.\n\n"
        "The result: {'source', 'input': {'phase', 'phaseNumber', 'axialRatio', 'vectors'},\n"
        "'vectors': [{'vector', 'q', 'qNumber', 'p', 'qFactor', 'alpha' (radians), 'alphaDegrees',\n"
        "'traceTable': [{'row', 'angleToAxis', 'angleBetweenVectors', 'tiltFromG'}] (degrees),\n"
        "'spots': [{'number', 'kind', 'plot': {'x', 'y'} (the plot space: the ten-fold axis at the\n"
        "origin, one unit a screen pixel, y upwards), 'screen': {'x', 'y'} (a pixel of the 640x480\n"
        "screen), 'candidates': [{'slot', 'referenceRow', 'traceRow', 'indices', 'theta' and\n"
        "'delta' (degrees), 'x', 'y', 'z' (a direction), 'accepted', 'tiltFromG' (degrees)}],\n"
        "'angleToAxis', 'azimuth' (degrees)}], 'qReport'}], 'files': [], 'paths': [],\n"
        "'version' (the scripting interface's, '2.0.0')}.\n"
        "Each call stands alone: nothing carries over from the call before. The computation\n"
        "releases the GIL, so runs on several Python threads go in parallel.");
    module.def(
        "match",
        [](const py::args& args, const py::kwargs& kwargs) {
            const std::vector<py::object> a = Bind("match", args, kwargs,
                                                   {{"phase", {}},
                                                    {"psi", py::none()},
                                                    {"rho", py::none()},
                                                    {"tilts", py::tuple()},
                                                    {"sigma", py::float_(0.5)},
                                                    {"sigma_ratio", py::float_(0.02)},
                                                    {"holder", py::make_tuple(35, 30)},
                                                    {"eta", py::none()},
                                                    {"max_p", py::none()},
                                                    {"g", py::none()}});
            return Match(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8], a[9]);
        },
        "match(phase, psi=None, rho=None, tilts=(), sigma=0.5, sigma_ratio=0.02, holder=(35, 30),\n"
        "      eta=None, max_p=None, g=None)\n--\n\n"
        "Ranks every (Q, P) of the phase ('T2'..'T16') against a reflection V measured on the\n"
        "two-fold (G) pattern, as a dict. match(phase, **measure_points(...)) ranks V as read off an\n"
        "image.\n\n"
        "psi: V's angle to the in-plane row, degrees 0..90. rho: V's length over the layer-line\n"
        "spacing, a ratio > 0. tilts: a list of up to five holder readings (tx, ty) in degrees\n"
        "-90..90 of zone axes reached with V kept excited, in the order reached (the first may be\n"
        "G, unless g is given). g: the holder's reading (tx, ty) at the G pattern; the tilts are then\n"
        "zone axes reached from it and the plan starts from it. sigma: the uncertainty of psi and of\n"
        "the tilts, degrees > 0. sigma_ratio: that of rho, a share of it > 0. holder: the holder's\n"
        "limits (x, y), degrees 0..90. eta: the angle in degrees of the ten-fold row on the screen\n"
        "from the holder's x axis (a plan from G alone). max_p: the largest P tried, an int 1..255\n"
        "(default 4 times the phase number). Numbers are ints or floats (numpy's too), never bools.\n\n"
        "The result has the fields of `pelorantis-batch --measure ... --json`: {'measurement',\n"
        "'ranking', 'plan'}; each ranked set has 'q', 'p', 'alphaDegrees' (the psi it predicts,\n"
        "degrees) and 'rho' (the rho it predicts). A value of the wrong type raises TypeError, one out\n"
        "of its range or a measurement that cannot be ranked ValueError, naming the argument\n"
        "(docs/measure.md).");
    module.def(
        "sweep",
        [](const py::args& args, const py::kwargs& kwargs) {
            const std::vector<py::object> a =
                Bind("sweep", args, kwargs, {{"phases", py::none()}, {"q", py::none()}, {"p", py::none()}});
            return Sweep(a[0], a[1], a[2]);
        },
        "sweep(phases=None, q=None, p=None)\n--\n\n"
        "Every single-vector run of the phases (a list of 'T2'..'T16'; None: all eight), the Q\n"
        "symbols (a list of 't', '1', '1/t', '1/tt'; None: all four) and P (an int 1..255, a pair\n"
        "(least, largest), or None: 1 to 4 times each phase's number), as a list of dicts, each as\n"
        "run(phase, [(q, p)]) gives it but with the source 'the sweep': phase by phase, then Q,\n"
        "then P. An empty list is refused (None means every value). The runs go on all cores with\n"
        "the GIL released.");
    module.def(
        "measure_points",
        [](const py::args& args, const py::kwargs& kwargs) {
            const std::vector<py::object> a =
                Bind("measure_points", args, kwargs,
                     {{"origin", {}}, {"row_spot", {}}, {"v_spot", {}}, {"pixel_error", py::float_(1.0)}});
            return MeasurePoints(a[0], a[1], a[2], a[3]);
        },
        "measure_points(origin, row_spot, v_spot, pixel_error=1.0)\n--\n\n"
        "psi and rho of a reflection V from three points of a two-fold (G) pattern's image, with their\n"
        "uncertainties, as the keywords of match(): match(phase, **measure_points(...)).\n\n"
        "origin: the transmitted beam; row_spot: the first spot of the ten-fold row (its direction\n"
        "and the layer-line spacing); v_spot: the reflection V. Each a pair (x, y) of numbers,\n"
        "pixels of the image (y may point either way). Or each a sequence of N such pairs (a list,\n"
        "a numpy array of shape (N, 2)), N the same for all three: then a list of N dicts.\n"
        "pixel_error: the error of each coordinate of each point, pixels >= 0.\n\n"
        "The result: {'psi': V's angle to the in-plane row (perpendicular to the ten-fold row),\n"
        "degrees 0..90; 'rho': |V| over the layer-line spacing, a ratio; 'sigma' (degrees, psi's)\n"
        "and 'sigma_ratio' (rho's, a share of rho): how far an error of pixel_error in each\n"
        "coordinate moves them, added in quadrature}. A point that is no pair of finite numbers, a\n"
        "row spot or V on the origin, or sequences of different lengths raise TypeError or\n"
        "ValueError naming the argument.");
    module.def(
        "find_spots",
        [](const py::args& args, const py::kwargs& kwargs) {
            const std::vector<py::object> a = Bind("find_spots", args, kwargs,
                                                   {{"image", {}},
                                                    {"shape", py::none(), true},
                                                    {"dtype", py::none(), true},
                                                    {"threshold", py::float_(5.0), true},
                                                    {"saturation", py::none(), true},
                                                    {"max_spots", py::int_(3000), true}});
            return FindSpots(a[0], a[1], a[2], a[3], a[4], a[5]);
        },
        "find_spots(image, *, shape=None, dtype=None, threshold=5.0, saturation=None, max_spots=3000)\n--\n\n"
        "The spots of a diffraction pattern's image, found without clicks, as a dict with the fields of\n"
        "`pelorantis-batch --image ... --json` (docs/results.md).\n\n"
        "image: a 2-D buffer of uint8, uint16, float32 or float64 samples, rows first (a numpy array,\n"
        "strided or not, a memoryview); or bytes (any contiguous buffer) with shape=(height, width) and\n"
        "dtype ('uint8', 'uint16', 'float32', 'float64' or numpy's) in this machine's byte order.\n"
        "Pixel (row j, column i) has its centre at x = i, y = j. threshold: a spot's smoothed peak over\n"
        "the noise, in standard deviations. saturation: samples at or above it are saturated (None: the\n"
        "largest sample, when at least three reach it). max_spots: the brightest kept, an int.\n\n"
        "The result: {'spots': [{'x', 'y', 'sigma' (the position's uncertainty), 'width' (the spot's\n"
        "Gaussian sigma), 'peak', 'intensity' (integrated), 'background', 'snr', 'saturated'}]\n"
        "(brightest first; pixels and counts), 'beam': {'x', 'y', 'saturated', 'radius', 'peak',\n"
        "'exclusion'} or None, 'noise', 'gain'}. Samples that are not numbers count as the lowest.\n"
        "The search releases the GIL. A value of the wrong type raises TypeError, an image that cannot\n"
        "be read (another dimension count, smaller than 16 x 16) ValueError, naming the argument.");
    module.def(
        "fit_two_fold",
        [](const py::args& args, const py::kwargs& kwargs) {
            const std::vector<py::object> a = Bind("fit_two_fold", args, kwargs,
                                                   {{"spots", {}},
                                                    {"beam", py::none()},
                                                    {"min_spacing", py::float_(6.0), true},
                                                    {"max_spacing", py::float_(400.0), true}});
            return FitTwoFold(a[0], a[1], a[2], a[3]);
        },
        "fit_two_fold(spots, beam=None, *, min_spacing=6.0, max_spacing=400.0)\n--\n\n"
        "The frame of a two-fold (G) pattern fitted to its spots, as a dict: the origin (the centre of\n"
        "the Friedel pairs), the ten-fold axis's direction, the layer-line spacing, and each spot's layer,\n"
        "in-plane coordinate, psi and rho, with the keywords of match() for it:\n"
        "match(phase, **frame['spots'][i]['match']) ranks spot i.\n\n"
        "spots: find_spots(...)['spots'], or any list of dicts with 'x' and 'y' (pixels; 'sigma' and\n"
        "'intensity' used when there) or of pairs (x, y). beam: the transmitted beam, a start for the\n"
        "origin: None, a pair (x, y) or a dict with 'x' and 'y' (find_spots(...)['beam']).\n"
        "min_spacing, max_spacing: the layer-line spacings looked for, pixels.\n\n"
        "The result: {'origin': [x, y], 'originSigma', 'tenFoldAxis' (degrees from +x towards +y,\n"
        "0..180), 'axisSigma', 'layerSpacing', 'spacingSigma', 'rowSpot': [x, y], 'residual',\n"
        "'mirrorScore', 'layers', 'columns': [{'inPlane', 'sigma', 'spots', 'intensity'}], 'spots':\n"
        "[{'layer', 'inPlane', 'inPlaneSigma', 'column', 'residual', 'fitted': [x, y], 'psi',\n"
        "'rho', 'sigmaPsi', 'sigmaRho', 'match': {'psi', 'rho', 'sigma', 'sigma_ratio'}}] (one per spot\n"
        "given, in order; None where a spot is off the frame), 'phaseCheck': {'bestPhase',\n"
        "'bestPhaseNumber', 'axialRatio', 'axialRatioSigma', 'phases': [{'phase', 'phaseNumber',\n"
        "'logLikelihood', 'weight', 'matched'}]} or None}. Spots without a frame (too few, no periodic\n"
        "direction: a ten-fold pattern or noise) raise ValueError with the reason. The fit releases the "
        "GIL.");
    module.def(
        "simulate",
        [](const py::args& args, const py::kwargs& kwargs) {
            const std::vector<py::object> a = Bind("simulate", args, kwargs,
                                                   {{"phase", {}},
                                                    {"zone_axis", {}},
                                                    {"gmax", py::float_(1.25)},
                                                    {"kv", py::float_(200.0)},
                                                    {"shape_width", py::float_(0.01), true},
                                                    {"odd_layers_absent", py::bool_(false), true},
                                                    {"c_t2", py::float_(4.1), true}});
            return Simulate(a[0], a[1], a[2], a[3], a[4], a[5], a[6]);
        },
        "simulate(phase, zone_axis, gmax=1.25, kv=200.0, *, shape_width=0.01, odd_layers_absent=False,\n"
        "         c_t2=4.1)\n--\n\n"
        "The simulated electron diffraction pattern of a zone axis (six indices) of a phase, as\n"
        "pelorantis-batch --simulate gives it: {'phase', 'zoneAxis', 'frame': {'beam', 'x', 'y'} (unit\n"
        "vectors, x along the ten-fold axis's projection), 'settings', 'wavelength', 'a', 'c',\n"
        "'reflections': [{'indices', 'x', 'y' (1/A on the pattern's plane), 'excitationError' (1/A),\n"
        "'intensity' (a share of the transmitted beam's)}] strongest first, 'version'}. gmax: the largest\n"
        "|g|, 1/A; kv: the electrons' energy, 0 for a flat sphere; shape_width: |s| at which a\n"
        "reflection's intensity halves; odd_layers_absent: 00l with l odd absent (a 10_5 screw axis);\n"
        "c_t2: c of T2 in A. A generic model for orientation and symmetry, not an alloy's structure.\n"
        "A value out of range raises ValueError, one of the wrong type TypeError.");
    module.def(
        "rows",
        [](const py::args& args, const py::kwargs& kwargs) {
            return Rows(Bind("rows", args, kwargs, {{"runs", {}}})[0]);
        },
        "rows(runs)\n--\n\n"
        "The flat rows of a run (the dict run() gives) or of a list of runs, as a list of dicts\n"
        "ready for csv.DictWriter or pandas.DataFrame, with the columns and values of\n"
        "`pelorantis-batch --csv`: one record per candidate, and one for a vector without any\n"
        "(its spot, trace row and candidate fields None). source, phase, vector, q, p, spot, kind,\n"
        "plotX, plotY, screenX, screenY, slot, referenceRow, traceRow, h1..h6, theta, delta (degrees),\n"
        "x, y, z, accepted, tiltFromG (degrees), phaseNumber, axialRatio, qNumber, qFactor, qReport,\n"
        "alpha (radians), alphaDegrees, spotAngleToAxis, azimuth, traceAngleToAxis (degrees),\n"
        "version.");
    module.def(
        "format_fixed",
        [](const py::args& args, const py::kwargs& kwargs) {
            const std::vector<py::object> a =
                Bind("format_fixed", args, kwargs, {{"value", {}}, {"width", {}}, {"decimals", {}}});
            return FormatFixed(a[0], a[1], a[2]);
        },
        "format_fixed(value, width, decimals)\n--\n\n"
        "A number as the report writes it, a str: rounded half away from zero to `decimals` places,\n"
        "right-aligned in `width` characters, never cut. The report's delta is\n"
        "format_fixed(delta, 6, 3). A value that is no number (a bool, a complex, a str) or widths and\n"
        "decimals that are no ints raise TypeError; a value that is not finite, a width outside\n"
        "0..255 or decimals outside 0..18 ValueError.");
    module.attr("__all__") =
        py::list(py::cast(std::vector<std::string>(PublicNames.begin(), PublicNames.end())));
    // The functions belong to the package, as help() and tracebacks name them.
    for (const char* name : PublicNames)
        if (py::isinstance<py::function>(module.attr(name)))
            module.attr(name).attr("__module__") = "pelorantis";
}
