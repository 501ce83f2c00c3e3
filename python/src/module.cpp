// _zoracat: the extension module of the zoracat Python package.
//
// A thin binding of the handle interface and the sensor registry of the
// shared libzoracat: names, records and arrays are exactly what those calls
// give, turned into Python values; every failure becomes the exception of
// its status, with the interface's message, path and line.  Every call that
// reads files or looks something up runs without the GIL, so Python threads
// share one root as C threads do.  The Python classes (Product, Sensor,
// Bands, the exceptions) come from zoracat._types.
//
// Objects that Python can make without their __init__ (Root.__new__(Root),
// _Bands.__new__(_Bands)) reach the methods as null pointers: each method
// refuses them with a clear error instead of using them.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <structmember.h>

#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "zoracat.h"
#ifdef ZORACAT_PYTHON_UDUNITS
#include "units.h" // the tool's UDUNITS-2 units test (tools/zoracat)
#endif

namespace py = pybind11;

namespace {

// ---- Python values of C texts -------------------------------------------

// Texts of the data files are UTF-8; a byte that is not is kept as a
// surrogate escape (as the os module does), so no text is lost or refused.
PyObject *newText(const char *text) {
    if (text == nullptr)
        Py_RETURN_NONE;
    return PyUnicode_DecodeUTF8(text, static_cast<Py_ssize_t>(std::strlen(text)), "surrogateescape");
}

py::object text(const char *text) { return py::reinterpret_steal<py::object>(newText(text)); }

// Paths as the file system gives them, decoded as os.fsdecode does.
py::object pathText(const char *path) {
    return py::reinterpret_steal<py::object>(PyUnicode_DecodeFSDefault(path));
}

// ---- exceptions -----------------------------------------------------------

// The classes of zoracat._types (and NumPy's bool), held for the life of the
// interpreter, with where a Bands instance holds its band set.
struct PythonClasses {
    py::object product, sensor, bands, error, notFound, fileError, formatError, argumentError, closedError;
    py::object numpyBool;
    Py_ssize_t bandsSlot;
};
PythonClasses *boundClasses = nullptr;

const PythonClasses &python() {
    if (boundClasses == nullptr)
        throw std::runtime_error("zoracat._zoracat is used through the zoracat package (import zoracat)");
    return *boundClasses;
}

PyObject *newNone() {
    Py_INCREF(Py_None);
    return Py_None;
}

// callable(arguments...), each argument a new reference (NULL after a
// failure, which is then raised).  Only raw references are held across the
// call: callable runs Python code (a class's __init__), where a daemon thread
// may be ended at interpreter exit, and the unwinding that ends it must find
// no object of ours to release without the GIL (see withoutGil).
PyObject *callWithNewReferences(PyObject *callable, std::initializer_list<PyObject *> arguments) {
    PyObject *tuple = PyTuple_New(static_cast<Py_ssize_t>(arguments.size()));
    bool complete = tuple != nullptr;
    Py_ssize_t index = 0;
    for (PyObject *argument : arguments) {
        complete = complete && argument != nullptr;
        if (tuple != nullptr)
            PyTuple_SET_ITEM(tuple, index++, argument);
        else
            Py_XDECREF(argument);
    }
    PyObject *result = complete ? PyObject_Call(callable, tuple, nullptr) : nullptr;
    Py_XDECREF(tuple);
    if (result == nullptr)
        throw py::error_already_set();
    return result;
}

// NotFound with the closest names: the message says them as the tool's
// "closest:" does, and the exception holds them (its closest attribute).
[[noreturn]] void raiseNotFound(std::string message, const std::vector<std::string> &closest, const char *path = "",
                                int32_t line = 0) {
    for (size_t index = 0; index < closest.size(); ++index)
        message += (index == 0 ? "; closest: " : ", ") + closest[index];
    PyObject *names = PyTuple_New(static_cast<Py_ssize_t>(closest.size()));
    for (size_t index = 0; names != nullptr && index < closest.size(); ++index) {
        PyObject *name = newText(closest[index].c_str());
        if (name == nullptr) {
            Py_CLEAR(names);
            break;
        }
        PyTuple_SET_ITEM(names, static_cast<Py_ssize_t>(index), name);
    }
    PyObject *text = PyUnicode_DecodeUTF8(message.data(), static_cast<Py_ssize_t>(message.size()), "backslashreplace");
    PyObject *exception = callWithNewReferences(python().notFound.ptr(),
                                                {text, *path ? PyUnicode_DecodeFSDefault(path) : newNone(),
                                                 line > 0 ? PyLong_FromLong(line) : newNone(), names});
    PyErr_SetObject(python().notFound.ptr(), exception);
    Py_DECREF(exception);
    throw py::error_already_set();
}

[[noreturn]] void raise(const py::object &type, const std::string &message, const char *path = "",
                        int32_t line = 0) {
    PyObject *text = PyUnicode_DecodeUTF8(message.data(), static_cast<Py_ssize_t>(message.size()), "backslashreplace");
    PyObject *exception = callWithNewReferences(type.ptr(), {text, *path ? PyUnicode_DecodeFSDefault(path) : newNone(),
                                                             line > 0 ? PyLong_FromLong(line) : newNone()});
    PyErr_SetObject(type.ptr(), exception);
    Py_DECREF(exception);
    throw py::error_already_set();
}

// The exception of a status other than ZORACAT_OK.
[[noreturn]] void raise(zoracat_status status, const zoracat_error &error) {
    switch (status) {
    case ZORACAT_NOT_FOUND:
        raise(python().notFound, error.message, error.path, error.line);
    case ZORACAT_ERROR_FILE:
        raise(python().fileError, error.message, error.path, error.line);
    case ZORACAT_ERROR_FORMAT:
        raise(python().formatError, error.message, error.path, error.line);
    case ZORACAT_ERROR_ARGUMENT:
        raise(python().argumentError, error.message, error.path, error.line);
    case ZORACAT_ERROR_MEMORY:
        PyErr_SetString(PyExc_MemoryError, error.message);
        throw py::error_already_set();
    default:
        raise(python().error, error.message, error.path, error.line);
    }
}

// ---- the GIL --------------------------------------------------------------

// Runs call (library calls only: it touches no Python object, and the texts
// it reads belong to arguments the caller holds) without the GIL.  The GIL is
// taken back here, in the ordinary flow and not in a destructor: when the
// interpreter exits while a daemon thread is inside call, taking the GIL
// ends that thread with pthread_exit, whose unwinding must meet no noexcept
// frame (a destructor) and no catch that keeps it, or the process aborts.
// Callers hold no Python object of their own across this call, since the
// unwinding releases them without the GIL.
template <typename Call> void withoutGil(Call &&call) {
    std::exception_ptr failure;
    PyThreadState *state = PyEval_SaveThread();
    try {
        call();
    } catch (...) {
        failure = std::current_exception();
    }
    PyEval_RestoreThread(state);
    if (failure)
        std::rethrow_exception(failure);
}

// ---- arguments ------------------------------------------------------------

// The UTF-8 text of a str argument.  A surrogate escape, as newText makes of
// a byte that is not UTF-8, becomes that byte again, so that every text the
// package hands out can be passed back in.  A text with a NUL character
// cannot reach the C interface whole, so it is refused rather than cut.
std::string textArgument(py::handle value, const char *what) {
    if (!PyUnicode_Check(value.ptr()))
        throw py::type_error(std::string(what) + " must be a str, not " + Py_TYPE(value.ptr())->tp_name);
    std::string text;
    Py_ssize_t size = 0;
    if (const char *utf8 = PyUnicode_AsUTF8AndSize(value.ptr(), &size)) {
        text.assign(utf8, static_cast<size_t>(size));
    } else {
        if (!PyErr_ExceptionMatches(PyExc_UnicodeEncodeError))
            throw py::error_already_set();
        PyErr_Clear();
        py::bytes escaped = py::reinterpret_steal<py::bytes>(
            PyUnicode_AsEncodedString(value.ptr(), "utf-8", "surrogateescape"));
        if (!escaped)
            throw py::error_already_set();
        text = std::string(escaped);
    }
    if (text.find('\0') != std::string::npos)
        raise(python().argumentError, std::string(what) + " contains a NUL character");
    return text;
}

bool isBool(py::handle value) {
    return PyBool_Check(value.ptr()) || PyObject_TypeCheck(value.ptr(),
                                                           reinterpret_cast<PyTypeObject *>(python().numpyBool.ptr()));
}

// A flag argument: True or False (a NumPy bool too), nothing else.
bool flagArgument(py::handle value, const char *what) {
    if (!isBool(value))
        throw py::type_error(std::string(what) + " must be a bool, not " + Py_TYPE(value.ptr())->tp_name);
    return PyObject_IsTrue(value.ptr()) == 1;
}

// A sensor argument: a sensor ID (any integer that operator.index takes,
// NumPy's included, but not a bool) or a sensor name (str, any letter case),
// resolved by the registry's sensorName2SensorId.
class SensorArgument {
public:
    explicit SensorArgument(py::handle value) {
        if (PyUnicode_Check(value.ptr())) {
            name_ = textArgument(value, "sensor");
            return;
        }
        if (isBool(value) || !PyIndex_Check(value.ptr()))
            throw py::type_error(std::string("sensor must be a sensor ID (int) or a sensor name (str), not ") +
                                 Py_TYPE(value.ptr())->tp_name);
        py::object index = py::reinterpret_steal<py::object>(PyNumber_Index(value.ptr()));
        if (!index)
            throw py::error_already_set();
        int overflow = 0;
        long long id = PyLong_AsLongLongAndOverflow(index.ptr(), &overflow);
        if (id == -1 && PyErr_Occurred())
            throw py::error_already_set();
        if (overflow != 0 || id < INT32_MIN || id > INT32_MAX)
            raise(python().argumentError,
                  "sensor ID " + py::str(index).cast<std::string>() + " is outside the 32-bit range");
        id_ = static_cast<int32_t>(id);
    }

    // The sensor ID; -1 for a name the registry does not know.  Needs no GIL.
    int32_t id() const { return name_ ? sensorName2SensorId(name_->c_str()) : id_; }

    // Whether id() named a sensor: an ID always does (the interface judges
    // it), a name only when the registry knows it.
    bool known(int32_t id) const { return !name_ || id != -1; }

    // Resolves the sensor and runs call(id) without the GIL, for a sensor
    // that id() named (call gives the interface's status); then raises
    // NotFound for a name the registry does not know (checkKnown).
    template <typename Call> zoracat_status callFor(Call &&call) const {
        zoracat_status status = ZORACAT_OK;
        int32_t id = -1;
        withoutGil([&] {
            id = this->id();
            if (known(id))
                status = call(id);
        });
        checkKnown(id);
        return status;
    }

    // Raises NotFound for a name the registry does not know, with the
    // registry's closest names.
    void checkKnown(int32_t id) const {
        if (known(id))
            return;
        const char *names[ZORACAT_SENSOR_COUNT];
        for (int32_t sensor = 0; sensor < ZORACAT_SENSOR_COUNT; ++sensor)
            names[sensor] = sensorId2SensorName(sensor);
        size_t positions[3];
        size_t count = zoracat_closest_names(name_->c_str(), names, ZORACAT_SENSOR_COUNT, positions, 3);
        std::vector<std::string> closest;
        for (size_t index = 0; index < count; ++index)
            closest.emplace_back(names[positions[index]]);
        raiseNotFound("unknown sensor \"" + *name_ + "\"", closest);
    }

    // The sensor as the caller gave it, for messages: sensor "NAME" as
    // written, or sensor ID N.
    std::string asGiven() const {
        return name_ ? "sensor \"" + *name_ + "\"" : "sensor ID " + std::to_string(id_);
    }

private:
    int32_t id_ = -1;
    std::optional<std::string> name_; // none: given by its ID
};

// ---- sensors --------------------------------------------------------------

py::object makeSensor(int32_t id) {
    return py::reinterpret_steal<py::object>(callWithNewReferences(
        python().sensor.ptr(), {PyLong_FromLong(id), newText(sensorId2SensorName(id)),
                                newText(sensorId2InstrumentName(id)), newText(sensorId2PlatformName(id)),
                                newText(sensorId2SensorDir(id)), PyLong_FromLong(sensorId2InstrumentId(id)),
                                PyLong_FromLong(sensorId2SubsensorId(id)),
                                newText(subsensorId2SubsensorDir(sensorId2SubsensorId(id)))}));
}

py::object sensorOf(py::handle nameOrId) {
    SensorArgument sensor(nameOrId);
    int32_t id = sensor.id();
    sensor.checkKnown(id);
    if (sensorId2SensorName(id) == nullptr)
        raise(python().argumentError, "no sensor of the registry has ID " + std::to_string(id));
    return makeSensor(id);
}

py::list allSensors() {
    py::list sensors;
    for (int32_t id = 0; id < ZORACAT_SENSOR_COUNT; ++id)
        sensors.append(makeSensor(id));
    return sensors;
}

// ---- product records ------------------------------------------------------

// The record's fields in record order, from the library's own field
// descriptors (zoracat_record_field): the one list behind the Product
// dataclass (zoracat._types builds it from RECORD_FIELDS), with the record's
// own field names for Product.as_dict().
struct RecordField {
    std::string attribute;  // Product's attribute: the record's name in Python's snake case
    const char *recordName; // the record's (and the catalogue's) name
    zoracat_field_kind kind;
    size_t offset;
};
std::vector<RecordField> recordFields;

// "paramWaveMin" as Python names an attribute: "param_wave_min".
std::string snakeCase(const char *name) {
    std::string attribute;
    for (const char *at = name; *at != '\0'; ++at) {
        if (*at >= 'A' && *at <= 'Z') {
            attribute += '_';
            attribute += static_cast<char>(*at - 'A' + 'a');
        } else {
            attribute += *at;
        }
    }
    return attribute;
}

void readRecordFields() {
    for (size_t index = 0; const zoracat_field *field = zoracat_record_field(index); ++index)
        recordFields.push_back({snakeCase(field->name), field->name, field->kind, field->offset});
}

template <typename T> const T &member(const productInfo_str &record, const RecordField &field) {
    return *reinterpret_cast<const T *>(reinterpret_cast<const char *>(&record) + field.offset);
}

// Releases the texts of a record in the caller's own storage.
void releaseTexts(productInfo_str &record) {
    for (const RecordField &field : recordFields)
        if (field.kind == ZORACAT_FIELD_TEXT)
            std::free(const_cast<char *>(member<char *>(record, field)));
}

// A record for one call, in the caller's storage: every text NULL, so that
// it is prepared for the interface's deep copy (which fills every field)
// without the default texts that initProductInfo would allocate only to
// have them released; its texts are released with it.
struct CallRecord {
    productInfo_str record{};
    CallRecord() = default;
    ~CallRecord() { releaseTexts(record); }
    CallRecord(const CallRecord &) = delete;
    CallRecord &operator=(const CallRecord &) = delete;
};

// Where each field of a Product instance lives: Product is a frozen dataclass
// with __slots__, and the offsets are those of its member descriptors,
// "full_name" first, then the record's fields in record order.
std::vector<Py_ssize_t> *productSlots = nullptr;

// Where an instance of type (a class with __slots__) holds attribute.
Py_ssize_t slotOffset(py::handle type, const char *attribute) {
    auto *typeObject = reinterpret_cast<PyTypeObject *>(type.ptr());
    PyObject *descriptor = PyDict_GetItemString(typeObject->tp_dict, attribute); // borrowed
    if (descriptor == nullptr || !PyObject_TypeCheck(descriptor, &PyMemberDescr_Type))
        throw std::runtime_error(std::string(typeObject->tp_name) + " has no slot for " + attribute);
    const PyMemberDef *member = reinterpret_cast<PyMemberDescrObject *>(descriptor)->d_member;
    if (member->type != T_OBJECT_EX)
        throw std::runtime_error(std::string(typeObject->tp_name) + "'s slot " + attribute + " holds no object");
    return member->offset;
}

void findProductSlots(py::handle product) {
    auto slots = std::make_unique<std::vector<Py_ssize_t>>();
    slots->push_back(slotOffset(product, "full_name"));
    for (const RecordField &field : recordFields)
        slots->push_back(slotOffset(product, field.attribute.c_str()));
    productSlots = slots.release();
}

PyObject *newFieldValue(const productInfo_str &record, const RecordField &field) {
    switch (field.kind) {
    case ZORACAT_FIELD_TEXT:
        return newText(member<char *>(record, field));
    case ZORACAT_FIELD_INTEGER:
        return PyLong_FromLong(member<int32_t>(record, field));
    case ZORACAT_FIELD_REAL:
        break;
    }
    return PyFloat_FromDouble(member<double>(record, field));
}

// A text that one of the interface's record-name calls writes into a
// caller's buffer (zoracat_full_name, zoracat_template_name, ...), whole.
using RecordText = size_t (*)(const productInfo_str *, char *, size_t);
std::string recordText(RecordText call, const productInfo_str &record) {
    char buffer[512]; // holds every full name (at most 511 characters)
    size_t length = call(&record, buffer, sizeof buffer);
    if (length < sizeof buffer)
        return std::string(buffer, length);
    std::string whole(length + 1, '\0');
    whole.resize(call(&record, whole.data(), whole.size()));
    return whole;
}

// How a Product names its pair: by the full name of the record (a lookup),
// or as listings show a pair read without a number (the walk: "Rrs_<wave>",
// its description with the same placeholder).
enum class Naming { fullName, listed };

// A Product of a filled record.  The frozen dataclass's __init__ sets each
// field through object.__setattr__, which would cost several times the
// lookup itself; the instance is made as its __init__ would leave it, each
// value stored straight into its slot.
py::object makeProduct(productInfo_str &record, Naming naming = Naming::fullName) {
    auto *type = reinterpret_cast<PyTypeObject *>(python().product.ptr());
    py::object product = py::reinterpret_steal<py::object>(type->tp_alloc(type, 0));
    if (!product)
        throw py::error_already_set();
    auto store = [&](size_t index, PyObject *value) {
        if (value == nullptr)
            throw py::error_already_set();
        *reinterpret_cast<PyObject **>(reinterpret_cast<char *>(product.ptr()) + (*productSlots)[index]) = value;
    };
    const bool listed = naming == Naming::listed;
    store(0, newText(recordText(listed ? zoracat_template_name : zoracat_full_name, record).c_str()));
    size_t index = 1;
    for (const RecordField &field : recordFields) {
        if (listed && std::strcmp(field.recordName, "description") == 0)
            store(index++, newText(recordText(zoracat_description_template, record).c_str()));
        else
            store(index++, newFieldValue(record, field));
    }
    return product;
}

// ---- CF variables ---------------------------------------------------------

// Product.cf(): the Product's fields as a record again, the library's CF
// call on it, and its answer as Python values that zoracat._types wraps.

// A text field of a Product: None, or a str (surrogate escapes become their
// bytes again, as for every text argument).
char *fieldText(py::handle value, const char *attribute) {
    if (value.is_none())
        return nullptr;
    const std::string text = textArgument(value, attribute);
    char *copy = static_cast<char *>(std::malloc(text.size() + 1));
    if (copy == nullptr)
        throw std::bad_alloc();
    std::memcpy(copy, text.c_str(), text.size() + 1);
    return copy;
}

void fillRecord(py::handle product, productInfo_str &record) {
    for (const RecordField &field : recordFields) {
        const char *attribute = field.attribute.c_str();
        py::object value = product.attr(attribute);
        char *at = reinterpret_cast<char *>(&record) + field.offset;
        switch (field.kind) {
        case ZORACAT_FIELD_TEXT:
            *reinterpret_cast<char **>(at) = fieldText(value, attribute);
            break;
        case ZORACAT_FIELD_INTEGER: {
            long long number = value.cast<long long>();
            if (number < INT32_MIN || number > INT32_MAX)
                raise(python().argumentError, field.attribute + " is outside the 32-bit range");
            *reinterpret_cast<int32_t *>(at) = static_cast<int32_t>(number);
            break;
        }
        case ZORACAT_FIELD_REAL:
            *reinterpret_cast<double *>(at) = value.cast<double>();
            break;
        }
    }
}

// The NumPy type of a NetCDF type code (the codes zoracat_cf.h lists).
py::dtype numpyType(int32_t type) {
    switch (type) {
    case ZORACAT_CF_TYPE_BYTE: return py::dtype("int8");
    case ZORACAT_CF_TYPE_UBYTE: return py::dtype("uint8");
    case ZORACAT_CF_TYPE_SHORT: return py::dtype("int16");
    case ZORACAT_CF_TYPE_USHORT: return py::dtype("uint16");
    case ZORACAT_CF_TYPE_INT: return py::dtype("int32");
    case ZORACAT_CF_TYPE_UINT: return py::dtype("uint32");
    case ZORACAT_CF_TYPE_INT64: return py::dtype("int64");
    case ZORACAT_CF_TYPE_UINT64: return py::dtype("uint64");
    case ZORACAT_CF_TYPE_FLOAT: return py::dtype("float32");
    case ZORACAT_CF_TYPE_DOUBLE: return py::dtype("float64");
    }
    throw std::runtime_error("no NumPy type for NetCDF type " + std::to_string(type));
}

// An attribute's value: a str for a text, else a NumPy scalar (one value)
// or array of the attribute's exact type.  Whole values go through Python
// ints, so that no 64-bit value passes through a rounding.
py::object attributeValue(const zoracat_cf_attribute &attribute) {
    if (attribute.type == ZORACAT_CF_TYPE_CHAR)
        return py::reinterpret_steal<py::object>(PyUnicode_DecodeUTF8(
            attribute.text, static_cast<Py_ssize_t>(attribute.count), "surrogateescape"));
    const py::dtype type = numpyType(attribute.type);
    const bool floating = attribute.type == ZORACAT_CF_TYPE_FLOAT || attribute.type == ZORACAT_CF_TYPE_DOUBLE;
    py::list values;
    for (size_t index = 0; index < attribute.count; ++index) {
        const double value = attribute.values[index];
        if (floating)
            values.append(py::float_(value));
        else if (attribute.type == ZORACAT_CF_TYPE_UINT64)
            values.append(py::int_(static_cast<unsigned long long>(value)));
        else
            values.append(py::int_(static_cast<long long>(value)));
    }
    if (attribute.count == 1)
        return type.attr("type")(values[0]);
    return py::module_::import("numpy").attr("array")(values, type);
}

// (dtype, [(name, value)...], (problem name, ...)) of a Product.
py::tuple cfVariable(py::handle product) {
    if (!py::isinstance(product, python().product))
        throw py::type_error(std::string("product must be a zoracat.Product, not ") + Py_TYPE(product.ptr())->tp_name);
    CallRecord call;
    fillRecord(product, call.record);
    zoracat_cf_variable *variable = nullptr;
    zoracat_error error;
    zoracat_status status = zoracat_cf_variable_of(&call.record, &variable, &error);
    if (status != ZORACAT_OK)
        raise(status, error);
    std::unique_ptr<zoracat_cf_variable, void (*)(zoracat_cf_variable *)> owned(variable, zoracat_cf_variable_free);
    py::list attributes;
    for (size_t index = 0; index < variable->attribute_count; ++index) {
        const zoracat_cf_attribute &attribute = variable->attributes[index];
        attributes.append(py::make_tuple(text(attribute.name), attributeValue(attribute)));
    }
    py::list problems;
    for (uint32_t bit = 1; bit != 0; bit <<= 1)
        if (variable->problems & bit)
            problems.append(text(zoracat_cf_problem_name(bit)));
    return py::make_tuple(numpyType(variable->type), attributes, py::tuple(problems));
}

// ---- roots ----------------------------------------------------------------

// One opened data root, closed when the last holder lets it go: the Root,
// each band set (and so each array viewing its memory), and each call in
// progress without the GIL.
struct RootHandle {
    zoracat_root *root;
    explicit RootHandle(zoracat_root *root) : root(root) {}
    ~RootHandle() { zoracat_close(root); }
    RootHandle(const RootHandle &) = delete;
    RootHandle &operator=(const RootHandle &) = delete;
};
using SharedRoot = std::shared_ptr<RootHandle>;

// One sensor's band characteristics, owned by its root: the extension's
// part of zoracat.Bands (zoracat._types), which is the mapping users see.
class BandSet {
public:
    BandSet(SharedRoot root, const zoracat_bands *bands, int32_t sensorId)
        : root_(std::move(root)), bands_(bands), sensorId_(sensorId) {}

    int32_t count(py::handle which) const {
        return zoracat_bands_count(bands_, textArgument(which, "count name").c_str());
    }
    int32_t sensorId() const { return sensorId_; }

    // The array of that name, a read-only view of the library's memory whose
    // base is owner (the Bands, which holds this set, which keeps the root
    // alive).
    py::array array(py::handle name, py::handle owner) const {
        const std::string arrayName = textArgument(name, "array name");
        const void *data = nullptr;
        int32_t length = 0;
        zoracat_error error;
        zoracat_status status = zoracat_bands_array(bands_, arrayName.c_str(), &data, &length, &error);
        if (status != ZORACAT_OK)
            raise(status, error);
        const bool integers = zoracat_bands_array_type(arrayName.c_str()) == ZORACAT_ELEMENT_INT32;
        py::array view(integers ? py::dtype::of<int32_t>() : py::dtype::of<float>(),
                       {static_cast<py::ssize_t>(length)}, {}, data, owner);
        py::detail::array_proxy(view.ptr())->flags &= ~py::detail::npy_api::NPY_ARRAY_WRITEABLE_;
        return view;
    }

    // Every band, reflective and emissive: the length of the arrays, as the
    // interface gives it.
    int32_t length() const {
        const void *data = nullptr;
        int32_t length = 0;
        zoracat_error error;
        zoracat_status status = zoracat_bands_array(bands_, "iwave", &data, &length, &error);
        if (status != ZORACAT_OK)
            raise(status, error);
        return length;
    }

    // The address of the bands in the library, for tests that compare with
    // the C interface.
    uintptr_t address() const { return reinterpret_cast<uintptr_t>(bands_); }

private:
    SharedRoot root_;
    const zoracat_bands *bands_;
    int32_t sensorId_;
};

// A zoracat.Bands holding the band set, made as makeProduct makes a Product
// (Bands.__init__ refuses to make one), with no Python code run on the way
// (see callWithNewReferences).
py::object makeBands(BandSet &&bands) {
    PyObject *held = py::cast(std::move(bands)).release().ptr();
    auto *type = reinterpret_cast<PyTypeObject *>(python().bands.ptr());
    PyObject *made = type->tp_alloc(type, 0);
    if (made == nullptr) {
        Py_DECREF(held);
        throw py::error_already_set();
    }
    *reinterpret_cast<PyObject **>(reinterpret_cast<char *>(made) + python().bandsSlot) = held;
    return py::reinterpret_steal<py::object>(made);
}

// The array names that zoracat_bands_array takes, in the interface's order.
py::list arrayNames() {
    py::list names;
    for (size_t index = 0; const char *name = zoracat_bands_array_name(index); ++index)
        names.append(text(name));
    return names;
}

// The bytes of a path argument (str, bytes or os.PathLike, as os.fspath
// takes it, encoded as os.fsencode does); none for None.
std::optional<std::string> pathArgument(py::handle path) {
    if (path.is_none())
        return std::nullopt;
    py::object encoded = py::reinterpret_steal<py::object>(PyOS_FSPath(path.ptr()));
    if (!encoded)
        throw py::error_already_set();
    if (PyUnicode_Check(encoded.ptr()))
        encoded = py::reinterpret_steal<py::object>(PyUnicode_EncodeFSDefault(encoded.ptr()));
    if (!encoded)
        throw py::error_already_set();
    std::string bytes = py::bytes(encoded).cast<std::string>();
    if (std::strlen(bytes.c_str()) != bytes.size())
        raise(python().argumentError, "path contains a NUL character");
    return bytes;
}

// ---- the data-root check ---------------------------------------------------

// zoracat.check(path): the library's check of a data root, with the units
// test of UDUNITS-2 where the extension was built with it.  UDUNITS-2 is not
// thread-safe, so checks run one at a time (without the GIL).  The findings
// go out as plain tuples, made into zoracat.Check by the package.
std::mutex checkOneAtATime;

py::tuple checkRoot(py::handle path) {
    const std::optional<std::string> dataRoot = pathArgument(path);
    zoracat_check *found = nullptr;
    zoracat_error error;
    zoracat_status status = ZORACAT_OK;
    withoutGil([&] {
        std::lock_guard<std::mutex> lock(checkOneAtATime);
#ifdef ZORACAT_PYTHON_UDUNITS
        zoracat_tool::Udunits units;
        status = zoracat_check_root(dataRoot ? dataRoot->c_str() : nullptr, units.test(), &found, &error);
#else
        status = zoracat_check_root(dataRoot ? dataRoot->c_str() : nullptr, nullptr, &found, &error);
#endif
    });
    if (status != ZORACAT_OK)
        raise(status, error);
    std::unique_ptr<zoracat_check, void (*)(zoracat_check *)> check(found, zoracat_check_free);
    static const char *const severities[] = {"note", "warning", "error"};
    py::list findings;
    for (size_t index = 0; index < zoracat_check_count(check.get()); ++index) {
        const zoracat_finding &finding = *zoracat_check_finding(check.get(), index);
        findings.append(py::make_tuple(text(finding.file),
                                       finding.line > 0 ? py::object(py::int_(finding.line)) : py::object(py::none()),
                                       severities[finding.severity], text(finding.message)));
    }
    size_t errors = 0, warnings = 0, files = 0;
    zoracat_check_totals(check.get(), &errors, &warnings, &files);
    return py::make_tuple(findings, errors, warnings, files);
}

class Root {
public:
    // Opens the data root (none: the one ZORADATAROOT names).
    explicit Root(const std::optional<std::string> &path) {
        zoracat_error error;
        zoracat_root *root = nullptr;
        withoutGil([&] { root = zoracat_open(path ? path->c_str() : nullptr, &error); });
        if (root == nullptr)
            raise(error.status, error);
        root_ = std::make_shared<RootHandle>(root);
        path_ = zoracat_root_path(root);
    }

    void close() { root_.reset(); }
    bool closed() const { return !root_; }
    const std::string &lastPath() const { return path_; }

    py::object path() const { return pathText(zoracat_root_path(use()->root)); }

    py::object product(py::handle name, py::handle sensor) const {
        SharedRoot root = use();
        const std::string productName = textArgument(name, "name");
        SensorArgument sensorArgument(sensor);
        CallRecord call;
        productInfo_str &record = call.record;
        zoracat_error error;
        const char *suggestions[3];
        size_t suggested = 0;
        const zoracat_status status = sensorArgument.callFor([&](int32_t id) {
            const zoracat_status found = zoracat_find_product(root->root, productName.c_str(), id, &record, &error);
            // A miss names the closest names as the tool does (none when
            // they cannot be had: the miss is the answer all the same).
            if (found == ZORACAT_NOT_FOUND &&
                zoracat_product_suggestions(root->root, productName.c_str(), id, suggestions, 3, &suggested,
                                            nullptr) != ZORACAT_OK)
                suggested = 0;
            return found;
        });
        if (status == ZORACAT_NOT_FOUND)
            raiseNotFound("no product \"" + productName + "\" for " + sensorArgument.asGiven(),
                          std::vector<std::string>(suggestions, suggestions + suggested), error.path, error.line);
        if (status != ZORACAT_OK)
            raise(status, error);
        return makeProduct(record);
    }

    py::list products() const {
        SharedRoot root = use();
        struct Records { // released however the call ends
            std::vector<productInfo_str> list;
            ~Records() {
                for (productInfo_str &record : list)
                    releaseTexts(record);
            }
        } records;
        zoracat_error error;
        zoracat_status status = ZORACAT_OK;
        withoutGil([&] {
            size_t count = 0;
            status = zoracat_pair_count(root->root, &count, &error);
            if (status == ZORACAT_OK) {
                records.list.resize(count); // zeroed: every text NULL, as in a CallRecord
                for (size_t index = 0; index < count && status == ZORACAT_OK; ++index)
                    status = zoracat_get_pair(root->root, index, &records.list[index], &error);
            }
        });
        if (status != ZORACAT_OK)
            raise(status, error);
        py::list products;
        for (productInfo_str &record : records.list)
            products.append(makeProduct(record, Naming::listed));
        return products;
    }

    py::list productNames(py::handle sensor) const {
        SharedRoot root = use();
        SensorArgument sensorArgument(sensor);
        const char *const *names = nullptr;
        size_t count = 0;
        zoracat_error error;
        const zoracat_status status = sensorArgument.callFor(
            [&](int32_t id) { return zoracat_product_names(root->root, id, &names, &count, &error); });
        if (status != ZORACAT_OK)
            raise(status, error);
        py::list list;
        for (size_t index = 0; index < count; ++index)
            list.append(text(names[index]));
        return list;
    }

    py::object bands(py::handle sensor, py::handle eval) const {
        SharedRoot root = use();
        SensorArgument sensorArgument(sensor);
        const int32_t flags = flagArgument(eval, "eval") ? evalFlag : 0;
        const zoracat_bands *bands = nullptr;
        zoracat_error error;
        int32_t id = -1;
        const zoracat_status status = sensorArgument.callFor([&](int32_t sensorId) {
            id = sensorId;
            return zoracat_load_bands(root->root, sensorId, flags, &bands, &error);
        });
        if (status != ZORACAT_OK)
            raise(status, error);
        return makeBands(BandSet(std::move(root), bands, id));
    }

    py::list keywords(py::handle suite) const {
        SharedRoot root = use();
        const std::string suiteName = textArgument(suite, "suite");
        const char *const *keywords = nullptr;
        size_t count = 0;
        zoracat_error error;
        zoracat_status status = ZORACAT_OK;
        withoutGil([&] { status = zoracat_keyword_list(root->root, suiteName.c_str(), &keywords, &count, &error); });
        if (status != ZORACAT_OK)
            raise(status, error);
        py::list list;
        for (size_t index = 0; index < count; ++index)
            list.append(text(keywords[index]));
        return list;
    }

    // The C lookup alone, repeated, in seconds per call: the floor that the
    // package's benchmark sets Root.product against.
    double timeFindProduct(py::handle name, int32_t sensorId, long repetitions) const {
        SharedRoot root = use();
        const std::string productName = textArgument(name, "name");
        CallRecord call; // reused, as a C caller reuses a record
        productInfo_str &record = call.record;
        zoracat_error error;
        zoracat_status status = ZORACAT_OK;
        std::chrono::steady_clock::duration elapsed{};
        withoutGil([&] {
            auto start = std::chrono::steady_clock::now();
            for (long repetition = 0; repetition < repetitions && status == ZORACAT_OK; ++repetition)
                status = zoracat_find_product(root->root, productName.c_str(), sensorId, &record, &error);
            elapsed = std::chrono::steady_clock::now() - start;
        });
        if (status != ZORACAT_OK)
            raise(status, error);
        return std::chrono::duration<double>(elapsed).count() / static_cast<double>(repetitions);
    }

private:
    // The evaluation bit of the load flags (the eval/ tree).
    static constexpr int32_t evalFlag = 0x20;

    SharedRoot use() const {
        if (!root_)
            raise(python().closedError, "the data root " + path_ + " is closed");
        return root_;
    }

    SharedRoot root_;
    std::string path_;
};

// ---- objects that no __init__ made ----------------------------------------

// The object a method of Class is called on, or null when Python made it
// without its __init__ (Class.__new__(Class)): that instance holds no object
// yet (and pybind11's own argument conversion would hand out uninitialised
// memory for it).  A self of another type is refused.
template <typename Class> Class *madeOrNull(py::handle self) {
    const py::detail::type_info *type = py::detail::get_type_info(typeid(Class));
    if (!PyObject_TypeCheck(self.ptr(), type->type))
        throw py::type_error(std::string("a method of ") + type->type->tp_name + " called on " +
                             Py_TYPE(self.ptr())->tp_name);
    py::detail::value_and_holder holder =
        reinterpret_cast<py::detail::instance *>(self.ptr())->get_value_and_holder(type);
    return holder.holder_constructed() ? holder.value_ptr<Class>() : nullptr;
}

[[noreturn]] void notMade(const Root *) {
    raise(python().closedError, "the Root was not opened: zoracat.open(path) makes an open one");
}
[[noreturn]] void notMade(const BandSet *) {
    throw py::value_error("the band set was not made by Root.bands(): it holds no bands");
}

template <typename Class> Class &made(py::handle self) {
    Class *object = madeOrNull<Class>(self);
    if (object == nullptr)
        notMade(object);
    return *object;
}

// A method of Class bound so that it checks its object first.
template <typename Class, typename Result, typename... Arguments>
auto checked(Result (Class::*method)(Arguments...) const) {
    return [method](py::handle self, Arguments... arguments) -> Result {
        return (made<Class>(self).*method)(std::forward<Arguments>(arguments)...);
    };
}

// ---- Root.product as a plain fast-call method ---------------------------

// Root.product skips pybind11's general dispatcher, which alone would cost a
// good part of the lookup it wraps.  The arguments bound as Python binds them.
bool bindArguments(const char *function, const char *const *names, Py_ssize_t size, PyObject *const *args,
                   Py_ssize_t count, PyObject *keywordNames, PyObject **values) {
    if (count > size) {
        PyErr_Format(PyExc_TypeError, "%s() takes %zd positional arguments but %zd were given", function, size, count);
        return false;
    }
    for (Py_ssize_t index = 0; index < count; ++index)
        values[index] = args[index];
    Py_ssize_t keywords = keywordNames != nullptr ? PyTuple_GET_SIZE(keywordNames) : 0;
    for (Py_ssize_t keyword = 0; keyword < keywords; ++keyword) {
        PyObject *keywordName = PyTuple_GET_ITEM(keywordNames, keyword);
        Py_ssize_t index = 0;
        while (index < size && PyUnicode_CompareWithASCIIString(keywordName, names[index]) != 0)
            ++index;
        if (index == size) {
            PyErr_Format(PyExc_TypeError, "%s() got an unexpected keyword argument '%U'", function, keywordName);
            return false;
        }
        if (values[index] != nullptr) {
            PyErr_Format(PyExc_TypeError, "%s() got multiple values for argument '%s'", function, names[index]);
            return false;
        }
        values[index] = args[count + keyword];
    }
    for (Py_ssize_t index = 0; index < size; ++index)
        if (values[index] == nullptr) {
            PyErr_Format(PyExc_TypeError, "%s() missing required argument '%s'", function, names[index]);
            return false;
        }
    return true;
}

// The C++ exception of a call as the Python exception pybind11 would raise.
// The unwinding that ends a daemon thread at interpreter exit (see
// withoutGil) matches none of these and goes on, as it must.
void setPythonError() {
    try {
        throw;
    } catch (py::error_already_set &error) {
        error.restore();
    } catch (py::builtin_exception &error) {
        error.set_error();
    } catch (std::bad_alloc &) {
        PyErr_NoMemory();
    } catch (std::exception &error) {
        PyErr_SetString(PyExc_RuntimeError, error.what());
    }
}

PyObject *rootProduct(PyObject *self, PyObject *const *args, Py_ssize_t count, PyObject *keywordNames) {
    static const char *const names[] = {"name", "sensor"};
    PyObject *values[2] = {nullptr, nullptr};
    if (!bindArguments("product", names, 2, args, count, keywordNames, values))
        return nullptr;
    try {
        return made<Root>(self).product(values[0], values[1]).release().ptr();
    } catch (...) {
        setPythonError();
        return nullptr;
    }
}

// Root.__init__: opens the data root into an instance that holds none yet.
// A plain method rather than a pybind11 constructor, whose dispatcher
// silently ignores every __init__ on an instance after the first; this one
// refuses it.
PyObject *rootInit(PyObject *self, PyObject *const *args, Py_ssize_t count, PyObject *keywordNames) {
    static const char *const names[] = {"path"};
    PyObject *values[1] = {count == 0 && keywordNames == nullptr ? Py_None : nullptr};
    if (!bindArguments("__init__", names, 1, args, count, keywordNames, values))
        return nullptr;
    try {
        if (madeOrNull<Root>(self) != nullptr)
            throw py::type_error("the Root is opened already: zoracat.open(path) opens another data root");
        auto root = std::make_unique<Root>(pathArgument(values[0]));
        auto *instance = reinterpret_cast<py::detail::instance *>(self);
        py::detail::value_and_holder holder =
            instance->get_value_and_holder(py::detail::get_type_info(typeid(Root)));
        holder.value_ptr() = root.release();
        holder.type->init_instance(instance, nullptr);
        Py_RETURN_NONE;
    } catch (...) {
        setPythonError();
        return nullptr;
    }
}

// The docstrings begin with the signatures of zoracat/_zoracat.pyi (a test
// compares them); pybind11's own would show "handle" and "object".
PyMethodDef rootProductMethod = {
    "product", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(rootProduct)), METH_FASTCALL | METH_KEYWORDS,
    "product(name: str, sensor: int | str) -> Product\n\nThe pair that the full product name gives for the sensor "
    "(a sensor ID, or a sensor name in any letter case), aliases included.  NotFound when there is none; "
    "ArgumentError for a sensor ID outside the registry."};

PyMethodDef rootInitMethod = {
    "__init__", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(rootInit)), METH_FASTCALL | METH_KEYWORDS,
    "__init__(path: str | bytes | os.PathLike[str] | None = None) -> None\n\nOpens the data root at path (None: "
    "the one ZORADATAROOT names); see zoracat.open.  A Root is opened once: TypeError on an open one."};

} // namespace

PYBIND11_MODULE(_zoracat, module) {
    py::options options;
    options.disable_function_signatures();
    module.doc() = "The extension module of the zoracat package (use the zoracat package itself).";

    readRecordFields();
    py::tuple fields(recordFields.size());
    for (size_t index = 0; index < recordFields.size(); ++index) {
        const RecordField &field = recordFields[index];
        const char *kind = field.kind == ZORACAT_FIELD_TEXT      ? "str"
                           : field.kind == ZORACAT_FIELD_INTEGER ? "int"
                                                                 : "float";
        fields[index] = py::make_tuple(field.attribute, field.recordName, kind);
    }
    module.attr("RECORD_FIELDS") = fields;
    module.attr("VERSION") = zoracatVersion();

    // The Python classes, built by zoracat._types (Product from
    // RECORD_FIELDS) and handed over once by the package's __init__; held
    // until the interpreter ends (module teardown order is not ours to rely
    // on).
    module.def(
        "_bind",
        [](py::object product, py::object sensor, py::object bands, py::object error, py::object notFound,
           py::object fileError, py::object formatError, py::object argumentError, py::object closedError) {
            findProductSlots(product);
            Py_ssize_t bandsSlot = slotOffset(bands, "_bands");
            boundClasses = new PythonClasses{product,     sensor,      bands,         error,
                                             notFound,    fileError,   formatError,   argumentError,
                                             closedError, py::module_::import("numpy").attr("bool_"), bandsSlot};
        });

    module.def("sensors", &allSensors, "sensors() -> list[Sensor]\n\nEvery sensor of the registry, by sensor ID.");
    module.def("sensor", &sensorOf, py::arg("name_or_id"),
               "sensor(name_or_id: int | str) -> Sensor\n\nThe sensor of a sensor ID or a sensor name (any letter "
               "case).  NotFound for a name the registry does not know, ArgumentError for an ID outside it.");
    module.def("_check", &checkRoot, py::arg("path"),
               "_check(path: str | bytes | os.PathLike[str] | None) -> tuple\n\nThe library's check of a data "
               "root, as plain values; use zoracat.check().");
    module.def("array_names", &arrayNames,
               "array_names() -> list[str]\n\nThe array names that Bands maps, in the library's order.");
    module.def("_cf_variable", &cfVariable, py::arg("product"),
               "_cf_variable(product: Product) -> tuple\n\nThe CF variable of a Product (zoracat_cf_variable_of): "
               "(dtype, [(name, value)], problem names); use Product.cf().");

    py::class_<BandSet> bandSet(module, "_Bands", "The library's part of a zoracat.Bands.");
    bandSet.def("count", checked(&BandSet::count), py::arg("which"), "count(which: str) -> int")
        .def("array", checked(&BandSet::array), py::arg("name"), py::arg("owner"),
             "array(name: str, owner: object) -> numpy.ndarray")
        .def_property_readonly("length", checked(&BandSet::length))
        .def_property_readonly("sensor_id", checked(&BandSet::sensorId))
        .def_property_readonly("address", checked(&BandSet::address));

    py::class_<Root> root(module, "Root", "One opened data root.");
    root.attr("product") = py::reinterpret_steal<py::object>(
        PyDescr_NewMethod(reinterpret_cast<PyTypeObject *>(root.ptr()), &rootProductMethod));
    root.attr("__init__") = py::reinterpret_steal<py::object>(
        PyDescr_NewMethod(reinterpret_cast<PyTypeObject *>(root.ptr()), &rootInitMethod));
    root.def_property_readonly("path", checked(&Root::path), "The data root as opened.")
        .def_property_readonly(
            "closed",
            [](py::handle self) {
                const Root *root = madeOrNull<Root>(self);
                return root == nullptr || root->closed();
            },
            "Whether the root is closed (or was never opened); a call on it raises ClosedError.")
        .def("products", checked(&Root::products),
             "products() -> list[Product]\n\nEvery product/algorithm pair in file order, as the catalogue walk gives "
             "them: a numbered pair once, without a number, named as `zoracat products` lists it (full_name "
             "\"Rrs_<wave>\", the description with \"<wave>\" where the number goes).  FormatError where the walk "
             "meets a faulty entry.")
        .def("product_names", checked(&Root::productNames), py::arg("sensor"),
             "product_names(sensor: int | str) -> list[str]\n\nThe full names a run for the sensor can ask for, in "
             "walk order, as `zoracat products --sensor` lists them (a wavelength-numbered pair once for each of "
             "the sensor's bands in its region; band- and integer-numbered ones as PREFIX<band>SUFFIX, "
             "PREFIX<int>SUFFIX).")
        .def("bands", checked(&Root::bands), py::arg("sensor"), py::arg("eval") = false,
             "bands(sensor: int | str, eval: bool = False) -> Bands\n\nThe sensor's band characteristics (eval: "
             "from the eval/ tree), read once per root.  FileError when no characteristics file can be read, "
             "FormatError when it has no usable band count, ArgumentError for a sensor ID without a data "
             "directory.")
        .def("keywords", checked(&Root::keywords), py::arg("suite"),
             "keywords(suite: str) -> list[str]\n\nThe keywords of the suite, in file order.  NotFound for no such "
             "suite (or one without keywords); FileError or FormatError for a missing or broken keyword file.")
        .def(
            "close",
            [](py::handle self) {
                if (Root *root = madeOrNull<Root>(self))
                    root->close();
            },
            "close() -> None\n\nCloses the root; closing again is harmless.  Bands and arrays handed out stay "
            "valid.")
        .def("__enter__", [](py::object self) { return self; }, "__enter__() -> Root")
        .def(
            "__exit__",
            [](py::handle self, py::args) {
                if (Root *root = madeOrNull<Root>(self))
                    root->close();
            },
            "__exit__(*args: object) -> None\n\nCloses the root.")
        .def("__repr__",
             [](py::handle self) -> std::string {
                 const Root *root = madeOrNull<Root>(self);
                 if (root == nullptr)
                     return "<zoracat.Root (not opened)>";
                 return "<zoracat.Root " + root->lastPath() + (root->closed() ? " (closed)>" : ">");
             })
        .def("_time_find_product", checked(&Root::timeFindProduct));
    // Shown, and found, as the package's own.
    root.attr("__module__") = "zoracat";
}
